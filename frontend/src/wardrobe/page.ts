// The wardrobe window's controller: keeps copies of the settings, the cat list and the wardrobe
// state, redraws the whole page from them after every change, and talks to the native side only
// through its commands and events. Texts from packages (names, authors, codes) enter the page as
// text, never as markup.

import {
  FALLBACK_CATS,
  acceptsSlot,
  deepCopy,
  defaultActiveAccessories,
  type CatSkinConfig,
} from '../models/catModel';
import { sanitizeTagName, tagEntry, tagLocale, tagMaterial } from '../models/nameTag';
import { EVENTS } from '../shell/events';
import { getAccessoryMeta } from './catalog';
import { actionButton } from './dom';
import {
  DEFAULT_PLAZA_BASE_URL,
  normalizePlazaBaseUrl,
  openPlazaEditor,
  resolveAccessoryCode,
  resolveSkinCode,
} from './codec';
import {
  accessoryIconSvg,
  collarIconSvg,
  headsetIconSvg,
  rivadIconSvg,
  svgDataUrl,
  tagMaterialIconSvg,
} from './icons';
import {
  SLOT_EMOJI,
  SLOT_LABELS,
  accessoryMode,
  accessoryThumbKey,
  allSkins,
  anyWorn,
  catThumbKey,
  customThumbKey,
  isCommunity,
  isCustom,
  isWorn,
  presetCats,
  showTransform,
  skinPackageOf,
  skinShowsIn,
  slotTransform,
  toggledSet,
  unequippedSet,
  wornName,
  wornSlots,
  type AccessorySet,
  type ImportedAccessory,
  type ImportedSkin,
  type Json,
  type Mode,
  type WardrobeState,
  defaultWardrobe,
} from './model';

export { defaultWardrobe };

export interface WardrobeBridge {
  /** False outside the app: changes then stay in the page's copies. */
  readonly native: boolean;
  invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  listen(event: string, handler: (payload: unknown) => void): void;
  openUrl(url: string): void;
}

/** Renders thumbnails the native side does not have yet; none until the renderer is loaded. */
export interface ThumbRenderer {
  render(key: string, job: ThumbJob): Promise<string | null>;
  invalidate(key: string): void;
}
export type ThumbJob =
  | {
      kind: 'cat';
      mode: Mode;
      skin: CatSkinConfig;
      loadout: AccessorySet;
      assets: Json | null;
      /** The imported skin's record, whose flags say what its side file holds. */
      record?: Json;
    }
  | { kind: 'acc3d'; slot: string; id: string; colour: unknown; accent: unknown; spec: Json | null }
  | { kind: 'image'; dataUrl: string };

type Settings = Record<string, unknown> & {
  catBreed: string;
  renderMode: string;
  collarColor: string;
  headphoneMode: string;
  oskelHandover: boolean;
  catNameTags: Record<string, { hidden?: boolean; name?: string; material?: string }>;
};

type StatusKind = 'info' | 'ok' | 'err';

function el<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  cls = '',
  textContent = '',
): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (textContent) e.textContent = textContent;
  return e;
}

const isObj = (v: unknown): v is Json => !!v && typeof v === 'object' && !Array.isArray(v);
const dimLabel = (m: Mode) => (m === '2d' ? '2D' : '3D');

export class WardrobePage {
  settings: Settings = {
    catBreed: 'black',
    oskelHandover: true,
    renderMode: '3d',
    collarColor: 'none',
    catNameTags: {},
    headphoneMode: 'off',
  };
  cats: CatSkinConfig[] = deepCopy(FALLBACK_CATS) as CatSkinConfig[];
  wardrobe: WardrobeState = defaultWardrobe();
  tab: 'presets' | 'accessories' = 'presets';
  v: Mode = '3d';
  readonly thumbs = new Map<string, string>();
  private readonly asked = new Set<string>();
  private readonly rendering = new Set<string>();
  private adjustSlot: string | null = null;
  private adjustOpen = false;
  private dragging = false;
  private syncTimer: ReturnType<typeof setTimeout> | undefined;
  private composing = false;
  private tagTimer: ReturnType<typeof setTimeout> | undefined;
  private tagFilledFor: string | null = null;
  renderer: ThumbRenderer | null = null;

  constructor(
    private readonly bridge: WardrobeBridge,
    private readonly doc: Document = document,
  ) {}

  private $<T extends HTMLElement = HTMLElement>(id: string): T {
    const e = this.doc.getElementById(id);
    if (!e) throw new Error(`missing element #${id}`);
    return e as T;
  }

  // ---------- start ----------

  async start(): Promise<void> {
    this.wire();
    await this.load();
    this.setTab(this.tab);
    if (this.bridge.native) {
      this.bridge.listen(EVENTS.settings, (p) => {
        if (isObj(p)) {
          this.settings = p as Settings;
          this.v = this.settings.renderMode === '2d' ? '2d' : '3d';
        }
        this.redraw();
      });
      this.bridge.listen(EVENTS.cats, (p) => {
        if (Array.isArray(p)) this.cats = p as CatSkinConfig[];
        this.redraw();
      });
      this.bridge.listen(EVENTS.wardrobe, (p) => {
        if (isObj(p)) this.takeWardrobe(p as unknown as WardrobeState);
        this.redraw();
      });
      this.bridge.listen(EVENTS.wardrobeOpened, () => void this.load());
    }
  }

  async load(): Promise<void> {
    if (this.bridge.native) {
      try {
        const [s, c, w] = await Promise.all([
          this.bridge.invoke<Settings>('get_settings'),
          this.bridge.invoke<CatSkinConfig[]>('get_cats'),
          this.bridge.invoke<WardrobeState>('get_wardrobe_state'),
        ]);
        if (isObj(s)) this.settings = s;
        if (Array.isArray(c) && c.length) this.cats = c;
        if (isObj(w)) this.wardrobe = w;
      } catch (e) {
        console.error('Wardrobe bootstrap error:', e);
      }
    }
    this.v = this.settings.renderMode === '2d' ? '2d' : '3d';
    this.redraw();
  }

  /** Takes a new wardrobe copy; skins whose worn set changed lose their thumbnails. */
  private takeWardrobe(next: WardrobeState): void {
    const before = new Map(
      this.wardrobe.importedSkins.map((s) => [s.id, JSON.stringify(s.accessories ?? null)]),
    );
    for (const s of next.importedSkins ?? []) {
      const old = before.get(s.id);
      if (old !== undefined && old !== JSON.stringify(s.accessories ?? null)) {
        this.dropThumb(catThumbKey('2d', s.id), false);
        this.dropThumb(catThumbKey('3d', s.id), false);
      }
    }
    this.wardrobe = next;
  }

  private dropThumb(key: string, onDisk: boolean): void {
    this.thumbs.delete(key);
    this.asked.delete(key);
    this.renderer?.invalidate(key);
    if (onDisk && this.bridge.native)
      void this.bridge.invoke('delete_wardrobe_thumb_prefix', { prefix: key }).catch(() => {});
  }

  // ---------- lookups ----------

  currentCat(): CatSkinConfig | null {
    return this.cats.find((c) => c.id === this.settings.catBreed) ?? null;
  }
  private catId(): string {
    return this.settings.catBreed || 'black';
  }
  private currentSkin(): ImportedSkin | null {
    return this.wardrobe.importedSkins.find((s) => s.id === this.catId()) ?? null;
  }
  private active(): AccessorySet {
    return isObj(this.wardrobe.activeAccessories)
      ? this.wardrobe.activeAccessories
      : defaultActiveAccessories();
  }
  private base(): string {
    return normalizePlazaBaseUrl(this.wardrobe.plazaBaseUrl);
  }
  presets(): CatSkinConfig[] {
    return presetCats(this.cats, this.v);
  }
  skins(): ImportedSkin[] {
    return allSkins(this.wardrobe, this.cats).filter((s) => skinShowsIn(s, this.v));
  }
  accessories(): ImportedAccessory[] {
    return this.wardrobe.importedAccessories.filter(
      (a) => accessoryMode(a, this.wardrobe) === this.v,
    );
  }

  // ---------- controls ----------

  private wire(): void {
    const d = this.doc;
    this.$('btn-close-wardrobe').addEventListener('click', () => this.close());
    d.addEventListener('keydown', (e) => {
      if (e.key === 'Escape' && !e.isComposing) this.close();
    });
    for (const id of ['btn-wardrobe-open-plaza', 'btn-go-studio'])
      this.$(id).addEventListener('click', () => this.openUrl(this.base()));
    d.addEventListener('contextmenu', (e) => {
      const t = e.target as HTMLElement | null;
      if (t && (t.closest('input, textarea') || t.isContentEditable)) return;
      e.preventDefault();
    });
    for (const b of d.querySelectorAll<HTMLElement>('[data-wdim]'))
      b.addEventListener(
        'click',
        () => void this.switchView(b.dataset.wdim === '2d' ? '2d' : '3d'),
      );
    for (const b of d.querySelectorAll<HTMLElement>('[data-wtab]'))
      b.addEventListener('click', () =>
        this.setTab(b.dataset.wtab === 'accessories' ? 'accessories' : 'presets'),
      );
    this.$('btn-add-preset-focus').addEventListener('click', () => {
      const i = this.$<HTMLInputElement>('wardrobe-code-input');
      this.setTab('presets');
      i.focus();
      i.select();
    });
    this.$('btn-acc-add-toggle').addEventListener('click', () => {
      this.$('wardrobe-acc-import-drawer').classList.toggle('hidden');
      this.$<HTMLInputElement>('wardrobe-acc-code-input').focus();
    });
    const codeBox = (input: string, button: string, status: string) => {
      const i = this.$<HTMLInputElement>(input);
      const go = () => void this.importCode(i, status);
      this.$(button).addEventListener('click', go);
      i.addEventListener('keydown', (e) => {
        if (e.key === 'Enter' && !e.isComposing) go();
      });
    };
    codeBox('wardrobe-code-input', 'btn-wardrobe-import', 'wardrobe-import-status');
    codeBox('wardrobe-acc-code-input', 'btn-wardrobe-acc-import', 'wardrobe-acc-status');
    this.$('btn-wardrobe-handover').addEventListener(
      'click',
      () => void this.patchSettings({ oskelHandover: !this.settings.oskelHandover }),
    );
    for (const b of d.querySelectorAll<HTMLElement>('[data-collar]'))
      b.addEventListener('click', () => void this.patchSettings({ collarColor: b.dataset.collar }));
    for (const b of d.querySelectorAll<HTMLElement>('[data-headphonemode]'))
      b.addEventListener(
        'click',
        () => void this.patchSettings({ headphoneMode: b.dataset.headphonemode }),
      );
    this.wireNameTag();
    this.$('btn-acc-clear-all').addEventListener('click', () => void this.clearAll());
    this.wireAdjust();
    // Closed until asked for; the next redraw decides the rest.
    for (const id of [
      'wardrobe-acc-import-drawer',
      'wardrobe-acc-adjust-dock',
      'wardrobe-noncat-note',
    ])
      this.$(id).classList.add('hidden');
  }

  private close(): void {
    if (this.bridge.native) void this.bridge.invoke('close_wardrobe_window').catch(() => {});
  }

  private openUrl(url: string): void {
    if (this.bridge.native)
      void this.bridge.invoke('open_plaza_url', { url }).catch((e) => console.error(e));
    else this.bridge.openUrl(url);
  }

  setTab(tab: 'presets' | 'accessories'): void {
    this.tab = tab;
    for (const b of this.doc.querySelectorAll<HTMLElement>('[data-wtab]'))
      b.classList.toggle('active', b.dataset.wtab === tab);
    for (const p of this.doc.querySelectorAll<HTMLElement>('[data-wpanel]'))
      p.classList.toggle('hidden', p.dataset.wpanel !== tab);
  }

  private setStatus(id: string, message: string, kind: StatusKind): void {
    const s = this.$(id);
    s.textContent = message;
    s.className = `w-status ${kind}`;
  }

  // ---------- settings ----------

  async patchSettings(patch: Record<string, unknown>): Promise<void> {
    this.settings = { ...this.settings, ...patch };
    this.redraw();
    if (!this.bridge.native) return;
    try {
      const next = await this.bridge.invoke<Settings>('update_settings', { patch: this.settings });
      if (isObj(next)) this.settings = next;
      this.redraw();
    } catch (e) {
      console.error('Failed to update settings from wardrobe:', e);
    }
  }

  async switchView(mode: Mode): Promise<void> {
    this.v = mode;
    const id = this.catId();
    if (id === 'fintoro' && mode === '3d') {
      this.redraw();
      return;
    }
    const patch: Record<string, unknown> = {};
    if (this.settings.renderMode !== mode) patch.renderMode = mode;
    if (mode === '2d' && id === 'rivad') patch.catBreed = 'black';
    if (Object.keys(patch).length) await this.patchSettings(patch);
    else this.redraw();
  }

  private takePair(pair: unknown): void {
    if (!Array.isArray(pair)) return;
    if (isObj(pair[0])) this.settings = pair[0] as Settings;
    if (isObj(pair[1])) this.takeWardrobe(pair[1] as unknown as WardrobeState);
  }

  private async reloadCats(): Promise<void> {
    try {
      const c = await this.bridge.invoke<CatSkinConfig[]>('get_cats');
      if (Array.isArray(c) && c.length) this.cats = c;
    } catch (e) {
      console.error(e);
    }
  }

  // ---------- presets and skins ----------

  private async applyPreset(id: string): Promise<void> {
    const d: Mode = id === 'rivad' ? '3d' : this.v;
    if (!this.bridge.native) {
      this.settings = { ...this.settings, catBreed: id };
      this.v = d;
      this.redraw();
      return;
    }
    try {
      this.takePair(await this.bridge.invoke('apply_wardrobe_skin', { id }));
      this.v = d;
      if (this.settings.renderMode !== d) await this.patchSettings({ renderMode: d });
      else this.redraw();
    } catch (e) {
      console.error('Failed to switch built-in cat:', e);
    }
  }

  private async applySkin(id: string): Promise<void> {
    if (!this.bridge.native) {
      this.settings = { ...this.settings, catBreed: id };
      this.redraw();
      return;
    }
    try {
      this.takePair(await this.bridge.invoke('apply_wardrobe_skin', { id }));
      this.redraw();
    } catch (e) {
      console.error('Failed to apply imported skin:', e);
    }
  }

  private async deleteSkin(id: string): Promise<void> {
    if (!this.bridge.native) return;
    try {
      this.takePair(await this.bridge.invoke('delete_wardrobe_skin', { id }));
      await this.reloadCats();
      this.redraw();
    } catch (e) {
      this.setStatus('wardrobe-import-status', `删除失败：${String(e)}`, 'err');
    }
  }

  private async skinPackage(s: ImportedSkin): Promise<Json> {
    let assets: Json = {};
    if (this.bridge.native) {
      try {
        const a = await this.bridge.invoke<Json>('get_wardrobe_skin_assets', { id: s.id });
        if (isObj(a)) assets = a;
      } catch {
        // the package goes without its pictures
      }
    }
    return skinPackageOf(s, assets);
  }

  private async openEditor(
    pkg: Json,
    options: { tab?: string; slot?: string } = {},
  ): Promise<void> {
    try {
      await openPlazaEditor(pkg, this.base(), options, (url) => this.openUrl(url));
    } catch (e) {
      this.setStatus('wardrobe-import-status', `打开皮肤广场失败：${String(e)}`, 'err');
    }
  }

  // ---------- accessories ----------

  private async sendSet(
    set: AccessorySet,
    owner: string | null,
    failure: string,
  ): Promise<boolean> {
    this.wardrobe = { ...this.wardrobe, activeAccessories: set };
    this.redraw();
    if (!this.bridge.native) return true;
    try {
      const w = await this.bridge.invoke<WardrobeState>('set_active_wardrobe_accessories', {
        accessories: set,
        assetSkinId: owner,
        persistToSkin: true,
      });
      if (isObj(w)) this.takeWardrobe(w);
      this.redraw();
      return true;
    } catch (e) {
      console.error(failure, e);
      return false;
    }
  }

  private dropCurrentSkinThumb(): void {
    const s = this.currentSkin();
    if (s) this.dropThumb(catThumbKey(this.v, s.id), true);
  }

  async toggle(r: ImportedAccessory): Promise<void> {
    const active = this.active();
    const wasWorn = isWorn(r, active, this.wardrobe.activeAssetSkinId);
    const { set, owner } = toggledSet(
      r,
      active,
      this.wardrobe.activeAssetSkinId ?? null,
      this.currentSkin(),
    );
    if (wasWorn && this.adjustSlot === r.slot) this.adjustOpen = false;
    if (await this.sendSet(set, owner, 'Failed to toggle accessory:')) this.dropCurrentSkinThumb();
    this.redraw();
  }

  private async unequip(slot: string): Promise<void> {
    const { set, owner } = unequippedSet(
      slot,
      this.active(),
      this.wardrobe.activeAssetSkinId ?? null,
      this.currentSkin(),
    );
    await this.sendSet(set, owner, 'Failed to unequip accessory slot:');
  }

  private async clearAll(): Promise<void> {
    this.adjustOpen = false;
    await this.sendSet(
      defaultActiveAccessories(),
      this.wardrobe.activeAssetSkinId ?? null,
      'Failed to clear accessories:',
    );
  }

  private async deleteAccessory(r: ImportedAccessory): Promise<void> {
    const ids = [r.id];
    if (!r.sourceSkinId && !isCustom(r))
      for (const o of this.wardrobe.importedAccessories)
        if (
          o.id !== r.id &&
          o.slot === r.slot &&
          o.accessoryId === r.accessoryId &&
          !o.sourceSkinId &&
          !isCustom(o)
        )
          ids.push(o.id);
    if (!this.bridge.native) {
      this.wardrobe = {
        ...this.wardrobe,
        importedAccessories: this.wardrobe.importedAccessories.filter((a) => !ids.includes(a.id)),
      };
      this.redraw();
      return;
    }
    try {
      for (const id of ids) {
        const w = await this.bridge.invoke<WardrobeState>('delete_wardrobe_accessory', { id });
        if (isObj(w)) this.takeWardrobe(w);
      }
    } catch (e) {
      console.error('Failed to delete accessory:', e);
    }
    this.redraw();
  }

  private async editAccessory(r: ImportedAccessory): Promise<void> {
    const src = r.sourceSkinId
      ? this.wardrobe.importedSkins.find((s) => s.id === r.sourceSkinId)
      : undefined;
    if (src) return this.openEditor(await this.skinPackage(src), { tab: 'acc', slot: r.slot });
    const cat = this.currentCat();
    if (!cat) return;
    const mode = accessoryMode(r, this.wardrobe);
    const set = deepCopy(this.active()) as Json;
    if (!isCustom(r)) {
      set[r.slot] = r.accessoryId;
      if ((r.slot === 'headTop' || r.slot === 'neck') && r.color) set[`${r.slot}Color`] = r.color;
      if ((r.slot === 'headTop' || r.slot === 'neck') && r.accent)
        set[`${r.slot}Accent`] = r.accent;
    }
    const pkg: Json = {
      schemaVersion: 1,
      kind: 'purrlin_skin_package',
      shortCode: mode === '2d' ? 'PL2D-CUSTOM' : 'PL3D-CUSTOM',
      id: cat.id,
      title: cat.name,
      author: '本地修改',
      description: '',
      dimensions: [mode],
      preferredMode: mode,
      skin: deepCopy(cat),
      accessories: set,
    };
    await this.openEditor(pkg, { tab: 'acc', slot: r.slot });
  }

  // ---------- import ----------

  async importCode(input: HTMLInputElement, statusId: string): Promise<void> {
    const text = input.value.trim();
    if (!text) {
      this.setStatus(statusId, '请先粘贴皮肤码（PL2D-/PL3D-）或饰品码（PLA-）', 'err');
      return;
    }
    const up = text.toUpperCase();
    if (up.startsWith('PLA-') || up.startsWith('PLA1-'))
      this.setStatus(statusId, '正在解析饰品码…', 'info');
    const acc = await resolveAccessoryCode(text, this.base());
    if (acc) {
      if (!acc.ok) return this.setStatus(statusId, acc.error, 'err');
      const p = acc.payload;
      const name = String(p.name ?? '');
      const dims = Array.isArray(p.dimensions) ? (p.dimensions as string[]) : ['3d', '2d'];
      if (!this.bridge.native) {
        input.value = '';
        return this.setStatus(statusId, `预览模式解析饰品成功：「${name}」`, 'ok');
      }
      const equip = acceptsSlot(this.catId(), String(p.slot)) && dims.includes(this.v);
      try {
        const r = await this.bridge.invoke<{ wardrobe?: WardrobeState }>(
          'import_wardrobe_accessory',
          { payload: p, equip },
        );
        if (isObj(r) && isObj(r.wardrobe)) this.takeWardrobe(r.wardrobe);
        input.value = '';
        this.setTab('accessories');
        const msg = !dims.includes(this.v)
          ? `✓ 已收录「${name}」（仅支持 ${(dims[0] ?? '2d').toUpperCase()} 模式，切换后可佩戴）`
          : equip
            ? `✓ 已导入并佩戴「${name}」`
            : `✓ 已收录「${name}」（当前角色暂不支持该槽位，切回猫咪即可佩戴）`;
        this.setStatus(statusId, msg, 'ok');
        this.redraw();
      } catch (e) {
        this.setStatus(statusId, `导入失败：${String(e)}`, 'err');
      }
      return;
    }
    this.setStatus(statusId, '正在解析导出码…', 'info');
    const skin = await resolveSkinCode(text, this.base());
    if (!skin.ok) return this.setStatus(statusId, skin.error, 'err');
    if (!this.bridge.native) {
      input.value = '';
      return this.setStatus(
        statusId,
        `预览模式解析成功：「${String(skin.pkg.title ?? '')}」`,
        'ok',
      );
    }
    try {
      const r = await this.bridge.invoke<{ wardrobe?: WardrobeState; skin?: ImportedSkin }>(
        'import_wardrobe_skin',
        {
          payload: skin.pkg,
        },
      );
      if (isObj(r) && isObj(r.wardrobe)) this.takeWardrobe(r.wardrobe);
      await this.reloadCats();
      try {
        const s = await this.bridge.invoke<Settings>('get_settings');
        if (isObj(s)) this.settings = s;
      } catch (e) {
        console.error(e);
      }
      this.v = this.settings.renderMode === '2d' ? '2d' : '3d';
      const rec = isObj(r) && isObj(r.skin) ? r.skin : null;
      if (rec) this.dropThumb(catThumbKey(this.v, rec.id), false);
      input.value = '';
      const name = rec?.name ?? String(skin.pkg.title ?? '');
      const code = rec?.shortCode ?? String(skin.pkg.shortCode ?? '');
      this.setStatus(statusId, `✓ 已导入并换装「${name}」（${code}）`, 'ok');
      this.redraw();
    } catch (e) {
      this.setStatus(statusId, `导入失败：${String(e)}`, 'err');
    }
  }

  // ---------- name tag ----------

  private tagInfo() {
    const cat = this.currentCat();
    return tagEntry(
      this.catId(),
      this.settings.catNameTags,
      cat?.name,
      cat ? cat.builtin !== false : true,
      tagLocale(this.settings.language),
    );
  }

  private wireNameTag(): void {
    const input = this.$<HTMLInputElement>('w-nametag-input');
    const schedule = () => {
      clearTimeout(this.tagTimer);
      this.tagTimer = setTimeout(() => void this.saveTag(), 180);
    };
    input.addEventListener('compositionstart', () => (this.composing = true));
    input.addEventListener('compositionend', () => {
      this.composing = false;
      schedule();
    });
    input.addEventListener('input', () => {
      this.drawTagControls();
      if (!this.composing) schedule();
    });
    input.addEventListener('blur', () => void this.saveTag());
    input.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' && !e.isComposing) void this.saveTag();
    });
    this.$('w-nametag-clear-btn').addEventListener('click', () => {
      input.value = '';
      void this.saveTag();
    });
    for (const b of this.$('w-nametag-mat-row').querySelectorAll<HTMLElement>('[data-tagmat]')) {
      const m = tagMaterial(b.dataset.tagmat);
      b.style.backgroundImage = `url("${svgDataUrl(tagMaterialIconSvg(m.id, true))}")`;
      b.addEventListener('click', () => {
        const tags = { ...this.settings.catNameTags };
        tags[this.catId()] = { name: this.tagInfo().name, material: m.id };
        void this.patchSettings({ catNameTags: tags });
      });
    }
  }

  private async saveTag(): Promise<void> {
    clearTimeout(this.tagTimer);
    const input = this.$<HTMLInputElement>('w-nametag-input');
    const name = sanitizeTagName(input.value);
    const info = this.tagInfo();
    if (name === info.name) return;
    const tags = { ...this.settings.catNameTags };
    tags[this.catId()] = { name, material: info.material };
    const patch: Record<string, unknown> = { catNameTags: tags };
    if (name && this.settings.collarColor === 'none') patch.collarColor = 'red';
    await this.patchSettings(patch);
  }

  private drawTagControls(): void {
    const input = this.$<HTMLInputElement>('w-nametag-input');
    const empty = input.value.trim() === '';
    this.$('w-nametag-clear-btn').classList.toggle('w-hidden', empty);
    this.$('w-nametag-mat-row').classList.toggle('w-hidden', empty);
  }

  // ---------- adjustment ----------

  private wireAdjust(): void {
    const x = this.$<HTMLInputElement>('w-adj-x'),
      y = this.$<HTMLInputElement>('w-adj-y'),
      s = this.$<HTMLInputElement>('w-adj-scale');
    for (const r of [x, y, s]) {
      r.addEventListener('pointerdown', () => (this.dragging = true));
      r.addEventListener('input', () => {
        this.writeTransform(Number(x.value), Number(y.value), Number(s.value));
        this.scheduleSync();
      });
      r.addEventListener('change', () => void this.syncNow());
    }
    this.doc.addEventListener('pointerup', () => {
      if (!this.dragging) return;
      this.dragging = false;
      void this.syncNow();
    });
    const colour = (id: string, which: 'Color' | 'Accent') => {
      const c = this.$<HTMLInputElement>(id);
      c.addEventListener('pointerdown', () => this.keepOpen(true));
      c.addEventListener('click', () => this.keepOpen(true));
      c.addEventListener('input', () => {
        const slot = this.adjustSlot;
        if (!slot) return;
        this.active()[`${slot}${which}`] = c.value;
        this.scheduleSync();
      });
      c.addEventListener('change', () => this.keepOpen(false));
    };
    colour('w-adj-primary-color', 'Color');
    colour('w-adj-accent-color', 'Accent');
    this.$('btn-w-adj-reset-tf').addEventListener('click', () => {
      this.writeTransform(0, 0, 1);
      void this.syncNow();
    });
    this.$('btn-w-adj-reset-color').addEventListener('click', () => {
      const slot = this.adjustSlot;
      const meta = slot ? getAccessoryMeta(this.active()[slot]) : null;
      if (!slot || !meta) return;
      this.active()[`${slot}Color`] = meta.color;
      this.active()[`${slot}Accent`] = meta.accent;
      void this.syncNow();
    });
    this.$('btn-w-adj-unequip').addEventListener('click', () => {
      if (this.adjustSlot) void this.unequip(this.adjustSlot);
    });
  }

  private keepOpen(keep: boolean): void {
    if (this.bridge.native)
      void this.bridge.invoke('set_wardrobe_keep_open', { keep }).catch(() => {});
  }

  private writeTransform(x: number, y: number, scale: number): void {
    const slot = this.adjustSlot;
    if (!slot) return;
    const set = this.active();
    const t = isObj(set.transforms) ? set.transforms : {};
    t[slot] = { x, y, scale };
    set.transforms = t;
    this.wardrobe.activeAccessories = set;
    this.drawReadouts();
  }

  private scheduleSync(): void {
    if (this.syncTimer !== undefined) return;
    this.syncTimer = setTimeout(() => {
      this.syncTimer = undefined;
      void this.sync(false);
    }, 40);
  }

  private async syncNow(): Promise<void> {
    clearTimeout(this.syncTimer);
    this.syncTimer = undefined;
    await this.sync(true);
  }

  private async sync(immediate: boolean): Promise<void> {
    if (!this.bridge.native) return;
    try {
      const w = await this.bridge.invoke<WardrobeState>('set_active_wardrobe_accessories', {
        accessories: deepCopy(this.active()),
        assetSkinId: this.wardrobe.activeAssetSkinId ?? null,
        persistToSkin: true,
      });
      if (isObj(w) && !this.dragging && this.syncTimer === undefined) this.takeWardrobe(w);
      if (immediate) {
        this.dropCurrentSkinThumb();
        this.redraw();
      }
    } catch (e) {
      console.error('Failed to sync adjusted accessories:', e);
    }
  }

  // ---------- drawing ----------

  redraw(): void {
    const cat = this.currentCat();
    this.$('wardrobe-header').textContent = cat ? `🎀 换装 · ${cat.name}` : '🎀 换装衣橱';
    const presets = this.presets();
    const skins = this.skins();
    const accs = this.accessories();
    this.$('wtab-presets-count').textContent = String(presets.length + skins.length);
    this.$('wtab-acc-count').textContent = String(3 + accs.length);
    this.$('wardrobe-acc-total-count').textContent = String(3 + accs.length);
    this.$('wardrobe-presets-total-count').textContent = String(presets.length + skins.length);
    this.$('wardrobe-builtin-count').textContent = String(presets.length);
    for (const b of this.doc.querySelectorAll<HTMLElement>('[data-wdim]'))
      b.classList.toggle('active', b.dataset.wdim === this.v);
    this.$('sw-wardrobe-handover').classList.toggle('is-on', this.settings.oskelHandover !== false);
    this.drawPresets(presets);
    this.drawSkins(skins);
    this.drawNativeItems();
    this.drawAccessories(accs);
    this.drawAdjust();
    void this.thumbnailPass(presets, skins, accs);
  }

  private thumbBox(key: string | null, fallback: string): HTMLElement {
    const t = el('div', 'w-thumb');
    const img = key ? this.thumbs.get(key) : undefined;
    t.style.backgroundImage = `url("${img ?? fallback}")`;
    if (key) t.dataset.thumbKey = key;
    return t;
  }

  private placeholder(c: CatSkinConfig | null): string {
    const fur = typeof c?.furColor === 'string' ? c.furColor : '#24262e';
    const eye = typeof c?.eyeColorTop === 'string' ? c.eyeColorTop : '#d4f044';
    return svgDataUrl(
      `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><path d="M22 40 L30 14 L44 32 L56 32 L70 14 L78 40 Q84 80 50 84 Q16 80 22 40 Z" fill="${safe(fur)}"/><circle cx="38" cy="52" r="6" fill="${safe(eye)}"/><circle cx="62" cy="52" r="6" fill="${safe(eye)}"/></svg>`,
    );
  }

  private drawPresets(presets: CatSkinConfig[]): void {
    const box = this.$('wardrobe-builtin-pills');
    box.replaceChildren();
    for (const c of presets) {
      const mode: Mode = c.id === 'rivad' ? '3d' : c.id === 'fintoro' ? '2d' : this.v;
      const tile = el('div', 'w-tile');
      tile.tabIndex = 0;
      tile.dataset.catId = c.id;
      tile.classList.toggle('active', c.id === this.catId());
      tile.title = `${c.name}（${mode.toUpperCase()}）`;
      const fallback = c.id === 'rivad' ? svgDataUrl(rivadIconSvg()) : this.placeholder(c);
      tile.append(this.thumbBox(c.id === 'fintoro' ? null : catThumbKey(mode, c.id), fallback));
      tile.append(el('div', 'w-tile-name', `${c.emoji ?? ''} ${c.name}`.trim()));
      const go = () => void this.applyPreset(c.id);
      tile.addEventListener('click', go);
      tile.addEventListener('keydown', (e) => {
        if (e.key === 'Enter' || e.key === ' ') go();
      });
      box.append(tile);
    }
  }

  private drawSkins(skins: ImportedSkin[]): void {
    const label = dimLabel(this.v);
    this.$('wardrobe-imported-label').textContent = `我的领养 · ${label}`;
    this.$('wardrobe-imported-count').textContent = String(skins.length);
    const empty = this.$('wardrobe-imported-empty');
    empty.textContent = `暂无 ${label} 导入猫咪，复制 ${this.v === '2d' ? 'PL2D-' : 'PL3D-'} 导出码粘贴到上方即可换装~`;
    empty.classList.toggle('hidden', skins.length > 0);
    const box = this.$('wardrobe-imported-list');
    box.replaceChildren();
    for (const s of skins) {
      const tile = el('div', 'w-tile');
      tile.tabIndex = 0;
      tile.dataset.skinId = s.id;
      tile.classList.toggle('active', s.id === this.catId());
      tile.title = `点击换装：${s.name}（${s.shortCode}）`;
      tile.append(this.thumbBox(catThumbKey(this.v, s.id), this.placeholder(s.skin)));
      tile.append(el('div', 'w-tile-name', s.name));
      const kind =
        s.hasSprite2D || s.characterKind === 'sprite_2d'
          ? '2D 角色 · '
          : s.hasProcedural3D || s.characterKind === 'procedural_3d'
            ? '3D 积木 · '
            : s.hasGlb3D || s.characterKind === 'glb_3d'
              ? '3D 模型 · '
              : s.hasCustomParts3D
                ? '3D 贴图 · '
                : s.hasCustomParts2D
                  ? '2D 贴图 · '
                  : '';
      tile.append(el('div', 'w-tile-sub', kind + s.shortCode));
      const actions = el('div', 'w-actions');
      const edit = actionButton(
        this.doc,
        '修改',
        '在捏猫网页中修改此预设',
        'edit',
        () => void this.skinPackage(s).then((p) => this.openEditor(p)),
      );
      const del = actionButton(
        this.doc,
        '删除',
        '删除此本地预设',
        'delete-skin',
        () => void this.deleteSkin(s.id),
      );
      actions.append(edit, del);
      tile.append(actions);
      const go = () => void this.applySkin(s.id);
      tile.addEventListener('click', go);
      tile.addEventListener('keydown', (e) => {
        if (e.target === tile && (e.key === 'Enter' || e.key === ' ')) go();
      });
      box.append(tile);
    }
  }

  private drawNativeItems(): void {
    const special = this.catId() === 'fintoro' || this.catId() === 'rivad';
    this.$('wardrobe-native-items').classList.toggle('hidden', special);
    this.$('wardrobe-noncat-note').classList.toggle('hidden', !special);
    for (const b of this.doc.querySelectorAll<HTMLElement>('[data-collar]'))
      b.classList.toggle('active', b.dataset.collar === (this.settings.collarColor || 'none'));
    for (const b of this.doc.querySelectorAll<HTMLElement>('[data-headphonemode]'))
      b.classList.toggle(
        'active',
        b.dataset.headphonemode === (this.settings.headphoneMode || 'off'),
      );
    const info = this.tagInfo();
    const input = this.$<HTMLInputElement>('w-nametag-input');
    const typing = this.doc.activeElement === input;
    if (!typing || this.tagFilledFor !== this.catId()) {
      input.value = info.name;
      this.tagFilledFor = this.catId();
    }
    for (const b of this.doc.querySelectorAll<HTMLElement>('[data-tagmat]'))
      b.classList.toggle('active', b.dataset.tagmat === info.material);
    this.$('w-thumb-collar').style.backgroundImage =
      `url("${svgDataUrl(collarIconSvg(this.settings.collarColor))}")`;
    this.$('w-thumb-nametag').style.backgroundImage =
      `url("${svgDataUrl(tagMaterialIconSvg(info.material, !!info.name))}")`;
    this.$('w-thumb-headphone').style.backgroundImage =
      `url("${svgDataUrl(headsetIconSvg(this.settings.headphoneMode))}")`;
    this.drawTagControls();
  }

  private accessoryKey(r: ImportedAccessory): string | null {
    if (isCustom(r)) return customThumbKey(r.id);
    if (this.v === '3d' || isCommunity(r))
      return accessoryThumbKey(r.accessoryId, r.color, r.accent);
    return null;
  }

  private drawAccessories(accs: ImportedAccessory[]): void {
    const label = dimLabel(this.v);
    const active = this.active();
    this.$('wardrobe-acc-imported-label').textContent = `已导入饰品 · ${label}`;
    this.$('wardrobe-acc-count').textContent = String(accs.length);
    const empty = this.$('wardrobe-acc-empty');
    empty.textContent = `暂无 ${label} 导入饰品，导入带有饰品的 ${label} 皮肤后会自动收录在这里，可自由叠戴、修改或删除。`;
    empty.classList.toggle('hidden', accs.length > 0);
    this.$('btn-acc-clear-all').classList.toggle('w-hidden', !anyWorn(active));
    const box = this.$('wardrobe-acc-list');
    box.replaceChildren();
    const id = this.catId();
    for (const r of accs) {
      const worn = isWorn(r, active, this.wardrobe.activeAssetSkinId);
      const locked = !acceptsSlot(id, r.slot);
      const tile = el('div', 'w-tile');
      tile.tabIndex = 0;
      tile.dataset.accessoryId = r.accessoryId;
      tile.dataset.recordId = r.id;
      tile.classList.toggle('active', worn);
      tile.classList.toggle('locked', locked);
      tile.title = locked
        ? id === 'rivad'
          ? 'zu暂仅支持 3D 帽子与眼镜'
          : '当前角色暂不支持猫咪饰品，请先切换回猫咪角色'
        : worn
          ? `${r.name}（点击摘下）`
          : `${r.name}（点击佩戴）`;
      const fallback = isCustom(r)
        ? svgDataUrl(
            r.slot === 'headset'
              ? headsetIconSvg('on')
              : accessoryIconSvg('fish-clip', '#d4f044', '#52f7d4'),
          )
        : svgDataUrl(
            accessoryIconSvg(r.slot === 'headset' ? 'headset' : r.accessoryId, r.color, r.accent),
          );
      tile.append(this.thumbBox(this.accessoryKey(r), fallback));
      tile.append(el('span', 'w-badge', worn ? '佩戴中' : (SLOT_LABELS[r.slot] ?? r.slot)));
      tile.append(el('div', 'w-tile-name', r.name));
      const actions = el('div', 'w-actions');
      const add = (text: string, title: string, action: string, fn: () => void) =>
        actions.append(actionButton(this.doc, text, title, action, fn));
      if (worn && !locked) {
        add('摘下', '单独摘下此饰品（保留在饰品库）', 'take-off', () => void this.toggle(r));
        const open = this.adjustOpen && this.adjustSlot === r.slot;
        add('调节', open ? '收起调节界面' : '调节此饰品的位置、大小与配色', 'adjust', () => {
          if (open) this.adjustOpen = false;
          else {
            this.adjustOpen = true;
            this.adjustSlot = r.slot;
          }
          this.redraw();
        });
      }
      const meta = getAccessoryMeta(r.accessoryId);
      if (
        !isCustom(r) &&
        !isCommunity(r) &&
        meta?.recolorable &&
        (r.slot === 'headTop' || r.slot === 'neck')
      )
        add('修改', '在网页工坊编辑此饰品配色', 'edit', () => void this.editAccessory(r));
      add('删除', '删除此导入饰品', 'delete', () => void this.deleteAccessory(r));
      tile.append(actions);
      if (!locked) {
        const go = () => void this.toggle(r);
        tile.addEventListener('click', go);
        tile.addEventListener('keydown', (e) => {
          if (e.target === tile && (e.key === 'Enter' || e.key === ' ')) go();
        });
      }
      box.append(tile);
    }
  }

  private drawAdjust(): void {
    const panel = this.$('wardrobe-acc-adjust-dock');
    const set = this.active();
    const worn = wornSlots(set, this.settings.headphoneMode);
    if (!worn.length) this.adjustOpen = false;
    panel.classList.toggle('hidden', !this.adjustOpen);
    if (!this.adjustOpen) return;
    if (!this.adjustSlot || !worn.includes(this.adjustSlot)) this.adjustSlot = worn[0]!;
    const slot = this.adjustSlot;
    this.$('w-adj-name').textContent = wornName(
      set,
      slot,
      (id) => getAccessoryMeta(id)?.name ?? null,
    );
    const pills = this.$('w-adj-slot-pills');
    pills.replaceChildren();
    if (worn.length >= 2)
      for (const s of worn) {
        const b = el('button', 'w-pill', `${SLOT_EMOJI[s]} ${SLOT_LABELS[s]}`);
        b.classList.toggle('active', s === slot);
        b.addEventListener('click', () => {
          this.adjustSlot = s;
          this.redraw();
        });
        pills.append(b);
      }
    const meta =
      (slot === 'headTop' || slot === 'neck') &&
      !(isObj(set.customSlotMeta) && slot in set.customSlotMeta) &&
      !(isObj(set.communitySlotMeta) && slot in set.communitySlotMeta)
        ? getAccessoryMeta(set[slot])
        : null;
    const colours = this.$('w-adj-color-row');
    colours.classList.toggle('w-hidden', !meta?.recolorable);
    if (meta?.recolorable) {
      this.$<HTMLInputElement>('w-adj-primary-color').value = hex(set[`${slot}Color`], meta.color);
      this.$<HTMLInputElement>('w-adj-accent-color').value = hex(set[`${slot}Accent`], meta.accent);
    }
    showTransform(this.doc, 'w-adj', slotTransform(set, slot), !this.dragging);
  }

  private drawReadouts(): void {
    if (this.adjustSlot)
      showTransform(this.doc, 'w-adj', slotTransform(this.active(), this.adjustSlot), false);
  }

  // ---------- thumbnails ----------

  private showThumb(key: string, dataUrl: string): void {
    this.thumbs.set(key, dataUrl);
    for (const t of this.doc.querySelectorAll<HTMLElement>('[data-thumb-key]'))
      if (t.dataset.thumbKey === key) t.style.backgroundImage = `url("${dataUrl}")`;
  }

  private async thumbnailPass(
    presets: CatSkinConfig[],
    skins: ImportedSkin[],
    accs: ImportedAccessory[],
  ): Promise<void> {
    if (!this.bridge.native) return;
    const e = this.v;
    const jobs = new Map<string, () => Promise<ThumbJob | null>>();
    for (const c of presets) {
      if (c.id === 'fintoro') continue;
      const mode: Mode = c.id === 'rivad' ? '3d' : e;
      jobs.set(catThumbKey(mode, c.id), async () => ({
        kind: 'cat',
        mode,
        skin: c,
        loadout: defaultActiveAccessories(),
        assets: null,
      }));
    }
    for (const s of skins)
      jobs.set(catThumbKey(e, s.id), async () => ({
        kind: 'cat',
        mode: e,
        skin: s.skin,
        loadout: deepCopy(isObj(s.accessories) ? s.accessories : defaultActiveAccessories()),
        assets: s.shortCode === 'LOCAL' ? null : await this.assetsOf(s.id),
        record: s as unknown as Json,
      }));
    for (const r of accs) {
      const key = this.accessoryKey(r);
      if (!key) continue;
      jobs.set(key, async () => {
        if (isCustom(r)) {
          const a = r.sourceSkinId ? await this.assetsOf(r.sourceSkinId) : null;
          const slots = a && isObj(a.customSlotAccessories) ? a.customSlotAccessories : {};
          const d = isObj(slots[r.slot]) ? String((slots[r.slot] as Json).dataUrl ?? '') : '';
          return d ? { kind: 'image', dataUrl: d } : null;
        }
        let spec: Json | null = null;
        if (isCommunity(r)) {
          try {
            spec = await this.bridge.invoke<Json | null>('get_wardrobe_accessory_spec', {
              id: r.accessoryId,
            });
          } catch {
            spec = null;
          }
          const sticker = spec && isObj(spec.sticker) ? spec.sticker : null;
          const d = sticker ? String(sticker.dataUrl || sticker.url || '') : '';
          if (d) return { kind: 'image', dataUrl: d };
        }
        return {
          kind: 'acc3d',
          slot: r.slot,
          id: r.accessoryId,
          colour: r.color,
          accent: r.accent,
          spec,
        };
      });
    }
    const ask = [...jobs.keys()].filter((k) => !this.asked.has(k));
    for (const k of ask) this.asked.add(k);
    if (ask.length) {
      try {
        const got = await this.bridge.invoke<Record<string, string>>('get_wardrobe_thumbs', {
          keys: ask,
        });
        if (isObj(got))
          for (const [k, v] of Object.entries(got)) if (typeof v === 'string') this.showThumb(k, v);
      } catch {
        // rendered below
      }
    }
    const renderer = this.renderer;
    if (!renderer) return;
    for (const [key, make] of jobs) {
      if (this.thumbs.has(key) || this.rendering.has(key)) continue;
      this.rendering.add(key);
      void (async () => {
        try {
          const job = await make();
          const url = job ? await renderer.render(key, job) : null;
          if (url) {
            this.showThumb(key, url);
            void this.bridge.invoke('save_wardrobe_thumb', { key, dataUrl: url }).catch(() => {});
          }
        } finally {
          this.rendering.delete(key);
        }
      })();
    }
  }

  private async assetsOf(id: string): Promise<Json | null> {
    try {
      const a = await this.bridge.invoke<Json>('get_wardrobe_skin_assets', { id });
      return isObj(a) ? a : null;
    } catch {
      return null;
    }
  }
}

function safe(c: string): string {
  return c.replace(/[^A-Za-z0-9#(),.% -]/g, '') || '#24262e';
}

function hex(v: unknown, fallback: string): string {
  const s = typeof v === 'string' ? v.trim() : '';
  if (/^#[0-9a-f]{6}$/i.test(s)) return s;
  if (/^#[0-9a-f]{3}$/i.test(s)) return '#' + [...s.slice(1)].map((c) => c + c).join('');
  return fallback;
}
