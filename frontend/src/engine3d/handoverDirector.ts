// When the cat changes between two built-in cats, the hand-over film plays instead of a swap: this
// decides whether it may, coalesces rapid changes into one film, drives the player frame by frame
// and ends it (completed, failed, interrupted or cancelled by the native side) with the new cat.
import type { Scheduler } from '../models/frameClock';
import type { CatSkinConfig } from '../models/catModel';
import {
  FilmPlayer,
  yowlDue,
  type FilmScene,
  type FilmState,
  type StageController,
} from './handoverFilm';

export const HANDOVER_CATS: readonly string[] = [
  'black',
  'siamese',
  'ragdoll',
  'orange-tabby',
  'calico',
  'tuxedo',
];
export const HANDOVER_YOWL_MIN_SCENE_TIME = 0.72;
/** Changes closer together than this make one film, from the cat last seen to the last chosen. */
export const COALESCE_MS = 140;
/** A stage at least this much wider than its base lets the film start with the guest off-screen. */
export const WIDE_STAGE_PX = 80;
/** The page may trim what the film held this long after it is released. */
export const DEEP_SLEEP_AFTER_MS = 2500;

/** What the film gives way to. */
export interface FilmInterruptions {
  privacy: boolean;
  treat: boolean;
  peekEdge: string;
  peekPreview: string;
  dragging: boolean;
  scruff: number;
}

export function filmInterrupted(i: FilmInterruptions): boolean {
  return (
    i.privacy ||
    i.treat ||
    i.peekEdge !== 'none' ||
    i.peekPreview !== 'none' ||
    i.dragging ||
    i.scruff > 0.25
  );
}

/** The default 3D view the film is drawn for: orbit target and spring at 0°, 24.5° above. */
export function castViewMatches(
  style: string,
  target: { az: number; el: number },
  spring: { az: number; el: number },
): boolean {
  const near = (a: number, b: number) => Math.abs(a - b) <= 2;
  return (
    style === '3d' &&
    near(target.az, 0) &&
    near(spring.az, 0) &&
    near(target.el, 24.5) &&
    near(spring.el, 24.5)
  );
}

/** The film's paint rate: 30 when the frame loop is held to 30 (economy or a cap), else 50. */
export function filmFrameRate(loopFps: number): 30 | 50 {
  return loopFps <= 30 ? 30 : 50;
}

/** The plane the film is painted on. */
export interface FilmPicture {
  readonly ctx: CanvasRenderingContext2D | null;
  show(): void;
  /** The canvas was painted: the texture takes it. */
  refresh(): void;
  dispose(): void;
}

/** What the director asks of the engine. */
export interface FilmHost {
  readonly sched: Scheduler;
  disposed(): boolean;
  /** The default 3D view the film is drawn for. */
  viewMatches(): boolean;
  /** Something the film must give way to: privacy, a treat, a peek, a drag, a scruff. */
  interrupted(): boolean;
  currentSkin(): CatSkinConfig | null;
  /** Shows this cat in the seat, in its rest pose. */
  setSkin(skin: CatSkinConfig): void;
  /** The film's paint rate now. */
  frameRate(): number;
  loadScene(from: string, to: string, isCancelled: () => boolean): Promise<FilmScene>;
  openPicture(): FilmPicture;
  /** A film starts preparing: the cat wakes, its vignette ends, the input counts, the yowl warms. */
  launched(): void;
  /** The first frame on screen: the seated cat rests and hides behind the film. */
  playing(): void;
  /** The film let go: the yowl stops when it played for a film that did not complete. */
  released(stopYowl: boolean): void;
  /** The new cat is shown: input counts now; a completed film forgets recent mouse use. */
  finished(completed: boolean): void;
  yowl(): void;
  readonly yowlCue: number;
  deepSleep(): void;
  /** The loop should run (the scene is ready). */
  wake(): void;
  /** The film's time on the frame just drawn, or null once no film plays. */
  report(time: number | null): void;
}

interface Film {
  player: FilmPlayer;
  from: CatSkinConfig;
  to: CatSkinConfig;
  picture: FilmPicture;
  visible: boolean;
  yowled: boolean;
  lastTime: number;
}

export function isCastCat(skin: CatSkinConfig | null | undefined): skin is CatSkinConfig {
  return !!skin && skin.builtin !== false && HANDOVER_CATS.includes(skin.id);
}

export class HandoverDirector {
  private film: Film | null = null;
  private coalesce: { from: CatSkinConfig; to: CatSkinConfig; timer: number } | null = null;
  private sleepTimer: number | null = null;

  constructor(
    private readonly host: FilmHost,
    private readonly stage: StageController | null,
  ) {}

  /** A film runs or a coalesced change waits. */
  active(): boolean {
    return this.film !== null || this.coalesce !== null;
  }

  playing(): boolean {
    return this.film !== null;
  }

  state(): FilmState | null {
    return this.film?.player.state ?? null;
  }

  private mayPlay(from: CatSkinConfig | null | undefined, to: CatSkinConfig): boolean {
    const h = this.host;
    if (h.disposed() || !isCastCat(from) || !isCastCat(to) || from.id === to.id) return false;
    return h.viewMatches() && !h.interrupted();
  }

  /** Switches cats, with the film when it may play. */
  transition(next: CatSkinConfig, previous?: CatSkinConfig | null): void {
    if (this.host.disposed() || !next) return;
    const film = this.film;
    // The same cat asked again (settings re-applied) leaves the film running.
    if (film && film.to.id === next.id && !this.coalesce) return;
    const from =
      this.coalesce?.from ??
      (film ? (film.visible ? film.to : film.from) : null) ??
      previous ??
      this.host.currentSkin();
    if (!this.mayPlay(from, next)) {
      this.dropCoalesce(true);
      this.release(false);
      this.host.setSkin(next);
      return;
    }
    if (film || this.coalesce) {
      if (this.coalesce) this.host.sched.clearTimer(this.coalesce.timer);
      if (film) {
        this.release(true);
        this.host.setSkin(from!);
      }
      const timer = this.host.sched.setTimer(() => {
        const c = this.coalesce;
        this.coalesce = null;
        if (c) this.launch(c.from, c.to);
      }, COALESCE_MS);
      this.coalesce = { from: from!, to: next, timer };
      return;
    }
    this.launch(from!, next);
  }

  private launch(from: CatSkinConfig, to: CatSkinConfig): void {
    const h = this.host;
    if (!this.mayPlay(from, to)) {
      void this.stage?.end();
      h.setSkin(to);
      return;
    }
    if (h.currentSkin()?.id !== from.id) h.setSkin(from);
    const stage = this.stage;
    let player: FilmPlayer | null = null;
    const replaced = () => h.disposed() || !player || this.film?.player !== player;
    player = new FilmPlayer(
      h.sched,
      (isCancelled) => h.loadScene(from.id, to.id, isCancelled),
      stage
        ? async () => {
            const ok = await stage.begin();
            if (replaced()) return false;
            const g = stage.geometry;
            return ok && g && g.width - g.baseWidth > WIDE_STAGE_PX ? true : 'narrow';
          }
        : null,
      () => this.film?.picture.ctx ?? null,
      () => h.wake(),
    );
    this.film = {
      player,
      from,
      to,
      picture: h.openPicture(),
      visible: false,
      yowled: false,
      lastTime: 0,
    };
    h.launched();
  }

  /** One frame while a film exists, instead of the engine's own update; false when none runs. */
  frame(): boolean {
    const film = this.film;
    if (!film) return false;
    const h = this.host;
    const poll = film.player.poll(h.frameRate());
    if (h.interrupted()) {
      this.cancel();
      return false;
    }
    if (poll.state === 'failed' || (poll.state !== 'pending' && !h.viewMatches())) {
      this.finish(false);
      return false;
    }
    if (poll.state === 'ended') {
      this.finish(true);
      return false;
    }
    if (poll.state === 'pending') return true;
    if (!film.visible) {
      film.visible = true;
      h.playing();
      film.picture.show();
    }
    if (poll.painted) film.picture.refresh();
    if (yowlDue(film.yowled, film.lastTime, poll.time, HANDOVER_YOWL_MIN_SCENE_TIME, h.yowlCue)) {
      film.yowled = true;
      h.yowl();
    }
    film.lastTime = poll.time;
    h.report(poll.time);
    return true;
  }

  private finish(completed: boolean): void {
    const film = this.film;
    if (!film) return;
    this.release(false, completed);
    this.host.setSkin(film.to);
    this.host.finished(completed);
  }

  private release(keepStage: boolean, completed = false): void {
    const film = this.film;
    if (!film) return;
    const h = this.host;
    this.film = null;
    film.player.dispose();
    film.picture.dispose();
    if (!keepStage) void this.stage?.end();
    h.released(film.yowled && !completed);
    h.report(null);
    if (this.sleepTimer !== null) h.sched.clearTimer(this.sleepTimer);
    this.sleepTimer = h.sched.setTimer(() => {
      this.sleepTimer = null;
      if (h.disposed() || this.active()) return;
      h.deepSleep();
    }, DEEP_SLEEP_AFTER_MS);
  }

  private dropCoalesce(endStage: boolean): void {
    if (!this.coalesce) return;
    this.host.sched.clearTimer(this.coalesce.timer);
    this.coalesce = null;
    if (endStage && !this.film) void this.stage?.end();
  }

  /** Ends any film without completing it, or applies a waiting change at once. */
  cancel(): void {
    const pending = this.coalesce?.to ?? null;
    this.dropCoalesce(true);
    if (this.film) this.finish(false);
    else if (pending) this.host.setSkin(pending);
  }

  /** The native side ended a stage: only the stage this director asked for ends its film. */
  stageCancelled(stageId: unknown): void {
    if (this.stage && typeof stageId === 'number' && stageId === this.stage.id) this.cancel();
  }

  dispose(): void {
    this.dropCoalesce(false);
    this.release(false);
    if (this.sleepTimer !== null) this.host.sched.clearTimer(this.sleepTimer);
    this.sleepTimer = null;
  }
}
