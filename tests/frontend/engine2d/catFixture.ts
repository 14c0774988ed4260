import { type CatHooks, type CatLoop, CatState2d } from '../../../frontend/src/engine2d/catState';
import type { CatSounds } from '../../../frontend/src/engine2d/behaviour';

/** A 2D context that accepts every call and draws nothing. */
export function nullContext(): CanvasRenderingContext2D {
  const store: Record<string | symbol, unknown> = {};
  const fn = (): unknown => new Proxy(() => {}, handler);
  const handler: ProxyHandler<object> = {
    get: (_t, k) => (k in store ? store[k] : k === 'measureText' ? () => ({ width: 0 }) : fn),
    set: (_t, k, v) => {
      store[k] = v;
      return true;
    },
    apply: () => new Proxy(() => {}, handler),
  };
  return new Proxy(() => {}, handler) as unknown as CanvasRenderingContext2D;
}

export interface CatFixture {
  cat: CatState2d;
  hooks: { -readonly [K in keyof CatHooks]: CatHooks[K] };
  clock: { t: number };
  wakes: number[];
}

/** A cat on a canvas that draws nowhere, its clock standing still until moved, its wakes counted. */
export function catFixture(sound: CatSounds | null = null): CatFixture {
  const clock = { t: 10_000 };
  const wakes: number[] = [];
  const loop: CatLoop = {
    wakeAction: (now) => void wakes.push(now ?? clock.t),
    wakeAmbient: (now) => void wakes.push(now ?? clock.t),
    freezeInMs: () => Infinity,
  };
  const hooks: CatFixture['hooks'] = {
    sound,
    showKeyBubbles: true,
    onInteractionSync: null,
    onTreatUpdate: null,
    onDrawCustomFishingArm: null,
  };
  const sched = {
    now: () => clock.t,
    requestFrame: () => 0,
    cancelFrame: () => {},
    setTimer: () => 0,
    clearTimer: () => {},
  };
  const canvas = document.createElement('canvas');
  const on = { canvas, ctx: nullContext(), embedded: true, isMacDesktop: false, sched };
  return { cat: new CatState2d(on, hooks, loop), hooks, clock, wakes };
}
