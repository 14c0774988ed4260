// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { Behaviour } from '../../../frontend/src/engine3d/behaviour';
import type { InteractionSync } from '../../../frontend/src/models/catEngine';
import type { PetSpot } from '../../../frontend/src/engine3d/picker3d';
import { Petting3D, type PettingHost } from '../../../frontend/src/engine3d/petting3d';

/**
 * Petting on a fake engine: `spot` is what the picker finds under the page's pointer, `tail` how
 * far the tail is; `over` changes what the engine reports.
 */
function rig(over: Partial<PettingHost> = {}, spot: PetSpot | null = { zone: 'head', petX: 0.3 }) {
  const mood = new Behaviour({ embedded: false, random: () => 0, hour: () => 12 });
  const synced: InteractionSync[] = [];
  const clock = { t: 1 };
  const look: [number, number][] = [];
  const host: PettingHost = {
    mood,
    picker: { tailDistance: () => ({ d: 200, tip: false }), petSpotAt: () => spot },
    cat: { tailHidden: false },
    canvas: { width: 400 },
    head: { lookAtWindow: (x, y) => (look.push([x, y]), false) },
    time: () => clock.t,
    mouseHeld: () => false,
    privacy: () => false,
    staged: () => false,
    treatActive: () => false,
    skinId: () => 'black',
    pointerMoved: () => {},
    sync: (e) => synced.push(e),
    touch: () => {},
    ...over,
  };
  const petting = new Petting3D(host);
  /** The page's pointer rubbing back and forth; the last answer. */
  const rubPage = (mayPet = true) => {
    let answer = false;
    for (const x of [100, 130, 160, 130, 100, 130]) {
      clock.t += 0.05;
      answer = petting.pagePointer(x, 200, true, mayPet);
    }
    return answer;
  };
  /** The desktop cursor rubbing over the cat's head (or, with `y` low, under its jaw). */
  const rubWindow = (y = 0.3, overCat = true) => {
    for (const x of [0.4, 0.45, 0.5, 0.45, 0.4, 0.45]) {
      clock.t += 0.05;
      petting.windowCursor(x, y, overCat);
    }
  };
  return { petting, mood, synced, look, rubPage, rubWindow };
}

describe('petting the 3D cat with the page pointer', () => {
  it.each<[string, PetSpot, 'petted' | 'scratched']>([
    ['a rub over the head pets it on its side', { zone: 'head', petX: 0.3 }, 'petted'],
    ['a rub under the jaw scratches the chin', { zone: 'chin' }, 'scratched'],
  ])('%s', (_, spot, felt) => {
    const { mood, synced, rubPage } = rig({}, spot);
    expect(rubPage()).toBe(true);
    expect([mood.petted, mood.scratched]).toEqual([felt === 'petted', felt === 'scratched']);
    expect(synced[0]).toEqual({ kind: 'pet', ...spot });
  });

  it.each<[string, Partial<PettingHost>, boolean]>([
    ['rivad takes no pets', { skinId: () => 'rivad' }, true],
    ['nor a cat eating a treat', { treatActive: () => true }, true],
    ['nor one under a held mouse button', { mouseHeld: () => true }, true],
    ['nor in privacy', { privacy: () => true }, true],
    ['nor on a canvas with no size', { canvas: { width: 2 } }, true],
    ['nor where the page says no', {}, false],
  ])('%s', (_, over, mayPet) => {
    const { mood, synced, rubPage } = rig(over);
    expect(rubPage(mayPet)).toBe(false);
    expect([mood.petted, synced.length]).toEqual([false, 0]);
  });

  it('over the tail, the pointer is taken but does not pet; a hidden tail lets it through', () => {
    const near = { tailDistance: () => ({ d: 20, tip: false }), petSpotAt: () => null };
    const shown = rig({ picker: near }, null);
    expect(shown.rubPage()).toBe(true);
    expect(shown.synced).toEqual([]);
    const hidden = rig({ picker: near, cat: { tailHidden: true } }, null);
    expect(hidden.rubPage()).toBe(false);
  });

  it('a pointer leaving the canvas starts the stroke over', () => {
    const { petting, synced } = rig();
    petting.pagePointer(100, 200, true, true);
    petting.pagePointer(160, 200, true, true);
    expect(petting.pagePointer(0, 0, false, true)).toBe(false);
    petting.pagePointer(100, 200, true, true);
    expect(synced).toEqual([]);
  });
});

describe('petting the 3D cat with the desktop cursor', () => {
  it.each<[string, number, 'head' | 'chin']>([
    ['a rub over the head pets it', 0.3, 'head'],
    ['a rub low over the face scratches the chin', 0.5, 'chin'],
  ])('%s', (_, y, zone) => {
    const { synced, rubWindow } = rig();
    rubWindow(y);
    expect(synced[0]?.zone).toBe(zone);
  });

  it.each<[string, Partial<PettingHost>, boolean]>([
    ['not past the cat', {}, false],
    ['not under a held mouse button', { mouseHeld: () => true }, true],
    ['not in privacy', { privacy: () => true }, true],
    ["not while an activity's scene runs", { staged: () => true }, true],
  ])('%s', (_, over, overCat) => {
    const { synced, rubWindow } = rig(over);
    rubWindow(0.3, overCat);
    expect(synced).toEqual([]);
  });

  it('the eyes are offered every move but a jitter', () => {
    const { petting, look } = rig();
    petting.windowCursor(0.5, 0.5, false);
    petting.windowCursor(0.5005, 0.5, false);
    petting.windowCursor(0.6, 0.5, false);
    expect(look).toEqual([
      [0.5, 0.5],
      [0.6, 0.5],
    ]);
  });
});
