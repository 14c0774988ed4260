// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { Behaviour, type Cue } from '../../../frontend/src/engine3d/behaviour';

const FRAME = 1 / 60;

function cat(embedded = false): Behaviour {
  let n = 0;
  // Alternating kick sides, no randomness in timings.
  return new Behaviour({ embedded, random: () => (n++ % 2 ? 0.75 : 0.25) });
}

/** Runs the cat's clock for the given seconds at 60 frames a second; returns every cue it queued. */
function run(b: Behaviour, seconds: number, cues: Cue[] = []): Cue[] {
  for (let t = 0; t < seconds - 1e-9; t += FRAME) {
    b.step(FRAME);
    cues.push(...b.takeCues());
  }
  return cues;
}

const sounds = (cues: Cue[]) => cues.flatMap((c) => (c.kind === 'sound' ? [c.sound] : []));
const effects = (cues: Cue[], kind: string) =>
  cues.reduce((n, c) => n + (c.kind === 'effect' && c.effect === kind ? c.count : 0), 0);

/** Presses real keys at a steady rate for the given seconds. */
function type(b: Behaviour, perSecond: number, seconds: number): void {
  const gap = 1 / perSecond;
  for (let t = 0; t < seconds; t += gap) {
    b.wake('abrupt');
    b.noteKey(true);
    run(b, gap);
  }
}

describe('boop', () => {
  it('cross-eyes at once, sneezes once after 0.42 s and is over after 1.65 s', () => {
    const b = cat();
    run(b, 1);
    b.boopNose();
    const early = run(b, 0.3);
    expect(b.boop).toBeGreaterThan(0.9);
    expect(effects(early, 'sneeze')).toBe(0);
    expect(sounds(early)).toEqual(['boop']);
    const later = run(b, 0.3);
    expect(effects(later, 'sneeze')).toBe(3);
    expect(effects(run(b, 0.5), 'sneeze')).toBe(0);
    run(b, 1.1);
    expect(b.booped).toBe(false);
    run(b, 1);
    expect(b.boop).toBe(0);
  });

  it('is refused while private', () => {
    const b = cat();
    b.setPrivacy(true);
    b.boopNose();
    expect(b.takeCues()).toEqual([]);
    expect(b.booped).toBe(false);
  });
});

describe('crossness', () => {
  it.each([
    [3, 0],
    [4, 0.32],
    // Annoyance goes no higher than 1, however long the mashing.
    [12, 1],
  ])('%i keystrokes 0.04 s apart annoy the cat to %f', (n, want) => {
    const b = cat();
    run(b, 3);
    for (let i = 0; i < n; i++) {
      b.noteKey(true);
      run(b, 0.04);
    }
    expect(b.annoyance).toBeCloseTo(want, 1);
  });

  it('twelve strokes a second make the cat cross; it calms and then cannot turn cross for 8 s', () => {
    const b = cat();
    run(b, 1);
    type(b, 12, 6);
    expect(b.cross).toBe(true);
    run(b, 4.6);
    expect(b.cross).toBe(false);
    type(b, 14, 6);
    expect(b.cross).toBe(false);
  });

  it('steady typing below 8.5 strokes a second never makes it cross', () => {
    const b = cat();
    type(b, 6, 10);
    expect(b.cross).toBe(false);
  });

  it('three tail pokes within 6 s make it yowl and turn cross, spread over 7 s they do not', () => {
    const quick = cat();
    const cues: Cue[] = [];
    for (let i = 0; i < 3; i++) {
      quick.pokeTail();
      run(quick, 1, cues);
    }
    expect(sounds(cues)).toEqual(['tailFlick', 'tailFlick', 'yowl']);
    expect(quick.cross).toBe(true);

    const slow = cat();
    const slowCues: Cue[] = [];
    for (let i = 0; i < 3; i++) {
      slow.pokeTail();
      run(slow, 3.5, slowCues);
    }
    expect(sounds(slowCues)).not.toContain('yowl');
    expect(slow.cross).toBe(false);
  });
});

/** A cat whose random vignettes are all short head tilts, at noon. */
function calm(embedded = false): Behaviour {
  return new Behaviour({ embedded, random: () => 0, hour: () => 12 });
}

describe('sleep', () => {
  it.each([
    [false, 27, 29],
    [true, 19, 21],
  ])('embedded %s: awake at %i s, asleep at %i s without input', (embedded, awake, asleep) => {
    const b = calm(embedded);
    run(b, awake);
    expect(b.asleep).toBe(false);
    run(b, asleep - awake);
    expect(b.asleep).toBe(true);
  });

  it('a stretch, groom or knead playing at bedtime keeps the cat up until it ends', () => {
    const b = calm();
    run(b, 27);
    b.startVignette('knead');
    run(b, 2);
    expect(b.asleep).toBe(false);
    run(b, 2);
    expect(b.asleep).toBe(true);
  });

  it.each([
    ['abrupt', true],
    ['gentle', false],
  ] as const)('a %s wake of a sleeping cat makes it cross: %s', (kind, cross) => {
    const b = cat();
    b.triggerSleep();
    run(b, 3);
    expect(b.sleep).toBeGreaterThan(0.9);
    b.wake(kind);
    expect(b.asleep).toBe(false);
    expect(b.cross).toBe(cross);
    run(b, 1);
    expect(b.sleep).toBe(0);
  });

  it('puts out a "z" about every 1.35 s while deeply asleep', () => {
    const b = cat();
    b.triggerSleep();
    const cues = run(b, 6);
    expect(effects(cues, 'z')).toBeGreaterThanOrEqual(3);
    expect(effects(cues, 'z')).toBeLessThanOrEqual(5);
  });

  it('puts out none while the loop is about to freeze, and again once it may', () => {
    const b = cat();
    b.triggerSleep();
    run(b, 3);
    b.sleepEffects = false;
    expect(effects(run(b, 6), 'z')).toBe(0);
    b.sleepEffects = true;
    expect(effects(run(b, 3), 'z')).toBeGreaterThanOrEqual(1);
  });
});

describe('other reactions', () => {
  it('dizziness lasts its period and plays its sound at most every 2.4 s', () => {
    const b = cat();
    const cues: Cue[] = [];
    b.startDizzy(3.8);
    run(b, 1, cues);
    b.startDizzy(3.8);
    run(b, 1, cues);
    expect(b.dizzy).toBeGreaterThan(0.9);
    expect(sounds(cues.concat(b.takeCues()))).toEqual(['dizzy']);
    run(b, 3.9);
    expect(b.isDizzy).toBe(false);
  });

  it('a chin scratch purrs with hearts and squints, and a cross demo ends it', () => {
    const b = cat();
    b.scratchChin(2.8);
    const cues = run(b, 1.5);
    expect(b.chin).toBeGreaterThan(0.9);
    expect(b.squint).toBeGreaterThan(0.9);
    expect(effects(cues, 'heart')).toBeGreaterThanOrEqual(2);
    b.triggerCross();
    run(b, 0.5);
    expect(b.scratched).toBe(false);
    expect(b.chin).toBeLessThan(0.05);
  });

  it('a scruff demo lifts the cat and lands it with a soft landing when it ends', () => {
    const b = cat();
    b.triggerScruff(2.6);
    run(b, 1);
    expect(b.springs.scruff.x).toBeGreaterThan(0.6);
    const cues = run(b, 2);
    expect(sounds(cues)).toEqual(['softLand']);
    expect(effects(cues, 'dust')).toBe(2);
  });

  it('a wake demo clears every reaction', () => {
    const b = cat();
    b.triggerCross();
    b.startDizzy(3.8);
    b.scratchChin(3);
    b.triggerWake();
    run(b, 1);
    expect([b.cross, b.isDizzy, b.scratched, b.petting, b.booped]).toEqual([
      false,
      false,
      false,
      false,
      false,
    ]);
  });
});

describe('idle vignettes', () => {
  /** The kinds of vignette that start over the given seconds, in order. */
  function played(b: Behaviour, seconds: number): string[] {
    const kinds: string[] = [];
    for (let t = 0; t < seconds; t += FRAME) {
      const before = b.vignette;
      b.step(FRAME);
      b.takeCues();
      if (b.vignette && b.vignette !== before) kinds.push(b.vignette.kind);
    }
    return kinds;
  }

  it.each([
    // embedded, hour, yawn and doze window starts (s)
    [false, 12, 14.5, 20.5],
    [false, 2, 11.5, 16],
    [true, 12, 10, 13.5],
  ])(
    'embedded %s at %i h: one yawn from %s s, one doze from %s s, tilts between',
    (embedded, hour, yawn, doze) => {
      const b = new Behaviour({ embedded, random: () => 0, hour: () => hour });
      const starts: [string, number][] = [];
      for (let t = 0; t < doze + 4; t += FRAME) {
        const before = b.vignette;
        b.step(FRAME);
        if (b.vignette && b.vignette !== before) starts.push([b.vignette.kind, b.now]);
      }
      const first = (kind: string) => starts.find(([k]) => k === kind)?.[1] ?? NaN;
      expect(starts.filter(([k]) => k === 'yawn')).toHaveLength(1);
      expect(starts.filter(([k]) => k === 'doze')).toHaveLength(1);
      expect(first('yawn')).toBeGreaterThan(yawn);
      expect(first('yawn')).toBeLessThan(yawn + 2.6);
      expect(first('doze')).toBeGreaterThan(doze);
      expect(first('doze')).toBeLessThan(doze + 2.6);
      // The first random vignette comes at 4.5 s, from the short pool.
      expect(starts[0]).toEqual(['tilt', expect.closeTo(4.5, 1)]);
    },
  );

  it('reads the wall clock once a minute, not every frame, and follows the hour it reads', () => {
    let reads = 0;
    let hour = 12;
    const b = new Behaviour({
      embedded: false,
      random: () => 0,
      hour: () => {
        reads++;
        return hour;
      },
    });
    run(b, 125);
    expect(reads).toBeGreaterThan(0);
    expect(reads).toBeLessThanOrEqual(3);
    // Late at night the doze comes sooner once the next read has seen the hour.
    hour = 2;
    for (let i = 0; i < 7; i++) {
      b.wake('gentle');
      run(b, 10);
    }
    b.wake('gentle');
    let dozeAt = NaN;
    for (let t = 0; t < 20 && Number.isNaN(dozeAt); t += FRAME) {
      b.step(FRAME);
      b.takeCues();
      if (b.vignette?.kind === 'doze') dozeAt = b.idleSeconds;
    }
    expect(dozeAt).toBeGreaterThan(16);
    expect(dozeAt).toBeLessThan(18.6);
    expect(reads).toBeLessThanOrEqual(5);
  });

  it('a doze nods off, jolts awake at 54 % and closes nothing once over', () => {
    const b = calm();
    run(b, 1);
    b.demoVignette('doze');
    run(b, 0.54 * 3.5 - 0.05);
    const v = b.springs.pitch.v;
    run(b, 0.1);
    expect(b.springs.pitch.v).toBeLessThan(v - 1);
    run(b, 3.5);
    expect(b.vignette).toBeNull();
  });

  it.each([
    ['doze', 3.5],
    ['knead', 4],
  ] as const)('a %s demo plays for %f s', (kind, seconds) => {
    const b = calm();
    b.demoVignette(kind);
    expect(b.vignette?.duration).toBe(seconds);
  });

  it('a hearty pet is followed by a knead once it has ended', () => {
    const b = calm();
    run(b, 1);
    b.pet(2, 0);
    expect(played(b, 4)).toEqual(['knead']);
  });

  it.each([
    ['cross', (b: Behaviour) => b.triggerCross()],
    ['petted', (b: Behaviour) => b.pet(30, 0)],
    ['thinking', (b: Behaviour) => b.setThinking(true)],
  ])('none starts while %s', (_, make) => {
    const b = calm();
    run(b, 1);
    make(b);
    expect(played(b, 4)).toEqual([]);
  });

  it('thinking cancels the vignette playing', () => {
    const b = calm();
    b.demoVignette('groom');
    run(b, 0.5);
    b.setThinking(true);
    run(b, FRAME);
    expect(b.vignette).toBeNull();
  });
});

describe('peeking from a screen edge', () => {
  it('leans in, calms the cat, stops its vignette and lands softly when it leaves', () => {
    const b = calm();
    run(b, 1);
    b.triggerCross();
    b.demoVignette('groom');
    b.setPeekEdge('right');
    expect([b.cross, b.vignette, b.visualEdge]).toEqual([false, null, 'right']);
    run(b, 2);
    expect(b.peek).toBeCloseTo(1, 1);
    // No idle vignette and no sleep while peeking.
    const cues = run(b, 40);
    expect(b.vignette).toBeNull();
    expect(b.asleep).toBe(false);
    b.setPeekEdge('none');
    cues.length = 0;
    run(b, 2, cues);
    expect(sounds(cues)).toContain('softLand');
    expect(b.peek).toBeLessThan(0.05);
  });

  it.each([
    ['a preview', (b: Behaviour) => b.setPeekPreview('left'), 0.9],
    ['an edge while dragged', (b: Behaviour) => (b.setPeekEdge('left'), b.setDragging(true)), 0],
  ])('%s leans in to %s', (_, make, want) => {
    const b = calm();
    make(b);
    run(b, 3);
    expect(b.peek).toBeCloseTo(want, 1);
  });
});
