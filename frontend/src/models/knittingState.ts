// The knitting record: how long the cat has knitted, the Santa hat it earns at 5400 s, whether it
// is worn. Its normaliser, its merge (a blank record never wipes progress), the view the pages
// draw from, and local storage.

export interface KnittingRecord {
  enabled: boolean;
  totalSeconds: number;
  santaHatUnlocked: boolean;
  wearSantaHat: boolean;
  santaHatBubbleDismissed: boolean;
  sessionsCount: number;
}

export interface KnittingView extends KnittingRecord {
  progress: number;
  stage: 0 | 1 | 2 | 3;
  targetSeconds: number;
  active: boolean;
  sessionSeconds: number;
}

export const HAT_SECONDS = 5400;
export const MAX_KNITTING_SECONDS = 99 * HAT_SECONDS;
export const KNITTING_STORAGE_KEY = 'purrlin_knitting_v1';
export const KNITTING_CHANNEL = 'purrlin-knitting-v1';

type Obj = Record<string, unknown>;
const isObj = (v: unknown): v is Obj => typeof v === 'object' && v !== null && !Array.isArray(v);

/** Seconds of a value: numbers and numeric strings above 0, at most the stored maximum. */
function secondsOf(v: unknown): number {
  const n = typeof v === 'string' && v.trim() !== '' ? Number(v) : typeof v === 'number' ? v : NaN;
  return Number.isFinite(n) && n > 0 ? Math.min(MAX_KNITTING_SECONDS, n) : 0;
}
const recordSeconds = (v: Obj): number =>
  Math.max(secondsOf(v.totalSeconds), secondsOf(v.progressSeconds));
function countOf(v: unknown): number {
  const n = Number(v);
  return Number.isFinite(n) && n > 0 ? Math.floor(n) : 0;
}

export function normalizeKnitting(value: unknown): KnittingRecord {
  const v = isObj(value) ? value : {};
  const totalSeconds = recordSeconds(v);
  const unlocked = Boolean(v.santaHatUnlocked) || totalSeconds >= HAT_SECONDS;
  return {
    enabled: v.enabled === undefined ? true : Boolean(v.enabled),
    totalSeconds,
    santaHatUnlocked: unlocked,
    wearSantaHat: unlocked && Boolean(v.wearSantaHat),
    santaHatBubbleDismissed: unlocked && Boolean(v.santaHatBubbleDismissed),
    sessionsCount: countOf(v.sessionsCount),
  };
}

const PROGRESS_KEYS = ['totalSeconds', 'progressSeconds', 'santaHatUnlocked', 'sessionsCount'];

export function mergeKnitting(current: unknown, incoming: unknown): KnittingRecord {
  const A = normalizeKnitting(current);
  if (!isObj(incoming)) return A;
  const r = recordSeconds(incoming);
  const total = Math.max(A.totalSeconds, r);
  const u = countOf(incoming.sessionsCount);
  const sessions = Math.max(A.sessionsCount, u);
  const m = Boolean(incoming.santaHatUnlocked) || r >= HAT_SECONDS;
  const unlocked = A.santaHatUnlocked || m || total >= HAT_SECONDS;
  const dismissed =
    unlocked && (A.santaHatBubbleDismissed || Boolean(incoming.santaHatBubbleDismissed));
  const aHolds = A.totalSeconds > 0 || A.santaHatUnlocked || A.sessionsCount > 0;
  const keys = Object.keys(incoming);
  const blank =
    (keys.length === 0 || PROGRESS_KEYS.some((k) => k in incoming)) &&
    r === 0 &&
    !m &&
    u === 0 &&
    incoming.wearSantaHat !== true &&
    incoming.santaHatBubbleDismissed !== true &&
    incoming.enabled !== false;
  const keep = aHolds && blank;
  let wear = false;
  if (unlocked) {
    if (keep || (incoming.santaHatUnlocked === false && !m && A.santaHatUnlocked))
      wear = A.wearSantaHat;
    else wear = 'wearSantaHat' in incoming ? Boolean(incoming.wearSantaHat) : A.wearSantaHat;
  }
  const enabled = keep || !('enabled' in incoming) ? A.enabled : Boolean(incoming.enabled);
  return {
    enabled,
    totalSeconds: total,
    santaHatUnlocked: unlocked,
    wearSantaHat: wear,
    santaHatBubbleDismissed: dismissed,
    sessionsCount: sessions,
  };
}

export function knittingView(
  record: KnittingRecord,
  options: { targetSeconds?: number; active?: boolean; sessionSeconds?: number } = {},
): KnittingView {
  const target = options.targetSeconds ?? HAT_SECONDS;
  const progress = Math.min(1, Math.max(0, record.totalSeconds / target));
  const unlocked = record.santaHatUnlocked || progress >= 1;
  const stage = unlocked ? 3 : progress >= 0.65 ? 2 : progress >= 0.25 ? 1 : 0;
  return {
    ...record,
    santaHatUnlocked: unlocked,
    progress,
    stage,
    targetSeconds: target,
    active: options.active === true,
    sessionSeconds: options.sessionSeconds ?? 0,
  };
}

export function loadKnitting(storage: Storage | null): KnittingRecord {
  try {
    const raw = storage?.getItem(KNITTING_STORAGE_KEY);
    return normalizeKnitting(raw ? JSON.parse(raw) : null);
  } catch {
    return normalizeKnitting(null);
  }
}

export function hasStoredKnitting(storage: Storage | null): boolean {
  try {
    return storage?.getItem(KNITTING_STORAGE_KEY) != null;
  } catch {
    return false;
  }
}

export function saveKnitting(storage: Storage | null, record: KnittingRecord): void {
  try {
    storage?.setItem(KNITTING_STORAGE_KEY, JSON.stringify(normalizeKnitting(record)));
  } catch {
    // The native copy still holds the progress.
  }
}

/** The pages' knitting channel as one page uses it. */
export interface KnittingChannel {
  /** Tells the other pages; a closed channel is ignored. */
  post(record: KnittingRecord): void;
}

/**
 * Joins the pages' channel through the window's BroadcastChannel: records the other pages post
 * reach `onRecord`. Without a channel, posting does nothing.
 */
export function joinKnittingChannel(
  win: (Window & { BroadcastChannel?: typeof BroadcastChannel }) | null,
  onRecord: (state: unknown) => void,
): KnittingChannel {
  let channel: BroadcastChannel | null = null;
  try {
    if (win && typeof win.BroadcastChannel === 'function')
      channel = new win.BroadcastChannel(KNITTING_CHANNEL);
  } catch {
    channel = null;
  }
  if (channel)
    channel.onmessage = (e: MessageEvent) => {
      const m = e.data as { type?: unknown; state?: unknown } | null;
      if (m && m.type === 'set-state') onRecord(m.state);
    };
  return {
    post(record) {
      try {
        channel?.postMessage({ type: 'set-state', state: record });
      } catch {
        // the other pages read storage too
      }
    },
  };
}
