import { describe, expect, it, vi } from 'vitest';
import * as THREE from 'three';
import { FilmHost3D, type FilmSeat, seatFilmHost } from '../../../frontend/src/engine3d/filmHost3d';
import type { FilmHost } from '../../../frontend/src/engine3d/handoverDirector';
import type { CatSkinConfig } from '../../../frontend/src/models/catModel';
import { Clock } from './filmClock';

// jsdom has no 2D canvas: the film's picture paints nothing here.
vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);

const cat = (id: string) => ({ id, name: id, builtin: true }) as CatSkinConfig;

/** A seat that logs what the film asks of it; `character` says a character replaces the cat. */
function seat(character = false) {
  const log: string[] = [];
  let skin = cat('black');
  const s: FilmSeat = {
    sched: new Clock(),
    canvas: document.createElement('canvas'),
    sound: {
      prewarmHandoverYowl: () => log.push('yowl warmed'),
      stopHandoverYowl: () => log.push('yowl stopped'),
      playHandoverSquabble: (a: string, b: string, length: string) =>
        log.push(`squabble ${a} ${b} ${length}`),
    },
    disposed: () => false,
    viewMatches: () => true,
    interruptions: () => ({
      privacy: false,
      treat: false,
      peekEdge: 'none',
      peekPreview: 'none',
      dragging: false,
      scruff: 0,
    }),
    skin: () => skin,
    setSkin: (next) => {
      skin = next;
      log.push(`skin ${next.id}`);
    },
    loopFps: () => 60,
    wear: () => ({ collar: 'none', headphones: false }),
    pixelsPerUnit: () => 400,
    wakeCat: () => log.push('cat woken'),
    inputNow: (forgetMouse) => log.push(forgetMouse ? 'input, mouse forgotten' : 'input'),
    restPose: () => log.push('rest pose'),
    showSeatedCat: (on) => log.push(on ? 'seat shown' : 'seat hidden'),
    characterReady: () => character,
    silencePurr: () => log.push('purr silenced'),
    deepSleep: () => log.push('deep sleep'),
    wake: () => log.push('wake'),
    stageChanged: () => log.push('stage changed'),
  };
  return { s, log };
}

describe("the film's host on the 3D engine", () => {
  it.each<[string, boolean, (h: FilmHost) => void, string[]]>([
    [
      'a film prepares: the cat wakes, input counts, the yowl warms',
      false,
      (h) => h.launched(),
      ['cat woken', 'input', 'yowl warmed', 'wake'],
    ],
    [
      'its first frame rests and hides the cat',
      false,
      (h) => h.playing(),
      ['rest pose', 'seat hidden'],
    ],
    [
      'let go unfinished, the yowl stops and the cat shows',
      false,
      (h) => h.released(true),
      ['yowl stopped', 'seat shown', 'wake'],
    ],
    [
      'let go with a character ready, the seated cat stays hidden',
      true,
      (h) => h.released(false),
      ['seat hidden', 'wake'],
    ],
    [
      'completed, recent mouse use is forgotten',
      false,
      (h) => h.finished(true),
      ['rest pose', 'input, mouse forgotten'],
    ],
    ['ended early, it is not', false, (h) => h.finished(false), ['rest pose', 'input']],
    ['the yowl is the short squabble', false, (h) => h.yowl(), ['squabble cat cat short']],
  ])('%s', (_, character, act, want) => {
    const { s, log } = seat(character);
    act(seatFilmHost(s, vi.fn(), vi.fn()));
    expect(log).toEqual(want);
  });

  it("writes the film's time on the canvas for the page, and takes it off after", () => {
    const { s } = seat();
    const h = seatFilmHost(s, vi.fn(), vi.fn());
    h.report(1.23456);
    expect(s.canvas.dataset.filmTime).toBe('1.235');
    h.report(null);
    expect(s.canvas.dataset.filmTime).toBeUndefined();
  });

  it('a film between two cast cats wakes the cat and puts up its picture; cancelled, it goes', () => {
    const { s, log } = seat();
    const scene = new THREE.Scene();
    const film = new FilmHost3D(s, scene, undefined);
    film.transition(cat('siamese'));
    expect(film.active()).toBe(true);
    expect(log).toEqual(['cat woken', 'input', 'yowl warmed', 'wake']);
    expect(scene.children).toHaveLength(1);
    film.cancel();
    expect(film.active()).toBe(false);
    expect(scene.children).toHaveLength(0);
    expect(log).toContain('skin siamese');
    film.dispose();
  });

  it('no film runs between a cast cat and another kind: the cat changes at once', () => {
    const { s, log } = seat();
    const film = new FilmHost3D(s, new THREE.Scene(), undefined);
    film.transition({ id: 'custom-1', name: 'mine', builtin: false } as CatSkinConfig);
    expect(log).toEqual(['skin custom-1']);
    expect(film.frame()).toBe(false);
    expect(log).not.toContain('purr silenced');
  });
});
