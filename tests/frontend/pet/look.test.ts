import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import {
  applyTo2DEngine,
  applyTo3DEngine,
  type Engine3DSettingsTarget,
  currentCat,
  keyboardSettings,
  load3DStages,
  type Engine2DSettingsTarget,
} from '../../../frontend/src/pet/look';
import { baseSettings, makePage, settle, type Page } from './harness';
import * as THREE from 'three';
import type { AppSettings, CatRecord } from '../../../frontend/src/pet/types';

beforeEach(() => {
  vi.useFakeTimers();
  window.localStorage.clear();
});
afterEach(() => vi.useRealTimers());

const METHODS = [
  'syncPrivacyLabel',
  'setCatAppearance',
  'setPlazaSprite2D',
  'setHeadphones',
  'setTabletActive',
  'setGamepadActive',
  'setGameActive',
  'setTrackpad',
  'onTrackpad',
  'setKeyboardConfig',
  'setTailKeyConfig',
  'setPrivacyMode',
  'setEyeGazeMode',
  'setFpsCap',
  'setPeekEdge',
  'setPeekPreview',
  'setDisplaySleeping',
  'setRenderScale',
  'resize',
] as const;
type Fake2D = { showKeyBubbles: boolean } & Record<(typeof METHODS)[number], Mock>;
function fake2D(): Fake2D {
  return Object.assign(Object.fromEntries(METHODS.map((m) => [m, vi.fn()])), {
    showKeyBubbles: true,
  }) as unknown as Fake2D;
}

/** A started page whose engine host feeds a fake 2D engine, as the real page does. */
async function pageWith2D(
  cats: unknown,
  settings: Record<string, unknown>,
  answers: Record<string, unknown> = {},
): Promise<{ page: Page; engine: Fake2D }> {
  const page = makePage();
  const engine = fake2D();
  page.parts.engines.refresh = () =>
    applyTo2DEngine(engine as unknown as Engine2DSettingsTarget, page.controller);
  for (const [k, v] of Object.entries(answers)) page.bridge.answers.set(k, v);
  page.bridge.answers.set('get_cats', cats);
  page.bridge.answers.set('get_settings', { ...baseSettings(), ...settings });
  await page.controller.start();
  await settle();
  return { page, engine };
}

const tabby: CatRecord = { id: 'tabby-1', name: 'Tabby', builtin: false, furColor: '#c58a3a' };
const black: CatRecord = { id: 'black', name: 'Black', builtin: true, furColor: '#141314' };

describe('the current cat', () => {
  it.each([
    ['the chosen breed', 'tabby-1', [black, tabby], 'tabby-1'],
    ['the first cat when the breed is unknown', 'gone', [tabby, black], 'tabby-1'],
    ['none for an empty list', 'black', [], null],
  ])('%s', (_name, breed, cats, want) => {
    expect(currentCat(breed, cats)?.id ?? null).toBe(want);
  });
});

describe('keyboard settings', () => {
  it.each([
    [
      'known values pass',
      {
        keyboardLayout: '108',
        keyboardOrientation: 'viewer',
        tailKeyMode: 'edge',
        tailKeyIds: ['esc'],
      },
      { layout: '108', orientation: 'viewer', tailMode: 'edge', tailIds: ['esc'] },
    ],
    [
      'unknown values fall back',
      {
        keyboardLayout: '60',
        keyboardOrientation: 'left',
        tailKeyMode: 'all',
        tailKeyIds: 'enter',
      },
      {
        layout: '65',
        orientation: 'cat',
        tailMode: 'smart',
        tailIds: ['enter', 'space', 'bs', 'esc'],
      },
    ],
  ])('%s', (_name, patch, want) => {
    expect(keyboardSettings({ ...baseSettings(), ...patch } as AppSettings)).toEqual(want);
  });
});

describe('the 2D engine follows the page', () => {
  it('gets the chosen cat record from the native list at start-up', async () => {
    const { engine } = await pageWith2D([black, tabby], { catBreed: 'tabby-1' });
    expect(engine.setCatAppearance).toHaveBeenLastCalledWith('tabby-1', tabby);
  });

  it('draws the page built-in black cat until a list arrives, and when the breed is not in it', async () => {
    const { page, engine } = await pageWith2D(null, { catBreed: 'black' });
    const [id, record] = engine.setCatAppearance.mock.calls.at(-1)!;
    expect(id).toBe('black');
    expect(record).toMatchObject({ id: 'black', furColor: expect.any(String) });
    page.bridge.emit('nilo-cats', [tabby]);
    expect(engine.setCatAppearance).toHaveBeenLastCalledWith('tabby-1', tabby);
  });

  it('re-applies the look when the cat list or the settings change', async () => {
    const { page, engine } = await pageWith2D([black, tabby], { catBreed: 'black' });
    const recoloured = { ...tabby, furColor: '#ffffff' };
    page.bridge.emit('nilo-cats', [black, recoloured]);
    page.bridge.emit('nilo-settings', {
      ...baseSettings(),
      catBreed: 'tabby-1',
      keyboardLayout: '98',
      scale: 0.8,
      fpsCap: 30,
    });
    expect(engine.setCatAppearance).toHaveBeenLastCalledWith('tabby-1', recoloured);
    expect(engine.setKeyboardConfig).toHaveBeenLastCalledWith('98', 'cat', false);
    expect(engine.setRenderScale).toHaveBeenLastCalledWith(0.8);
    expect(engine.setFpsCap).toHaveBeenLastCalledWith(30);
  });

  it('carries the page flags and hides key bubbles when the setting is off', async () => {
    const { page, engine } = await pageWith2D([black], {
      showKeyBubbles: false,
      headphoneMode: 'on',
      eyeGazeMode: 'window',
    });
    page.bridge.emit('nilo-privacy', true);
    page.bridge.emit('nilo-peek-edge', 'left');
    page.bridge.emit('nilo-settings', {
      ...baseSettings(),
      showKeyBubbles: false,
      headphoneMode: 'on',
      eyeGazeMode: 'window',
    });
    expect(engine.showKeyBubbles).toBe(false);
    expect(engine.setHeadphones).toHaveBeenLastCalledWith(true);
    expect(engine.setPrivacyMode).toHaveBeenLastCalledWith(true);
    expect(engine.setPeekEdge).toHaveBeenLastCalledWith('left');
    expect(engine.setEyeGazeMode).toHaveBeenLastCalledWith('window');
  });

  it('keeps the scale while the scale slider is dragged', async () => {
    const { page, engine } = await pageWith2D([black], { scale: 1 });
    page.parts.menu.scaleSliderDragging = () => true;
    engine.setRenderScale.mockClear();
    page.bridge.emit('nilo-settings', { ...baseSettings(), scale: 0.5 });
    expect(engine.setRenderScale).not.toHaveBeenCalled();
  });

  it('forgets the trackpad points when the trackpad is turned off', async () => {
    const { page, engine } = await pageWith2D([black], { trackpadEnabled: true });
    page.controller.input.dispatchInput({ kind: 'trackpad', points: [{ x: 1, y: 2 }] });
    page.bridge.emit('nilo-settings', { ...baseSettings(), trackpadEnabled: true });
    expect(engine.onTrackpad).toHaveBeenLastCalledWith([{ x: 1, y: 2 }]);
    page.bridge.emit('nilo-settings', { ...baseSettings(), trackpadEnabled: false });
    expect(engine.setTrackpad).toHaveBeenLastCalledWith(false);
    expect(engine.onTrackpad).toHaveBeenLastCalledWith(null);
  });

  it("hands an imported sprite skin's record to the engine once its side file is read", async () => {
    const layers = { base: { dataUrl: 'data:image/webp;base64,AAAA' } };
    const sprite = {
      layers,
      peripheralTheme: { keyboard: 'foundation_rgb', mouse: 'milktea_rgb' },
    };
    const skin: CatRecord = { id: 'sk-1', name: 'Skin', builtin: false };
    const assets = vi.fn((a: Record<string, unknown> | undefined) =>
      a?.id === 'sk-1' ? { sprite2d: sprite } : { sprite2d: { layers: {} } },
    );
    const { page, engine } = await pageWith2D(
      [black, skin, tabby],
      { catBreed: 'sk-1' },
      {
        get_wardrobe_state: {
          importedSkins: [
            { id: 'sk-1', hasSprite2D: true },
            { id: 'tabby-1', characterKind: 'sprite_2d' },
          ],
        },
        get_wardrobe_skin_assets: assets,
      },
    );
    expect(engine.setPlazaSprite2D).toHaveBeenLastCalledWith(sprite);
    // Another look asks for nothing again.
    page.bridge.emit('nilo-settings', { ...baseSettings(), catBreed: 'sk-1', scale: 0.9 });
    expect(assets).toHaveBeenCalledTimes(1);
    // A skin whose record has no layers, and a cat that is no skin, have none.
    page.bridge.emit('nilo-settings', { ...baseSettings(), catBreed: 'tabby-1' });
    await settle();
    expect(engine.setPlazaSprite2D).toHaveBeenLastCalledWith(null);
    page.bridge.emit('nilo-settings', { ...baseSettings(), catBreed: 'black' });
    await settle();
    expect(engine.setPlazaSprite2D).toHaveBeenLastCalledWith(null);
    expect(assets).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['a skin with painted 2D parts', { hasCustomParts2D: true }, true],
    ['a skin without them', {}, false],
  ])('%s: the after-render step lays the parts under the worn set', async (_n, flags, painted) => {
    const skin: CatRecord = { id: 'pp-1', name: 'Painted', builtin: false };
    const parts = { head: { croppedDataUrl: 'data:image/png;base64,AA' } };
    const { engine } = await pageWith2D(
      [black, skin],
      { catBreed: 'pp-1', headphoneMode: 'on' },
      {
        get_wardrobe_state: {
          importedSkins: [{ id: 'pp-1', ...flags }],
          activeAccessories: { headset: true },
        },
        get_wardrobe_skin_assets: { customParts2D: parts },
      },
    );
    const target = engine as unknown as Engine2DSettingsTarget;
    target.partsFrame = vi.fn(() => null);
    target.accessoryFrame = vi.fn(() => null);
    target.onAfterRender?.();
    expect(target.partsFrame).toHaveBeenCalledTimes(painted ? 1 : 0);
    expect(target.accessoryFrame).toHaveBeenCalledTimes(painted ? 0 : 1);
    // Over painted parts the worn headset is the flat one, not the engine's.
    expect(engine.setHeadphones).toHaveBeenLastCalledWith(!painted);
  });
});

const METHODS_3D = [
  ...METHODS.filter(
    (m) => !['syncPrivacyLabel', 'setCatAppearance', 'setPlazaSprite2D'].includes(m),
  ),
  'setRenderStyle',
  'setCatSkin',
  'setPlazaCustomCharacter',
  'setCollar',
  'setNameTag',
];
function fake3D(extra: string[] = []): Record<string, Mock> {
  return Object.assign(Object.fromEntries([...METHODS_3D, ...extra].map((m) => [m, vi.fn()])), {
    showKeyBubbles: true,
  }) as unknown as Record<string, Mock>;
}

describe('the 3D collar', () => {
  it.each([
    ['no neck piece', {}, 'red'],
    ['a built-in neck piece', { neck: 'red-bowtie' }, 'none'],
    ['an uploaded neck picture', { customSlotMeta: { neck: { id: 'x' } } }, 'none'],
    ['a community neck piece', { communitySlotMeta: { neck: { id: 'community:b' } } }, 'none'],
  ])('%s', async (_n, set, want) => {
    const page = makePage();
    const engine = fake3D();
    page.parts.engines.refresh = () =>
      applyTo3DEngine(engine as unknown as Engine3DSettingsTarget, page.controller);
    page.bridge.answers.set('get_cats', [black]);
    page.bridge.answers.set('get_settings', { ...baseSettings(), collarColor: 'red' });
    page.bridge.answers.set('get_wardrobe_state', { activeAccessories: set, importedSkins: [] });
    await page.controller.start();
    await settle();
    expect(engine.setCollar).toHaveBeenLastCalledWith(want);
  });
});

describe('the 3D cat change with the hand-over film on or off', () => {
  const ragdoll: CatRecord = { id: 'ragdoll', name: 'Ragdoll', builtin: true, furColor: '#eee' };
  it.each([
    ['on: the engine may play the film', true, 'transitionToSkin', 'setCatSkin', false],
    [
      'off: the cat changes at once and a running film ends',
      false,
      'setCatSkin',
      'transitionToSkin',
      true,
    ],
  ])('%s', async (_n, on, changedBy, notBy, cancels) => {
    const page = makePage();
    const engine = fake3D(['transitionToSkin', 'cancelHandover', 'isHandoverActive']);
    page.parts.engines.refresh = () =>
      applyTo3DEngine(engine as unknown as Engine3DSettingsTarget, page.controller);
    page.bridge.answers.set('get_cats', [black, ragdoll]);
    page.bridge.answers.set('get_settings', { ...baseSettings(), oskelHandover: on });
    await page.controller.start();
    await settle();
    for (const m of ['setCatSkin', 'transitionToSkin', 'cancelHandover']) engine[m]!.mockClear();
    page.bridge.emit('nilo-settings', {
      ...baseSettings(),
      oskelHandover: on,
      catBreed: 'ragdoll',
    });
    await settle();
    expect(engine[changedBy]).toHaveBeenLastCalledWith(ragdoll);
    expect(engine[notBy]).not.toHaveBeenCalled();
    expect(engine.cancelHandover!.mock.calls.length > 0).toBe(cancels);
  });
});

describe('the 3D engine gets the plaza character of an imported skin', () => {
  const figure = { primitives: [{ shape: 'sphere', pos: [0, 0.5, 0] }], accentColor: '#fff' };
  const model = { assetId: 'm1', url: 'https://example.test/m1.glb', scale: 1.2 };
  const SKINS = [
    { id: 'fig', hasProcedural3D: true },
    { id: 'glb', characterKind: 'glb_3d' },
    { id: 'both', hasProcedural3D: true, hasGlb3D: true },
    { id: 'none' },
  ];
  const SIDE: Record<string, unknown> = {
    fig: { procedural3d: figure },
    glb: { glb3d: model },
    both: { procedural3d: { primitives: [] }, glb3d: model },
    none: { procedural3d: figure },
  };
  it.each([
    ['fig', { kind: 'procedural_3d', id: 'fig', procedural3d: figure }],
    ['glb', { kind: 'glb_3d', id: 'glb', glb3d: model }],
    // An empty figure gives way to the model the skin also has.
    ['both', { kind: 'glb_3d', id: 'both', glb3d: model }],
    // A skin that claims no character, and the special characters, get none.
    ['none', null],
    ['rivad', null],
  ])('%s', async (id, want) => {
    const page = makePage();
    const calls: Record<string, unknown[][]> = {};
    const engine = new Proxy({} as Record<string, unknown>, {
      get: (t, k: string) =>
        k in t ? t[k] : (...args: unknown[]) => void (calls[k] ??= []).push(args),
    });
    page.parts.engines.engine3d = () => engine as never;
    page.parts.engines.refresh = () =>
      applyTo3DEngine(engine as unknown as Engine3DSettingsTarget, page.controller);
    page.bridge.answers.set('get_wardrobe_state', { importedSkins: SKINS });
    page.bridge.answers.set('get_wardrobe_skin_assets', (a: { id: string }) => SIDE[a.id]);
    page.bridge.answers.set('get_cats', [black, { id, name: id, builtin: false }]);
    page.bridge.answers.set('get_settings', {
      ...baseSettings(),
      catBreed: id,
      collarColor: 'red',
    });
    await page.controller.start();
    await settle();
    const last = <T>(k: string) => calls[k]?.at(-1)?.[0] as T;
    expect(last('setPlazaCustomCharacter')).toEqual(want);
    // A character in the cat's place wears no collar or tag.
    if (want) {
      expect(last('setCollar')).toBe('none');
      expect(last<{ enabled: boolean }>('setNameTag').enabled).toBe(false);
    }
  });
});

describe('a head-top piece chosen in the wardrobe', () => {
  const state = (activeAccessories: Record<string, unknown>) => ({
    activeAccessories,
    importedSkins: [],
  });
  it.each([
    ['a first head-top piece', {}, { headTop: 'witch-hat' }, 1],
    ['another head-top piece', { headTop: 'witch-hat' }, { headTop: 'halo' }, 1],
    ['an uploaded one', {}, { customSlotMeta: { headTop: { id: 'u', imageHash: 'h' } } }, 1],
    ['the same piece with new glasses', { headTop: 'halo' }, { headTop: 'halo', face: 'x' }, 0],
    ['the head-top piece taken off', { headTop: 'halo' }, {}, 0],
  ])('%s: the crown and the hat make room %i times', async (_n, before, after, times) => {
    const page = makePage();
    const chosen = vi.fn();
    page.parts.activities.headTopChosen = chosen;
    page.bridge.answers.set('get_wardrobe_state', state(before));
    await page.controller.start();
    await settle();
    page.bridge.emit('nilo-wardrobe', state(after));
    expect(chosen).toHaveBeenCalledTimes(times);
    expect(page.controller.wardrobe.activeAccessories).toEqual(after);
  });
});

describe('the head top of the 3D cat under the crown or the Santa hat', () => {
  /** The meshes the page's accessory stage puts on a 3D head wearing this set. */
  async function headMeshes(set: object, crown: boolean, hat: boolean): Promise<number> {
    // The page loads the 3D stages with the 3D engine.
    await load3DStages();
    const page = makePage();
    const head = new THREE.Group();
    const engine = Object.assign(fake3D(['wakeRendering']), {
      scene: new THREE.Scene(),
      cat: { headMount: head, onFace: () => new THREE.Vector3(0, 0, 0.49) },
      accessories: { collarMount: new THREE.Group(), headset: new THREE.Group() },
    });
    page.parts.activities.crownWorn = () => crown;
    page.parts.activities.hatWorn = () => hat;
    page.parts.engines.refresh = () =>
      applyTo3DEngine(engine as unknown as Engine3DSettingsTarget, page.controller);
    page.bridge.answers.set('get_cats', [black]);
    page.bridge.answers.set('get_wardrobe_state', { activeAccessories: set, importedSkins: [] });
    await page.controller.start();
    await settle();
    let n = 0;
    head.traverse((o) => void (o instanceof THREE.Mesh && n++));
    return n;
  }
  it.each([
    ['nothing on the head', true, false, false],
    ['the crown', false, true, false],
    ['the Santa hat', false, false, true],
  ])('with %s the witch hat is drawn: %s', async (_n, drawn, crown, hat) => {
    const glasses = await headMeshes({ face: 'round-glasses' }, crown, hat);
    const both = await headMeshes({ headTop: 'witch-hat', face: 'round-glasses' }, crown, hat);
    // The glasses stay on in every case; the witch hat adds meshes of its own.
    expect(glasses).toBeGreaterThan(0);
    if (drawn) expect(both).toBeGreaterThan(glasses);
    else expect(both).toBe(glasses);
  });
});
