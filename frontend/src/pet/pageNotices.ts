// The pet page's notices part: the notice bar, the lock notices and the bubbles' headroom, fed
// with this page's state.

import type { BubbleLayoutInput, Headwear } from '../agent';
import type { PetController } from './controller';
import { BubbleHeadroom } from './headroom';
import { NoticeBar } from './notices';
import type { Notices } from './parts';
import type { WardrobeState } from './types';

const NARROW_LOCK_PX = 260;
const SPECIAL_CATS = new Set(['fintoro', 'rivad']);
const TALL_HEAD_TOPS = new Set(['witch-hat', 'chef-hat', 'halo']);

interface HeadwearState {
  catBreed: string;
  fishingState: unknown;
  knittingState: unknown;
  fishingActive: boolean;
  wardrobe: WardrobeState;
}

const rec = (v: unknown): Record<string, unknown> =>
  v && typeof v === 'object' ? (v as Record<string, unknown>) : {};

/** What the cat wears on its head, as far as the bubbles are concerned. */
export function headwearClass(s: HeadwearState): Headwear {
  const fishing = rec(s.fishingState);
  const knitting = rec(s.knittingState);
  const crown = fishing.crownUnlocked === true && fishing.wearCrown === true;
  if (crown) return 'crown';
  if (knitting.santaHatUnlocked === true && knitting.wearSantaHat === true) return 'hat';
  if (s.catBreed !== 'fintoro') {
    const acc = rec(s.wardrobe.activeAccessories);
    const community = rec(acc.communitySlotMeta).headTop;
    const custom = rec(acc.customSlotMeta).headTop;
    const builtIn = typeof acc.headTop === 'string' && acc.headTop !== '' ? acc.headTop : null;
    if (community) return 'tall';
    if (builtIn && TALL_HEAD_TOPS.has(builtIn)) return 'tall';
    if (builtIn || custom) {
      const t = rec(rec(acc.transforms).headTop);
      const scale = typeof t.scale === 'number' ? t.scale : 1;
      const y = typeof t.y === 'number' ? t.y : 0;
      return scale > 1.25 || y > 0.25 ? 'tall' : 'hat';
    }
  }
  if (s.fishingActive && !SPECIAL_CATS.has(s.catBreed)) return 'hat';
  return 'none';
}

/** What the bubble layout rule needs of a page besides its stage height. */
export function bubbleLayoutInput(
  p: PetController,
  knittingState: unknown = p.knittingState,
): Omit<BubbleLayoutInput, 'stageHeight'> & { headwear: Headwear } {
  const s = p.settings;
  return {
    peekEdge: p.peekEdge,
    is3D: p.is3DShown(),
    keyboardLayout: s.keyboardLayout,
    headphonesOn: p.effectiveHeadphones(),
    catBreed: s.catBreed,
    headwear: headwearClass({
      catBreed: s.catBreed,
      fishingState: p.fishingState,
      knittingState,
      fishingActive: p.parts.activities.fishingActive(),
      wardrobe: p.wardrobe,
    }),
  };
}

/** The lock notice names the key that lets clicks through: Option on a Mac, Alt elsewhere. */
export function lockedNoticeText(
  width: number,
  mac: boolean,
  translate: (key: string) => string,
): string {
  if (width < NARROW_LOCK_PX) return '🔒';
  return `🔒 ${translate(mac ? 'toast.locked_macos' : 'toast.locked_windows')}`;
}

export interface PetNotices extends Notices {
  headroom: BubbleHeadroom;
  bar: NoticeBar;
  /** Buttons, window and stage size watching. */
  install(): void;
}

export function petNotices(
  page: () => PetController,
  win: Window,
  storage: Storage | null,
  translate: (key: string, values?: Record<string, string | number>) => string,
): PetNotices {
  const doc = win.document;
  const invoke = (command: string, args: Record<string, unknown> = {}) =>
    page().bridge.invoke<unknown>(command, args);
  const headroom = new BubbleHeadroom({
    doc,
    win,
    invoke,
    layoutInput: () => bubbleLayoutInput(page()),
    agentSessionCount: () => page().parts.bubbles.getActiveSessionCount(),
    resizeEngines: () => {
      for (const e of page().bothEngines()) e.resize?.();
    },
    log: { error: (...args: unknown[]) => page().env.console.error(...args) },
  });
  const bar = new NoticeBar({
    doc,
    win,
    storage,
    invoke,
    translate,
    grantedTop: () => headroom.grantedTop,
    closeMenu: () => page().parts.menu.close(),
    unlock: () => void page().changeSettings({ clickThroughLocked: false }),
    appVersion: () => page().appVersion,
    setAppVersion: (v) => {
      page().appVersion = v;
    },
    knittingBubbleShown: () => {
      const knit = doc.getElementById('santa-hat-bubble');
      return !!knit && !knit.classList.contains('hidden');
    },
  });
  const lockedText = () => lockedNoticeText(win.innerWidth, page().i18n.isMacPlatform(), translate);
  return {
    headroom,
    bar,
    install() {
      bar.install();
      win.addEventListener('resize', () => {
        headroom.onWindowResize();
        if (!bar.busy) bar.onWindowResize();
      });
      const stage = doc.getElementById('pet-stage');
      if (stage && typeof ResizeObserver === 'function')
        new ResizeObserver(() => headroom.onStageResize()).observe(stage);
    },
    showLocked: (ms) => bar.show(lockedText(), { showUnlock: true, autoHideMs: ms }),
    showText: (text, ms) => bar.show(text, { autoHideMs: ms }),
    onUpdateStatus: (p) => bar.onUpdateStatus(p),
    onCachedUpdate: (info) => bar.onCachedUpdate(info),
    checkForUpdate: () => void bar.checkForUpdateNow(),
    layoutBubbles: () => headroom.layout(),
    onHeadroomReset: (p) => headroom.onReset(p),
    onHeadroomSync: (p) => headroom.onSync(p),
  };
}
