// @vitest-environment node
import { describe, expect, it } from 'vitest';
import * as THREE from 'three';
import { Behaviour, type Cue } from '../../../frontend/src/engine3d/behaviour';
import type { KnitReason } from '../../../frontend/src/engine3d/knitting';
import { KnitWear3D, type KnitWearHost } from '../../../frontend/src/engine3d/knitWear3d';

const HOME = new THREE.Vector3(0.02, 0, -0.02);

/** A seated cat's knitting and hats on a fake engine; `over` changes what the engine reports. */
function rig(over: Partial<KnitWearHost> = {}, random = 0.5) {
  const headMount = new THREE.Group();
  const root = new THREE.Group();
  root.add(headMount);
  const cat = {
    root,
    headMount,
    arms: [-1, 1].map((side) => ({ side, hand: new THREE.Vector3(0.3 * side, 0.5, 0.4) })),
  } as unknown as KnitWearHost['cat'];
  const mood = new Behaviour({ embedded: false, random: () => 0, hour: () => 12 });
  const cues: Cue[] = [];
  const reports: KnitReason[] = [];
  const host: KnitWearHost = {
    cat,
    mood,
    cues: { play: (c) => cues.push(...c) },
    readyCharacter: () => null,
    activeCharacter: () => null,
    skinId: () => 'black',
    special: () => false,
    privacy: () => false,
    treatActive: () => false,
    padContacts: () => 0,
    staged: () => false,
    displayAwake: () => true,
    wake: () => {},
    report: (_view, reason) => reports.push(reason),
    ...over,
  };
  const wear = new KnitWear3D(host, () => random, HOME);
  const run = (seconds: number, dt = 1 / 30) => {
    for (let t = 0; t < seconds; t += dt) {
      mood.step(dt);
      wear.step(dt);
    }
  };
  return { wear, mood, cues, reports, headMount, run };
}

const worn = (w: KnitWear3D) => [w.headwear.hatShown, w.headwear.crownShown];

describe('hats on the 3D cat', () => {
  it('the crown takes off a worn Santa hat, in the record too, and says so', () => {
    const { wear, reports } = rig();
    wear.setSantaHat(true, false);
    reports.length = 0;
    wear.setCrown(true);
    expect(worn(wear)).toEqual([false, true]);
    expect(wear.knit.record).toMatchObject({ santaHatUnlocked: true, wearSantaHat: false });
    expect(reports).toEqual(['hat']);
  });

  it('the crown alone changes no record; the hat then takes it off and unlocks itself', () => {
    const { wear, reports } = rig();
    wear.setCrown(true);
    expect(reports).toEqual([]);
    wear.setSantaHat(true, false);
    expect(worn(wear)).toEqual([true, false]);
    expect(wear.knit.record).toMatchObject({ santaHatUnlocked: true, wearSantaHat: true });
    expect(reports).toEqual(['hat']);
  });

  it('a record that unlocks and wears the hat shows it; one that changes nothing is ignored', () => {
    const { wear, reports } = rig();
    wear.setState({ totalSeconds: 10 });
    expect(reports).toEqual([]);
    wear.setState({ santaHatUnlocked: true, wearSantaHat: true });
    expect(worn(wear)).toEqual([true, false]);
    expect(reports).toEqual(['hat']);
  });

  const mount = new THREE.Group();
  const fit = (slots: string[]) => ({
    getAccessoryFit: () => ({ allowedSlots: slots, headTopMount: mount, faceMount: null }),
  });
  it.each<[string, Partial<KnitWearHost>, 'cat' | 'character' | null]>([
    ['the seated cat wears it on its head', {}, 'cat'],
    ['fintoro and rivad wear none', { special: () => true }, null],
    [
      'a character with a head-top mount wears it there',
      { readyCharacter: () => fit(['headTop']) },
      'character',
    ],
    ['a character without one wears none', { readyCharacter: () => fit(['face']) }, null],
  ])('%s', (_, over, where) => {
    const { wear, headMount } = rig(over);
    wear.setSantaHat(true, false);
    expect(wear.headwear.hatShown).toBe(where !== null);
    if (where) expect(wear.headwear.hat.parent).toBe(where === 'cat' ? headMount : mount);
  });

  it('a full progress celebrates the hat on the head; a smaller one takes it off again', () => {
    const { wear, mood, cues, reports } = rig();
    wear.setProgress(1);
    expect(worn(wear)).toEqual([true, false]);
    expect(mood.springs.squash.v).toBeLessThan(0);
    expect(mood.springs.ears.v).toBeGreaterThan(0);
    expect(cues.map((c) => (c.kind === 'effect' ? c.effect : c.kind))).toEqual([
      'heart',
      'sparkle',
    ]);
    expect(reports).toContain('unlocked');
    wear.setProgress(0.5);
    expect(wear.headwear.hatWorn).toBe(false);
    expect(wear.knit.record.santaHatUnlocked).toBe(false);
  });
});

describe('knitting on the 3D cat', () => {
  it.each<[string, Partial<KnitWearHost>, boolean]>([
    ['the seated cat knits on demand', {}, true],
    ['fintoro never knits', { skinId: () => 'fintoro' }, false],
    [
      'nor a character busy with its own action',
      { activeCharacter: () => ({ isActionBlockingKnit: () => true }) },
      false,
    ],
    ['nor anyone while an activity or the film has the stage', { staged: () => true }, false],
  ])('%s', (_, over, knits) => {
    const { wear, mood } = rig(over);
    mood.startVignette('groom');
    wear.startDemo();
    expect(wear.knit.active).toBe(knits);
    expect(mood.vignette === null).toBe(knits);
  });

  it.each<[string, (busy: () => boolean) => Partial<KnitWearHost>]>([
    ['privacy', (busy) => ({ privacy: busy })],
    ['treat feeding', (busy) => ({ treatActive: busy })],
    ['fingers on the trackpad', (busy) => ({ padContacts: () => (busy() ? 1 : 0) })],
  ])('a session stops for %s', (_, over) => {
    let busy = false;
    const { wear, mood, run } = rig(over(() => busy));
    wear.startDemo();
    run(1);
    expect([wear.knit.active, mood.knitting]).toEqual([true, true]);
    busy = true;
    run(0.2);
    expect([wear.knit.active, mood.knitting]).toEqual([false, false]);
  });

  it('an abrupt wake startles the knitting cat: a squash and a flick of the ears', () => {
    const { wear, mood, run } = rig();
    wear.startDemo();
    run(2);
    mood.wake('abrupt');
    const ears = mood.springs.ears.v;
    wear.step(1 / 30);
    expect(wear.knit.active).toBe(false);
    expect(mood.springs.ears.v - ears).toBeCloseTo(1.45, 5);
  });

  it('the rested cat about to sleep may knit instead once the hat exists', () => {
    const { wear } = rig();
    wear.setState({ santaHatUnlocked: true, totalSeconds: 5400 });
    // The rig's chance is 0.5, above the chance of knitting: the cat sleeps.
    expect(wear.sleepOrKnit()).toBe(true);
    const lucky = rig({}, 0);
    lucky.wear.setState({ santaHatUnlocked: true, totalSeconds: 5400 });
    expect(lucky.wear.sleepOrKnit()).toBe(false);
    expect(lucky.wear.knit.active).toBe(true);
  });
});

describe('the hand-over film takes the seat', () => {
  it('a knitting session ends and its props are put away at once', () => {
    const { wear, run, reports } = rig();
    wear.startDemo();
    run(1);
    wear.updateProps(1 / 30);
    expect(wear.props.group.visible).toBe(true);
    reports.length = 0;
    wear.putAway();
    expect(wear.knit.active).toBe(false);
    expect(wear.props.group.visible).toBe(false);
    expect(reports).toEqual(['stop']);
  });
});
