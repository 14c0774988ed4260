// Pushes the settings mirror and the current cat's look into the 2D engine.

import type { PetController } from './controller';
import type { CatRecord } from './types';
import type { CatSkinConfig } from '../models/catModel';
import { type TagState, buildTagState, tagLocale } from '../models/nameTag';
import type { AccessoryFrame, FishingArmHook, PartsFrame } from '../engine2d/engine';
import { drawAccessories2D, shouldUseNative2DHeadset } from '../wardrobe/accessories2d';
import { acceptsSlot } from '../models/catModel';
import type { AccessoryStage3D, Stage3DEngine } from '../wardrobe/accessories3d';
import { drawCustomFishingArm, drawCustomParts2D } from '../wardrobe/parts2d';
import { hasAnyCustomParts } from '../wardrobe/partTemplates';
import type { CustomParts3DStage, Parts3DEngine } from '../wardrobe/parts3d';
import { forDrawing } from './wornSet';

/** What both engines take from the settings besides the cat's look. */
export interface EngineModesTarget {
  showKeyBubbles: boolean;
  setTabletActive(on: boolean): void;
  setGamepadActive(on: boolean): void;
  setGameActive(on: boolean): void;
  setTrackpad(on: boolean): void;
  onTrackpad?(points: unknown): void;
  setKeyboardConfig(layout: unknown, orientation: unknown, white: unknown): void;
  setTailKeyConfig(mode: unknown, ids: unknown): void;
  setPrivacyMode(on: boolean): void;
  setEyeGazeMode(mode: unknown): void;
  setFpsCap(cap: unknown): void;
  setPeekEdge(edge: unknown): void;
  setPeekPreview(edge: unknown): void;
}

/** The part of the 2D engine the page configures from its settings. */
export interface Engine2DSettingsTarget extends EngineModesTarget {
  syncPrivacyLabel(): void;
  setCatAppearance(catId: string, cat: CatSkinConfig | null): void;
  setPlazaSprite2D?(record: unknown): void;
  setHeadphones(on: boolean): void;
  setNameTag?(state: TagState): void;
  setDisplaySleeping(on: boolean): void;
  setCrownVisible?(on: boolean): void;
  setSantaHatVisible?(on: boolean): void;
  onAfterRender?: (() => void) | null;
  accessoryFrame?(): AccessoryFrame | null;
  partsFrame?(): PartsFrame | null;
  onDrawCustomFishingArm?: FishingArmHook | null;
  setRenderScale(scale: number): void;
  resize(): void;
}

const LAYOUTS = new Set(['65', '98', '108', 'macbook']);
const TAIL_MODES = new Set(['smart', 'custom', 'edge', 'off']);
const DEFAULT_TAIL_KEYS = ['enter', 'space', 'bs', 'esc'];

/** The cat whose id is the chosen breed, else the list's first; none for an empty list. */
export function currentCat(catBreed: string, cats: readonly CatRecord[]): CatRecord | null {
  return cats.find((c) => c.id === catBreed) ?? cats[0] ?? null;
}

/** The cat the page shows: the 3D engine is made with it and then set to it. */
export function pageCat(page: PetController): CatRecord | null {
  return currentCat(page.settings.catBreed, page.cats);
}

export function keyboardSettings(s: PetController['settings']) {
  return {
    layout: LAYOUTS.has(s.keyboardLayout) ? s.keyboardLayout : '65',
    orientation: s.keyboardOrientation === 'viewer' ? 'viewer' : 'cat',
    tailMode: TAIL_MODES.has(s.tailKeyMode) ? s.tailKeyMode : 'smart',
    tailIds: Array.isArray(s.tailKeyIds) ? s.tailKeyIds : DEFAULT_TAIL_KEYS,
  };
}

/** The keyboard on the desk, as the engines are given it. */
export function keyboardBoard(s: PetController['settings']) {
  const kb = keyboardSettings(s);
  return { layout: kb.layout, orientation: kb.orientation, white: s.whiteKeyboard };
}

/** Input devices, keyboard, privacy, gaze, frame cap and peek: the same for both engines. */
function applyModes(engine: EngineModesTarget, page: PetController): void {
  const s = page.settings;
  const kb = keyboardSettings(s);
  engine.setTabletActive(page.effectiveTablet());
  engine.setGamepadActive(page.effectiveGamepad());
  engine.setGameActive(page.gameActive || page.gpuEco);
  if (s.trackpadEnabled !== true) page.input.forgetTrackpadPoints();
  engine.setTrackpad(s.trackpadEnabled === true);
  engine.onTrackpad?.(page.input.lastTrackpadPoints());
  const board = keyboardBoard(s);
  engine.setKeyboardConfig(board.layout, board.orientation, board.white);
  engine.setTailKeyConfig(kb.tailMode, kb.tailIds);
  engine.setPrivacyMode(page.privacy);
  engine.setEyeGazeMode(s.eyeGazeMode === 'window' ? 'window' : 'screen');
  engine.setFpsCap(s.fpsCap);
  engine.setPeekEdge(page.peekEdge);
  engine.setPeekPreview(page.peekPreview);
}

/** The worn set as this cat shows it: no head-top piece under the crown or the Santa hat. */
function drawnSet(page: PetController, catId: string): Record<string, unknown> {
  const a = page.parts.activities;
  return forDrawing(
    page.worn.current(page.wardrobe),
    acceptsSlot(catId, 'headTop'),
    a.crownWorn() || a.hatWorn(),
  );
}

export function applyTo2DEngine(engine: Engine2DSettingsTarget, page: PetController): void {
  const s = page.settings;
  engine.syncPrivacyLabel();
  const cat = currentCat(s.catBreed, page.cats);
  engine.showKeyBubbles = s.showKeyBubbles !== false;
  engine.setCatAppearance(cat?.id ?? 'black', (cat as CatSkinConfig | null) ?? null);
  const catId = cat?.id ?? 'black';
  const sprite = SPECIAL.has(catId)
    ? null
    : page.sprite.current(catId, page.wardrobe.importedSkins);
  engine.setPlazaSprite2D?.(sprite);
  const worn = SPECIAL.has(catId) ? {} : drawnSet(page, catId);
  // A sprite skin is drawn whole: painted parts belong to the drawn cat only.
  const parts = sprite || SPECIAL.has(catId) ? null : page.sprite.customParts('2d');
  const painted = hasAnyCustomParts(parts);
  // A headset worn as an accessory is the engine's own unless it was moved or replaced.
  const flatHeadset = worn.headset === true && !shouldUseNative2DHeadset(worn, painted);
  engine.setHeadphones(page.effectiveHeadphones() && !flatHeadset);
  engine.setNameTag?.(collarState(page, cat));
  engine.onAfterRender = SPECIAL.has(catId)
    ? null
    : accessoriesAfterRender(engine, worn, catId, painted ? parts : null);
  engine.onDrawCustomFishingArm = painted ? fishingArm(engine, parts) : null;
  applyModes(engine, page);
  engine.setCrownVisible?.(page.parts.activities.crownWorn());
  engine.setSantaHatVisible?.(page.parts.activities.hatWorn());
  engine.setDisplaySleeping(page.displayAsleep);
  if (!page.parts.menu.scaleSliderDragging()) engine.setRenderScale(s.scale);
  engine.resize();
  page.parts.notices.layoutBubbles();
}

/** The part of the 3D engine the page configures from its settings, and dresses through stages. */
export type Engine3DSettingsTarget = Engine3DSettings & Stage3DEngine & Parts3DEngine;

interface Engine3DSettings extends EngineModesTarget {
  setRenderStyle(style: string): void;
  setCatSkin(cat: CatSkinConfig): void;
  isHandoverActive?(): boolean;
  transitionToSkin?(next: CatSkinConfig): void;
  cancelHandover?(): void;
  setPlazaCustomCharacter?(character: unknown, siteBase?: string): void;
  setHeadphones(on: boolean): void;
  setCollar(colour: string): void;
  setNameTag?(state: TagState): void;
  resize(): void;
}

const COLLARS = new Set(['red', 'blue', 'pink', 'green']);
const SPECIAL = new Set(['fintoro', 'rivad']);

/** A neck piece of any kind (built-in, uploaded picture or community) is worn. */
function neckWorn(page: PetController): boolean {
  const set = (page.wardrobe.activeAccessories ?? {}) as Record<string, unknown>;
  const has = (key: string) => !!(set[key] as Record<string, unknown> | null | undefined)?.neck;
  return !!set.neck || has('customSlotMeta') || has('communitySlotMeta');
}

/** The collar and tag the settings ask for; none on the special characters or under a neck accessory. */
export function collarState(page: PetController, cat: CatRecord | null): TagState {
  const s = page.settings;
  const id = cat?.id ?? s.catBreed;
  return buildTagState({
    catId: id,
    catNameTags: s.catNameTags,
    customCatName: cat?.name,
    builtin: (cat as { builtin?: unknown } | null)?.builtin !== false,
    locale: tagLocale(s.language),
    collarColor: SPECIAL.has(id) || neckWorn(page) ? 'none' : s.collarColor,
  });
}

export function applyTo3DEngine(engine: Engine3DSettingsTarget, page: PetController): void {
  const s = page.settings;
  const cat = pageCat(page);
  const catId = cat?.id ?? s.catBreed;
  const plaza = SPECIAL.has(catId) ? null : page.plaza.current(catId, page.wardrobe.importedSkins);
  // A plaza character stands in for the cat: it wears no collar, tag or headset.
  const special = SPECIAL.has(catId) || !!plaza;
  engine.showKeyBubbles = s.showKeyBubbles !== false;
  engine.setRenderStyle('3d');
  // Between two built-in cats the engine may play the hand-over film instead of a swap, unless
  // the user switched the film off: the native side then refuses its stage, and a refused stage
  // would still play it in the cat's own window.
  const handover = s.oskelHandover !== false;
  if (!handover) engine.cancelHandover?.();
  if (cat && handover && engine.transitionToSkin) engine.transitionToSkin(cat as CatSkinConfig);
  else if (cat && !engine.isHandoverActive?.()) engine.setCatSkin(cat as CatSkinConfig);
  engine.setPlazaCustomCharacter?.(plaza, page.wardrobe.plazaBaseUrl);
  engine.setHeadphones(special ? false : page.effectiveHeadphones());
  // A character wears hats and face pieces on its own mounts, when it has any.
  const worn = catId === 'fintoro' ? {} : drawnSet(page, catId);
  if ('cat' in engine && 'scene' in engine && stageModules) {
    const stage = stage3d(engine);
    stage.apply(
      special ? { ...worn, headset: false } : worn,
      (slot) => acceptsSlot(catId, slot),
      page.wardrobe.plazaBaseUrl,
    );
    // The stage's headset stands in for the setting only when the set wears one.
    if (worn.headset !== true) engine.setHeadphones(special ? false : page.effectiveHeadphones());
    page.sprite.current(catId, page.wardrobe.importedSkins);
    void parts3d(engine).apply(
      special ? null : page.sprite.customParts('3d'),
      catId,
      special ? null : cat,
    );
  }
  const collar = COLLARS.has(s.collarColor) && !neckWorn(page) ? s.collarColor : 'none';
  engine.setCollar(special ? 'none' : collar);
  const tag = collarState(page, cat);
  engine.setNameTag?.(plaza ? { ...tag, enabled: false } : tag);
  applyModes(engine, page);
  engine.resize();
  page.parts.notices.layoutBubbles();
}

/** The after-render step that draws the worn set over the 2D cat, on the page's own clock. */
function accessoriesAfterRender(
  engine: Engine2DSettingsTarget,
  worn: Record<string, unknown>,
  catId: string,
  parts: Record<string, unknown> | null,
): () => void {
  let time = 0;
  let last = -1;
  return () => {
    const frame = parts ? engine.partsFrame?.() : engine.accessoryFrame?.();
    if (!frame) return;
    const now = performance.now() / 1000;
    if (last >= 0) time = (time + Math.min(0.05, Math.max(0, now - last))) % 628;
    last = now;
    if (parts) drawCustomParts2D(frame as PartsFrame, parts);
    drawAccessories2D(frame, worn, time, !!parts, false, (slot) => acceptsSlot(catId, slot));
  };
}

/** The fishing scene's arm drawn from the skin's painted arm, when it has one for that side. */
function fishingArm(engine: Engine2DSettingsTarget, parts: unknown): FishingArmHook {
  return (ctx, side, sx, sy, hx, hy, squash) => {
    const look = engine.partsFrame?.()?.rig.look;
    if (!look) return false;
    const line = { outline: look.outline ?? null, kind: look.kind };
    return drawCustomFishingArm(ctx, parts, line, side, { x: sx, y: sy }, { x: hx, y: hy }, squash);
  };
}

// The 3D stages pull in three.js: loaded with the 3D engine, so a page showing the 2D cat never
// parses it.
let stageModules: {
  AccessoryStage3D: typeof AccessoryStage3D;
  CustomParts3DStage: typeof CustomParts3DStage;
} | null = null;

/** Loads the 3D engine's stage modules; `applyTo3DEngine` needs them before it dresses a 3D cat. */
export async function load3DStages(): Promise<void> {
  const [a, p] = await Promise.all([
    import('../wardrobe/accessories3d'),
    import('../wardrobe/parts3d'),
  ]);
  stageModules = { AccessoryStage3D: a.AccessoryStage3D, CustomParts3DStage: p.CustomParts3DStage };
}

const paintedStages = new WeakMap<object, CustomParts3DStage>();
const stages = new WeakMap<object, AccessoryStage3D>();

/** The stage of a 3D engine kept in `map`, made with the engine's first look. */
function stageOf<E extends object, S>(map: WeakMap<object, S>, engine: E, make: (e: E) => S): S {
  let stage = map.get(engine);
  if (stage === undefined) {
    stage = make(engine);
    map.set(engine, stage);
  }
  return stage;
}
const stage3d = (e: Stage3DEngine) =>
  stageOf(stages, e, (x) => new stageModules!.AccessoryStage3D(x));
const parts3d = (e: Parts3DEngine) =>
  stageOf(paintedStages, e, (x) => new stageModules!.CustomParts3DStage(x));
