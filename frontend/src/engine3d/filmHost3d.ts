// The hand-over film on the 3D engine's side: the widened stage it plays on, the plane it is
// painted on, the director that runs it, and what the director asks of the engine (the seated cat
// resting and hidden behind the film, the yowl, the film's time on the canvas for the page).

import type * as THREE from 'three';
import type { ActorStudio } from '../handover/studio';
import type { CatSkinConfig } from '../models/catModel';
import type { Scheduler } from '../models/frameClock';
import { YOWL_CUE } from '../sound/yowl';
import { DESK_ANCHOR } from './cameraRig';
import { FilmPictureStage } from './filmPicture';
import {
  type FilmHost,
  type FilmInterruptions,
  type FilmPicture,
  HandoverDirector,
  filmFrameRate,
  filmInterrupted,
} from './handoverDirector';
import { StageController, type StageGeometry, type StageHost } from './handoverFilm';
import type { ReactionSounds } from './reactionSounds';

/** What the film needs of the engine and its seated cat. */
export interface FilmSeat {
  readonly sched: Scheduler;
  /** The engine's canvas: its size for the stage, and the film's time written on it. */
  readonly canvas: HTMLCanvasElement;
  readonly sound: Pick<
    ReactionSounds,
    'prewarmHandoverYowl' | 'stopHandoverYowl' | 'playHandoverSquabble'
  > | null;
  disposed(): boolean;
  /** The default 3D view the film is drawn for. */
  viewMatches(): boolean;
  interruptions(): FilmInterruptions;
  skin(): CatSkinConfig | null;
  /** Shows this cat in the seat, in its rest pose. */
  setSkin(skin: CatSkinConfig): void;
  /** The frame loop's rate now. */
  loopFps(): number;
  /** What the leaving cat wears in the film. */
  wear(): { collar: string; headphones: boolean };
  /** Screen pixels per world unit at the camera anchor, in the drawing buffer. */
  pixelsPerUnit(): number;
  /** The cat wakes for the film; its idle act and any knitting end. */
  wakeCat(): void;
  /** Input counts from now; `forgetMouse` forgets recent mouse use too. */
  inputNow(forgetMouse: boolean): void;
  restPose(): void;
  showSeatedCat(on: boolean): void;
  /** A character is shown instead of the seated cat. */
  characterReady(): boolean;
  silencePurr(): void;
  /** The page may trim its caches. */
  deepSleep(): void;
  /** Draw again. */
  wake(): void;
  /** The widened stage opened, changed size or closed. */
  stageChanged(): void;
}

/** The director's view of the engine, made from the seat. */
export function seatFilmHost(
  seat: FilmSeat,
  picture: () => FilmPicture,
  dropCanvas: () => void,
): FilmHost {
  // The film's actors, caches and canvases are this engine's own, loaded with the first film.
  let studio: ActorStudio | null = null;
  const sound = seat.sound;
  return {
    sched: seat.sched,
    disposed: () => seat.disposed(),
    viewMatches: () => seat.viewMatches(),
    interrupted: () => filmInterrupted(seat.interruptions()),
    currentSkin: () => seat.skin(),
    setSkin: (skin) => seat.setSkin(skin),
    frameRate: () => filmFrameRate(seat.loopFps()),
    loadScene: async (from, to, isCancelled) => {
      const { ActorStudio } = await import('../handover/studio');
      studio ??= new ActorStudio({
        layerFlushed: dropCanvas,
        cacheFlushed: () => seat.deepSleep(),
        trimAsked: () => seat.deepSleep(),
      });
      return studio.prepare(from, to, () => seat.wear(), isCancelled);
    },
    openPicture: picture,
    launched: () => {
      seat.wakeCat();
      seat.inputNow(false);
      sound?.prewarmHandoverYowl?.();
      seat.wake();
    },
    playing: () => {
      seat.restPose();
      seat.showSeatedCat(false);
    },
    released: (stopYowl) => {
      if (stopYowl) sound?.stopHandoverYowl?.();
      seat.showSeatedCat(!seat.characterReady());
      seat.wake();
    },
    finished: (completed) => {
      seat.restPose();
      seat.inputNow(completed);
    },
    yowl: () => sound?.playHandoverSquabble?.('cat', 'cat', 'short'),
    yowlCue: YOWL_CUE.cueSeconds,
    deepSleep: () => seat.deepSleep(),
    wake: () => seat.wake(),
    report: (time) => {
      if (time === null) delete seat.canvas.dataset.filmTime;
      else seat.canvas.dataset.filmTime = time.toFixed(3);
    },
  };
}

export class FilmHost3D {
  /** The widened stage's size, while one is open. */
  stageGeometry: StageGeometry | null = null;
  private readonly stage: StageController | null;
  private readonly picture: FilmPictureStage;
  private readonly director: HandoverDirector;

  /** Without a `stageHost` the film plays inside the window as it is. */
  constructor(
    private readonly seat: FilmSeat,
    scene: THREE.Object3D,
    stageHost: StageHost | undefined,
  ) {
    const canvas = seat.canvas;
    this.stage = stageHost
      ? new StageController(
          stageHost,
          seat.sched,
          () => ({ width: canvas.clientWidth, height: canvas.clientHeight }),
          (g) => {
            this.stageGeometry = g;
            seat.stageChanged();
          },
        )
      : null;
    this.picture = new FilmPictureStage(scene, DESK_ANCHOR);
    const host = seatFilmHost(
      seat,
      () => this.picture.open(seat.pixelsPerUnit()),
      () => this.dropCanvas(),
    );
    this.director = new HandoverDirector(host, this.stage);
  }

  /** Switches cats, with the film when both are built-in cast cats. */
  transition(next: CatSkinConfig, previous?: CatSkinConfig | null): void {
    this.director.transition(next, previous);
  }

  /** One frame of the film instead of the seated cat's; false when no film runs. */
  frame(): boolean {
    if (!this.director.frame()) return false;
    // Behind the film the seated cat does not purr.
    this.seat.silencePurr();
    return true;
  }

  /** A film runs or a change waits to start one. */
  active(): boolean {
    return this.director.active();
  }

  /** A film is on screen. */
  playing(): boolean {
    return this.director.playing();
  }

  cancel(): void {
    this.director.cancel();
  }

  /** The native side ended the stage: only this engine's own stage ends its film. */
  stageCancelled(stageId: unknown): void {
    this.director.stageCancelled(stageId);
  }

  /** Lets go of the kept picture canvas while no film shows on it. */
  dropCanvas(): void {
    if (!this.director.playing()) this.picture.release();
  }

  dispose(): void {
    this.director.dispose();
    this.dropCanvas();
  }
}
