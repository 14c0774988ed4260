// The wardrobe window's controller: keeps copies of the settings, the cat list and the wardrobe
// state, redraws the whole page from them after every change, and talks to the native side only
// through its commands and events. Texts from packages (names, authors, codes) enter the page as
// text, never as markup. Its tabs and sections are modules of their own in `page/`, each handed
// what it needs.

import {
  FALLBACK_CATS,
  deepCopy,
  defaultActiveAccessories,
  type CatSkinConfig,
} from '../models/catModel';
import { EVENTS } from '../shell/events';
import { normalizePlazaBaseUrl, openPlazaEditor } from './codec';
import { collarIconSvg, headsetIconSvg, svgDataUrl, tagMaterialIconSvg } from './icons';
import {
  accessoryMode,
  allSkins,
  catThumbKey,
  isObj,
  presetCats,
  skinPackageOf,
  skinShowsIn,
  type AccessorySet,
  type ImportedAccessory,
  type ImportedSkin,
  type Json,
  type Mode,
  type WardrobeState,
  defaultWardrobe,
} from './model';
import { AccessoriesTab } from './page/accessoriesTab';
import { AdjustDock } from './page/adjustDock';
import { CodeImport } from './page/codeImport';
import type { Settings, StatusKind, WardrobeBridge, WardrobeHost } from './page/host';
import { NameTagSection } from './page/nameTag';
import { PresetsTab } from './page/presetsTab';
import { Thumbnails, type ThumbRenderer } from './page/thumbnails';

export { defaultWardrobe };
export type { WardrobeBridge };
export type { ThumbJob, ThumbRenderer } from './page/thumbnails';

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
  private readonly thumbnails: Thumbnails;
  private readonly nameTag: NameTagSection;
  private readonly dock: AdjustDock;
  private readonly presetsTab: PresetsTab;
  private readonly accessoriesTab: AccessoriesTab;
  private readonly codeImport: CodeImport;

  constructor(
    private readonly bridge: WardrobeBridge,
    private readonly doc: Document = document,
  ) {
    const host: WardrobeHost = {
      doc,
      bridge,
      settings: () => this.settings,
      wardrobe: () => this.wardrobe,
      view: () => this.v,
      catId: () => this.catId(),
      currentCat: () => this.currentCat(),
      currentSkin: () => this.currentSkin(),
      active: () => this.active(),
      redraw: () => this.redraw(),
      patchSettings: (patch) => this.patchSettings(patch),
      takeWardrobe: (next) => this.takeWardrobe(next),
      setStatus: (id, message, kind) => this.setStatus(id, message, kind),
      dropCurrentSkinThumb: () => this.dropCurrentSkinThumb(),
      openEditor: (pkg, options) => this.openEditor(pkg, options),
      skinPackage: (s) => this.skinPackage(s),
    };
    const setSettings = (s: Settings) => {
      this.settings = s;
    };
    const setView = (m: Mode) => {
      this.v = m;
    };
    this.thumbnails = new Thumbnails(host);
    const thumbBox = (key: string | null, fallback: string) => this.thumbnails.box(key, fallback);
    this.nameTag = new NameTagSection(host);
    this.dock = new AdjustDock({
      ...host,
      unequip: (slot) => this.accessoriesTab.unequip(slot),
    });
    this.presetsTab = new PresetsTab({
      ...host,
      thumbBox,
      setSettings,
      setView,
      takePair: (pair) => this.takePair(pair),
      reloadCats: () => this.reloadCats(),
    });
    this.accessoriesTab = new AccessoriesTab(
      {
        ...host,
        setWardrobe: (w) => {
          this.wardrobe = w;
        },
        thumbBox,
        accessoryKey: (r) => this.thumbnails.accessoryKey(r),
      },
      this.dock,
    );
    this.codeImport = new CodeImport({
      ...host,
      base: () => this.base(),
      setSettings,
      setView,
      setTab: (tab) => this.setTab(tab),
      reloadCats: () => this.reloadCats(),
      dropThumb: (key, onDisk) => this.dropThumb(key, onDisk),
    });
  }

  /** The thumbnails shown, by key. */
  get thumbs(): ReadonlyMap<string, string> {
    return this.thumbnails.shown;
  }
  get renderer(): ThumbRenderer | null {
    return this.thumbnails.renderer;
  }
  set renderer(r: ThumbRenderer | null) {
    this.thumbnails.renderer = r;
  }

  private $<T extends HTMLElement = HTMLElement>(id: string): T {
    const e = this.doc.getElementById(id);
    if (!e) throw new Error(`missing element #${id}`);
    return e as T;
  }

  async importCode(input: HTMLInputElement, statusId: string): Promise<void> {
    await this.codeImport.run(input, statusId);
  }

  async toggle(r: ImportedAccessory): Promise<void> {
    await this.accessoriesTab.toggle(r);
  }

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

  /**
   * Takes a new wardrobe copy; skins whose worn set changed lose their thumbnails. A skin shown
   * until now as a local cat (an import sends its cat before its wardrobe record) was drawn and
   * stored without what it wears: that picture goes from the disk too.
   */
  private takeWardrobe(next: WardrobeState): void {
    const imported = new Set(this.wardrobe.importedSkins.map((s) => s.id));
    const before = new Map(
      allSkins(this.wardrobe, this.cats).map((s) => [
        s.id,
        imported.has(s.id) ? JSON.stringify(s.accessories ?? null) : null,
      ]),
    );
    for (const s of next.importedSkins ?? []) {
      const old = before.get(s.id);
      if (old === undefined || old === JSON.stringify(s.accessories ?? null)) continue;
      for (const m of ['2d', '3d'] as const) this.dropThumb(catThumbKey(m, s.id), old === null);
    }
    this.wardrobe = next;
  }

  private dropThumb(key: string, onDisk: boolean): void {
    this.thumbnails.drop(key, onDisk);
  }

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
    this.nameTag.wire();
    this.$('btn-acc-clear-all').addEventListener(
      'click',
      () => void this.accessoriesTab.clearAll(),
    );
    this.dock.wire();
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

  private dropCurrentSkinThumb(): void {
    const s = this.currentSkin();
    if (s) this.dropThumb(catThumbKey(this.v, s.id), true);
  }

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
    this.presetsTab.drawPresets(presets);
    this.presetsTab.drawSkins(skins);
    this.drawNativeItems();
    this.accessoriesTab.draw(accs);
    this.dock.draw();
    void this.thumbnails.pass(presets, skins, accs);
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
    this.nameTag.draw();
    const info = this.nameTag.info();
    this.$('w-thumb-collar').style.backgroundImage =
      `url("${svgDataUrl(collarIconSvg(this.settings.collarColor))}")`;
    this.$('w-thumb-nametag').style.backgroundImage =
      `url("${svgDataUrl(tagMaterialIconSvg(info.material, !!info.name))}")`;
    this.$('w-thumb-headphone').style.backgroundImage =
      `url("${svgDataUrl(headsetIconSvg(this.settings.headphoneMode))}")`;
  }
}
