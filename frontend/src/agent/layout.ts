// Where the agent bubbles sit over the cat, and how much room the stage already leaves above
// its head. Fractions are of the stage height, measured from the top to the cat's head.

export type Headwear = 'none' | 'crown' | 'hat' | 'tall';

export interface BubbleLayoutInput {
  stageHeight: number;
  peekEdge: string;
  is3D: boolean;
  keyboardLayout: string;
  headphonesOn: boolean;
  catBreed: string;
  headwear: Headwear | string;
}

export interface BubbleLayout {
  desiredBottomPx: number;
  builtInHeadroomPx: number;
}

const BUBBLE_GAP_PX = 6;
const WHALE = 'fintoro';
const RIVAD = 'rivad';

/** By layout "108", "98", anything else. */
type ByLayout = readonly [number, number, number];

const pick = (t: ByLayout, layout: string): number =>
  layout === '108' ? t[0] : layout === '98' ? t[1] : t[2];

function headFraction(p: BubbleLayoutInput): number {
  if (p.peekEdge === 'left' || p.peekEdge === 'right') {
    if (p.catBreed === WHALE) return 0.285;
    return p.is3D && p.catBreed === RIVAD ? 0.235 : 0.268;
  }
  if (p.catBreed === WHALE) return pick([0.195, 0.205, 0.215], p.keyboardLayout);
  if (p.catBreed === RIVAD) return pick([0.166, 0.142, 0.118], p.keyboardLayout);
  if (p.is3D)
    return p.headphonesOn
      ? pick([0.165, 0.142, 0.12], p.keyboardLayout)
      : pick([0.188, 0.164, 0.142], p.keyboardLayout);
  return p.headphonesOn
    ? pick([0.105, 0.12, 0.136], p.keyboardLayout)
    : pick([0.135, 0.152, 0.172], p.keyboardLayout);
}

/** How much higher the head reaches with something on it: [rivad, other cats]. */
const HEADWEAR_LIFT: Readonly<Record<string, readonly [number, number]>> = {
  crown: [0.078, 0.074],
  hat: [0.098, 0.092],
  tall: [0.145, 0.14],
};

export function agentBubbleLayout(p: BubbleLayoutInput): BubbleLayout {
  const h = Math.max(1, Number.isFinite(p.stageHeight) ? p.stageHeight : 1);
  const font = Math.min(12, Math.max(7, Math.round(h * 0.024)));
  let fraction = headFraction(p);
  const lift = HEADWEAR_LIFT[p.headwear];
  if (lift) fraction -= p.catBreed === RIVAD ? lift[0] : lift[1];
  const above = Math.round(h * fraction) - font;
  return {
    desiredBottomPx: Math.max(0, Math.round(h - above)),
    builtInHeadroomPx: above - BUBBLE_GAP_PX,
  };
}
