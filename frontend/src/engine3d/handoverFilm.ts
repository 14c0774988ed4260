// The hand-over film's player and the widened stage it plays on: the clock, preparation with its
// time-out, painting at a frame rate, and the negotiation of the stage with the page's host.
import type { Scheduler } from '../models/frameClock';

export const FILM_LENGTH = 5;
export const NARROW_START = 0.36;
export const PREPARE_TIMEOUT_MS = 15000;
const LOG = '[Purrlin]';

// The world size of one logical pixel at the nearest camera distance: the film's plane unit.
export const FILM_UNIT = (2 * 8.1 * Math.tan((11 * Math.PI) / 180)) / 768;

/**
 * How many canvas pixels the film paints per logical pixel: as many as the screen shows of the
 * plane at the anchor, between half and full resolution.
 */
export function filmCanvasScale(pixelsPerWorldUnit: number): number {
  const k = FILM_UNIT * pixelsPerWorldUnit;
  if (!Number.isFinite(k)) return 0.75;
  return Math.min(1, Math.max(0.5, k));
}

/**
 * Whether the squabble starts on this frame: once, when the film had already passed the yowl
 * threshold on the frame before and has now reached the sound's cue.
 */
export function yowlDue(
  yowled: boolean,
  previous: number,
  now: number,
  threshold: number,
  cue: number,
): boolean {
  return !yowled && previous >= threshold - 1e-6 && now >= cue;
}

export interface StageHost {
  begin(stageId: number): unknown;
  end(stageId: number): unknown;
  onSettled?(): void;
}

export interface StageGeometry {
  baseWidth: number;
  baseHeight: number;
  width: number;
  height: number;
  offsetX: number;
  offsetY: number;
}

function validGeometry(g: unknown): g is StageGeometry {
  if (!g || typeof g !== 'object') return false;
  const o = g as Record<string, unknown>;
  const pos = ['baseWidth', 'baseHeight', 'width', 'height'].every(
    (k) => typeof o[k] === 'number' && Number.isFinite(o[k]) && (o[k] as number) > 0,
  );
  const off = ['offsetX', 'offsetY'].every(
    (k) => typeof o[k] === 'number' && Number.isFinite(o[k]),
  );
  return pos && off;
}

/** The native answer in page pixels, scaled when the page and the native base differ. */
export function toPageGeometry(g: StageGeometry, pageW: number, pageH: number): StageGeometry {
  const a = Math.abs(pageH - g.baseHeight) > 2 ? pageH / g.baseHeight : 1;
  const i = pageW < g.baseWidth * a - 2 ? pageW / g.baseWidth : a;
  const bw = g.baseWidth * i;
  const bh = g.baseHeight * a;
  return {
    baseWidth: bw,
    baseHeight: bh,
    width: Math.max(bw, g.width * i),
    height: Math.max(bh, g.height * a),
    offsetX: g.offsetX * i,
    offsetY: g.offsetY * a,
  };
}

interface ActiveStage {
  id: number;
  closing: boolean;
  ready: boolean;
  begun: Promise<boolean> | null;
  geometry: StageGeometry | null;
}

/** Asks the host for a widened stage and waits for the page to take its size. */
export class StageController {
  private active: ActiveStage | null = null;
  private lastId = 0;
  private lastBase: { w: number; h: number } | null = null;

  constructor(
    private readonly host: StageHost,
    private readonly sched: Scheduler,
    private readonly canvasSize: () => { width: number; height: number },
    private readonly onGeometry: (g: StageGeometry | null) => void,
  ) {}

  get id(): number | null {
    return this.active?.id ?? null;
  }

  /** The open stage's size in page pixels, once the host answered. */
  get geometry(): StageGeometry | null {
    return this.active?.geometry ?? null;
  }

  begin(): Promise<boolean> {
    const a = this.active;
    if (a && a.ready && !a.closing) return Promise.resolve(true);
    if (a?.begun && !a.closing) return a.begun;
    const id = Math.max(Math.floor(this.sched.now() * 1000), this.lastId + 1);
    this.lastId = id;
    const stage: ActiveStage = { id, closing: false, ready: false, begun: null, geometry: null };
    this.active = stage;
    stage.begun = this.run(stage).catch(() => {
      void this.end();
      return false;
    });
    return stage.begun;
  }

  private async run(stage: ActiveStage): Promise<boolean> {
    const size = this.canvasSize();
    const base = this.lastBase ?? { w: size.width, h: size.height };
    this.lastBase = base;
    this.onGeometry({
      baseWidth: base.w,
      baseHeight: base.h,
      width: base.w,
      height: base.h,
      offsetX: 0,
      offsetY: 0,
    });
    const answer = await this.host.begin(stage.id);
    if (this.active !== stage || stage.closing) return false;
    if (!validGeometry(answer)) throw new Error('Invalid stage geometry');
    const g = toPageGeometry(answer, size.width, size.height);
    if (!(g.width > g.baseWidth + 2)) {
      void this.end();
      return false;
    }
    stage.geometry = g;
    this.onGeometry(g);
    let stable = 0;
    let lastW = -1;
    for (let check = 1; check <= 50; check++) {
      await this.wait(16);
      if (this.active !== stage || stage.closing) return false;
      const c = this.canvasSize();
      if (Math.abs(c.width - g.width) <= 2 && Math.abs(c.height - g.height) <= 2) {
        stage.ready = true;
        return true;
      }
      stable = Math.abs(c.width - lastW) <= 1 ? stable + 1 : 0;
      lastW = c.width;
      const wideEnough = g.width > g.baseWidth + 80 && c.width >= g.baseWidth + 80;
      if (wideEnough && Math.abs(c.height - g.height) <= 2 && stable >= 3 && check >= 6) {
        stage.ready = true;
        return true;
      }
    }
    throw new Error('Stage did not widen');
  }

  async end(): Promise<void> {
    const stage = this.active;
    if (!stage || stage.closing) return;
    stage.closing = true;
    try {
      await this.host.end(stage.id);
      const base = stage.geometry?.baseWidth ?? this.lastBase?.w ?? 0;
      for (let i = 0; i < 40 && this.canvasSize().width > base + 2; i++) await this.wait(16);
    } catch {
      // The stage is cleared all the same.
    } finally {
      if (this.active === stage) this.active = null;
      this.lastBase = null;
      this.host.onSettled?.();
      this.onGeometry(null);
    }
  }

  private wait(ms: number): Promise<void> {
    return new Promise((r) => this.sched.setTimer(r, ms));
  }
}

export interface FilmScene {
  paintCats(ctx: CanvasRenderingContext2D, t: number): void;
  pumpWarmup?(budgetMs: number): void;
  dispose(): void;
}

export type FilmState = 'pending' | 'playing' | 'ended' | 'failed';

export interface FilmPoll {
  state: FilmState;
  time: number;
  painted: boolean;
}

/** One film: prepared once, then painted on its own clock until five seconds have passed. */
export class FilmPlayer {
  state: FilmState = 'pending';
  private scene: FilmScene | null = null;
  private startedAt: number | null = null;
  private offset = 0;
  private lastFrame = -1;
  private disposed = false;
  private ready = false;
  private readonly requestedAt: number;
  drawnTime = 0;

  constructor(
    private readonly sched: Scheduler,
    prepare: (isCancelled: () => boolean) => Promise<FilmScene>,
    stage: (() => Promise<boolean | 'narrow'>) | null,
    private readonly ctx: () => CanvasRenderingContext2D | null,
    onReady: () => void,
  ) {
    this.requestedAt = sched.now();
    void this.prepare(prepare, stage, onReady);
  }

  private async prepare(
    prepare: (isCancelled: () => boolean) => Promise<FilmScene>,
    stage: (() => Promise<boolean | 'narrow'>) | null,
    onReady: () => void,
  ): Promise<void> {
    const cancelled = () => this.disposed || this.state !== 'pending';
    try {
      const scene = await prepare(cancelled);
      if (cancelled()) {
        scene.dispose();
        return;
      }
      this.scene = scene;
      if (stage) {
        const wide = await stage();
        if (cancelled()) return;
        if (wide === false) throw new Error('Stage unavailable');
        this.offset = wide === true ? 0 : NARROW_START;
      } else {
        this.offset = NARROW_START;
      }
      this.ready = true;
      onReady();
    } catch (e) {
      if ((e as Error)?.name === 'HandoverCancelledError' || cancelled()) return;
      console.warn(`${LOG} CastHandover prepare failed:`, e);
      this.fail();
    }
  }

  private fail(): void {
    this.state = 'failed';
  }

  poll(rate: number): FilmPoll {
    if (this.disposed || this.state === 'failed' || this.state === 'ended') {
      return { state: this.disposed ? 'failed' : this.state, time: this.drawnTime, painted: false };
    }
    const now = this.sched.now();
    if (!this.scene || !this.ready) {
      if (now - this.requestedAt > PREPARE_TIMEOUT_MS) {
        console.warn(`${LOG} CastHandover prepare timed out after`, PREPARE_TIMEOUT_MS, 'ms');
        this.fail();
        return { state: 'failed', time: 0, painted: false };
      }
      return { state: 'pending', time: 0, painted: false };
    }
    if (this.startedAt === null) {
      this.startedAt = now;
      this.state = 'playing';
    }
    let time = this.offset + (now - this.startedAt) / 1000;
    if (time >= FILM_LENGTH) {
      time = FILM_LENGTH;
      this.state = 'ended';
    }
    const frame = Math.floor(time * rate);
    let painted = false;
    if (frame !== this.lastFrame || this.state === 'ended') {
      this.lastFrame = frame;
      const ctx = this.ctx();
      try {
        if (ctx) {
          ctx.save();
          ctx.setTransform(1, 0, 0, 1, 0, 0);
          ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
          ctx.restore();
          this.scene.paintCats(ctx, time);
          painted = true;
        }
      } catch (e) {
        console.warn(`${LOG} CastHandover frame paint failed:`, e);
        this.fail();
        return { state: 'failed', time, painted: false };
      }
    }
    try {
      this.scene.pumpWarmup?.(painted ? 4 : 6);
    } catch (e) {
      console.warn(`${LOG} CastHandover warmup failed:`, e);
    }
    this.drawnTime = time;
    return { state: this.state, time, painted };
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.scene?.dispose();
    this.scene = null;
  }
}
