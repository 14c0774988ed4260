// The fishing progress record: its normaliser, the page's merge with the native copy, the typing
// counter that earns casts, the treat bag and local storage. Shared by the pet page, its game and
// the menu.

export type RuleMode = 'casual' | 'focus';
export type PlayMode = 'companion' | 'manual';
export type BagFlavor = 'chicken' | 'salmon' | 'lobster';
export type CatchId = 'drumstick' | 'salmon' | 'lobster' | 'crown';

export interface FishingSnapshot {
  active: boolean;
  ruleMode: RuleMode;
  playMode: PlayMode;
  reelMode: 'bar';
  sceneId: 'boat';
  typingCountEnabled: boolean;
  keysPerCast: number;
  typingProgress: number;
  typingTotalKeys: number;
  fishingCasts: number;
  caughtCount: number;
  perfectCount: number;
  luckyCastsLeft: number;
  ingredients: Record<BagFlavor, number>;
  treatBag: Record<BagFlavor, number>;
  crownUnlocked: boolean;
  wearCrown: boolean;
  goldRodUnlocked: boolean;
  useGoldRod: boolean;
  dexCounts: Record<CatchId, number>;
}

export const KEYS_PER_CAST = 500;
export const STARTING_CASTS = 5;
export const BAG_FLAVORS: readonly BagFlavor[] = ['chicken', 'salmon', 'lobster'];
export const CATCH_IDS: readonly CatchId[] = ['drumstick', 'salmon', 'lobster', 'crown'];
export const FISHING_STORAGE_KEY = 'purrlin_fishing_v1';

export function defaultFishingSnapshot(): FishingSnapshot {
  return {
    active: false,
    ruleMode: 'casual',
    playMode: 'companion',
    reelMode: 'bar',
    sceneId: 'boat',
    typingCountEnabled: false,
    keysPerCast: KEYS_PER_CAST,
    typingProgress: 0,
    typingTotalKeys: 0,
    fishingCasts: STARTING_CASTS,
    caughtCount: 0,
    perfectCount: 0,
    luckyCastsLeft: 0,
    ingredients: { chicken: 0, salmon: 0, lobster: 0 },
    treatBag: { chicken: 2, salmon: 2, lobster: 2 },
    crownUnlocked: false,
    wearCrown: false,
    goldRodUnlocked: false,
    useGoldRod: false,
    dexCounts: { drumstick: 0, salmon: 0, lobster: 0, crown: 0 },
  };
}

type Obj = Record<string, unknown>;
const isObj = (v: unknown): v is Obj => typeof v === 'object' && v !== null && !Array.isArray(v);
const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const whole = (v: unknown, fallback: number): number =>
  finite(v) ? Math.max(0, Math.floor(v)) : fallback;

export function normalizeRuleMode(text: unknown): RuleMode {
  return text === 'focus' || text === 'anti_slack' || text === 'anti-slack' ? 'focus' : 'casual';
}

export function normalizeBagFlavor(text: unknown): BagFlavor {
  return text === 'salmon' || text === 'lobster' ? text : 'chicken';
}

export function normalizeFishingSnapshot(value: unknown): FishingSnapshot {
  const s = defaultFishingSnapshot();
  if (!isObj(value)) return s;
  if (value.playMode === 'companion' || value.playMode === 'manual') s.playMode = value.playMode;
  s.ruleMode = normalizeRuleMode(value.ruleMode);
  s.typingCountEnabled = s.ruleMode === 'focus';
  if (finite(value.typingProgress))
    s.typingProgress = Math.min(KEYS_PER_CAST - 1, Math.max(0, Math.floor(value.typingProgress)));
  s.typingTotalKeys = whole(value.typingTotalKeys, s.typingTotalKeys);
  s.fishingCasts = whole(value.fishingCasts, s.fishingCasts);
  s.caughtCount = whole(value.caughtCount, s.caughtCount);
  s.perfectCount = whole(value.perfectCount, s.perfectCount);
  s.luckyCastsLeft = whole(value.luckyCastsLeft, s.luckyCastsLeft);
  const bag = isObj(value.treatBag) ? value.treatBag : {};
  const ingredients = isObj(value.ingredients) ? value.ingredients : {};
  for (const f of BAG_FLAVORS) {
    s.treatBag[f] = whole(bag[f], 2);
    const extra = ingredients[f];
    if (finite(extra) && extra > 0) s.treatBag[f] += Math.floor(extra);
  }
  const dex = isObj(value.dexCounts) ? value.dexCounts : {};
  for (const id of CATCH_IDS) s.dexCounts[id] = whole(dex[id], 0);
  s.crownUnlocked = value.crownUnlocked === true || s.dexCounts.crown > 0;
  s.wearCrown = s.crownUnlocked && value.wearCrown === true;
  const explicitRod = value.goldRodUnlocked === true || value.crownUnlocked === true;
  s.goldRodUnlocked = explicitRod || s.crownUnlocked;
  if (s.goldRodUnlocked) {
    const stored = value.useGoldRod;
    s.useGoldRod = typeof stored === 'boolean' && (explicitRod || stored) ? stored : true;
  }
  return s;
}

export function cloneFishingSnapshot(s: FishingSnapshot): FishingSnapshot {
  const ruleMode = normalizeRuleMode(s.ruleMode);
  const crownUnlocked = s.crownUnlocked === true || (s.dexCounts?.crown ?? 0) > 0;
  const goldRodUnlocked = s.goldRodUnlocked === true || crownUnlocked;
  return {
    ...s,
    ruleMode,
    reelMode: 'bar',
    sceneId: 'boat',
    typingCountEnabled: ruleMode === 'focus',
    keysPerCast: KEYS_PER_CAST,
    crownUnlocked,
    wearCrown: crownUnlocked && s.wearCrown === true,
    goldRodUnlocked,
    useGoldRod: goldRodUnlocked && (typeof s.useGoldRod === 'boolean' ? s.useGoldRod : true),
    ingredients: { ...s.ingredients },
    treatBag: { ...s.treatBag },
    dexCounts: { ...s.dexCounts },
  };
}

function holdsProgress(s: FishingSnapshot): boolean {
  return (
    s.caughtCount > 0 ||
    s.perfectCount > 0 ||
    s.typingTotalKeys > 0 ||
    s.typingProgress > 0 ||
    s.crownUnlocked ||
    s.goldRodUnlocked ||
    CATCH_IDS.some((id) => s.dexCounts[id] > 0)
  );
}

/** The native copy `a` merged with the page's own `b`. */
export function mergeFishingSnapshots(a: unknown, b: unknown): FishingSnapshot {
  const A = normalizeFishingSnapshot(a);
  const B = normalizeFishingSnapshot(b);
  const S = holdsProgress(A) && !holdsProgress(B) ? A : B;
  const out = cloneFishingSnapshot(S);
  out.active = (isObj(a) && a.active === true) || (isObj(b) && b.active === true);
  out.typingTotalKeys = Math.max(A.typingTotalKeys, B.typingTotalKeys);
  out.caughtCount = Math.max(A.caughtCount, B.caughtCount);
  out.perfectCount = Math.max(A.perfectCount, B.perfectCount);
  for (const id of CATCH_IDS) out.dexCounts[id] = Math.max(A.dexCounts[id], B.dexCounts[id]);
  out.ingredients = { chicken: 0, salmon: 0, lobster: 0 };
  const crown = A.crownUnlocked || B.crownUnlocked || out.dexCounts.crown > 0;
  const rod = A.goldRodUnlocked || B.goldRodUnlocked || crown;
  out.crownUnlocked = crown;
  out.goldRodUnlocked = rod;
  const pick = <K extends 'wearCrown' | 'useGoldRod'>(
    key: K,
    has: 'crownUnlocked' | 'goldRodUnlocked',
    none: boolean,
  ): boolean => {
    for (const side of [S, A, B]) if (side[has]) return side[key];
    return none;
  };
  out.wearCrown = crown && pick('wearCrown', 'crownUnlocked', false);
  out.useGoldRod = rod && pick('useGoldRod', 'goldRodUnlocked', true);
  return out;
}

/** Tab, the modifiers, Pause, Caps Lock, Escape, Print Screen, the system and media keys. */
export function isModifierVk(vk: number): boolean {
  return (
    [9, 16, 17, 18, 19, 20, 27, 44, 91, 92, 93, 144, 145].includes(vk) || (vk >= 160 && vk <= 183)
  );
}

export interface CountedInput {
  kind?: 'key' | 'mouse';
  vk?: number;
  repeat?: boolean;
  count?: number;
  privacyActive?: boolean;
}

/** Adds one input to the focus-mode counter; the number of casts it earned. */
export function countTypingForCasts(s: FishingSnapshot, input: CountedInput): number {
  if (s.ruleMode !== 'focus' || !s.typingCountEnabled || input.privacyActive || input.repeat)
    return 0;
  if ((input.kind ?? 'key') === 'key' && isModifierVk(input.vk ?? 0)) return 0;
  const n = Math.max(1, finite(input.count) ? Math.floor(input.count) : 1);
  s.typingTotalKeys += n;
  s.typingProgress += n;
  const per = Math.max(1, s.keysPerCast);
  let earned = 0;
  while (s.typingProgress >= per) {
    s.typingProgress -= per;
    s.fishingCasts += 1;
    earned += 1;
  }
  return earned;
}

export function treatsOf(s: FishingSnapshot, flavor: unknown): number {
  const f = normalizeBagFlavor(flavor);
  return (s.treatBag[f] ?? 0) + (s.ingredients[f] ?? 0);
}

export function hasTreat(s: FishingSnapshot, flavor: unknown): boolean {
  return treatsOf(s, flavor) >= 1;
}

export function consumeTreat(s: FishingSnapshot, flavor: unknown): boolean {
  const f = normalizeBagFlavor(flavor);
  if (s.treatBag[f] >= 1) s.treatBag[f] -= 1;
  else if (s.ingredients[f] >= 1) s.ingredients[f] -= 1;
  else return false;
  return true;
}

export type Random = () => number;
const unit = (random: Random): number => Math.min(1, Math.max(0, random()));

/** Seconds before a bite. */
export function rollWaitDuration(
  ruleMode: RuleMode,
  luckyCastsLeft: number,
  random: Random = Math.random,
): number {
  const r = unit(random);
  const base = ruleMode === 'focus' ? 6 + 4 * r : 10 + 5 * r;
  return luckyCastsLeft > 0 ? base * 0.8 : base;
}

export function loadFishingSnapshot(storage: Storage | null): FishingSnapshot {
  try {
    const raw = storage?.getItem(FISHING_STORAGE_KEY);
    return normalizeFishingSnapshot(raw ? JSON.parse(raw) : null);
  } catch {
    return defaultFishingSnapshot();
  }
}

/** True when the storage held a copy. */
export function hasStoredFishing(storage: Storage | null): boolean {
  try {
    return storage?.getItem(FISHING_STORAGE_KEY) != null;
  } catch {
    return false;
  }
}

export function saveFishingSnapshot(storage: Storage | null, s: FishingSnapshot): void {
  try {
    storage?.setItem(
      FISHING_STORAGE_KEY,
      JSON.stringify({ ...normalizeFishingSnapshot(s), active: false }),
    );
  } catch {
    // Full or switched-off storage: the native copy still holds the progress.
  }
}
