// The menu's compact wardrobe: adopted skins as chips, the accessories that fit the cat with an
// adjust dock, a clear button, a share-code drawer and the community site. It keeps a copy of the
// wardrobe state that every answer and "nilo-wardrobe" event replaces. Package texts are set as
// text only.

import { acceptsSlot, deepCopy, defaultActiveAccessories } from '../models/catModel';
import { getAccessoryMeta } from '../wardrobe/catalog';
import { actionButton } from '../wardrobe/dom';
import {
  normalizePlazaBaseUrl,
  openPlazaEditor,
  resolveAccessoryCode,
  resolveSkinCode,
} from '../wardrobe/codec';
import { accessoryIconSvg, headsetIconSvg, svgDataUrl } from '../wardrobe/icons';
import {
  SLOT_EMOJI,
  SLOT_LABELS,
  SLOT_ORDER,
  isCommunity,
  isCustom,
  isImportedCharacter,
  isWorn,
  showTransform,
  skinPackageOf,
  slotTransform,
  toggledSet,
  unequippedSet,
  type AccessorySet,
  type ImportedAccessory,
  type ImportedSkin,
  type Json,
  type Mode,
  type WardrobeState,
  defaultWardrobe,
} from '../wardrobe/model';

export interface StripHost {
  invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  inShell(): boolean;
  catId(): string;
  renderMode(): string;
  /** A skin was applied or deleted: the page takes the pair and renders. */
  tookPair(settings: unknown): void;
  /** Reads settings, cats and wardrobe again. */
  reload(): Promise<void>;
  /** Opens the collapsed breed lists so a new skin is seen. */
  revealBreeds(pinnedFirst: boolean): void;
  /** Hands a skill code to the skill installer, when the page has one. */
  installSkill?(code: string): void;
  openUrl(url: string): void;
  log: Pick<Console, 'error'>;
}

const isObj = (v: unknown): v is Json => !!v && typeof v === 'object' && !Array.isArray(v);

export function stripDimension(
  catId: string,
  renderMode: string,
  skins: readonly ImportedSkin[],
): Mode {
  if (catId === 'rivad') return '3d';
  if (catId === 'fintoro') return '2d';
  const s = skins.find((k) => k.id === catId);
  if (s) {
    if (s.hasSprite2D || s.characterKind === 'sprite_2d') return '2d';
    if (
      s.hasProcedural3D ||
      s.hasGlb3D ||
      s.characterKind === 'procedural_3d' ||
      s.characterKind === 'glb_3d'
    )
      return '3d';
  }
  return renderMode === '2d' ? '2d' : '3d';
}

export function fitsDimension(
  a: ImportedAccessory,
  d: Mode,
  skins: readonly ImportedSkin[],
): boolean {
  if (a.dimension === '2d' || a.dimension === '3d') return a.dimension === d;
  const src = a.sourceSkinId ? skins.find((s) => s.id === a.sourceSkinId) : undefined;
  if (!src) return d === '3d';
  const dims = src.dimensions ?? [];
  return d === '2d'
    ? !!(
        src.hasSprite2D ||
        src.hasCustomParts2D ||
        src.preferredMode === '2d' ||
        dims.includes('2d')
      )
    : !!(
        src.hasProcedural3D ||
        src.hasGlb3D ||
        src.hasCustomParts3D ||
        src.preferredMode === '3d' ||
        dims.includes('3d')
      );
}

/** The set after "take everything off": rivad keeps what it cannot wear. */
export function clearedSet(catId: string, active: AccessorySet): AccessorySet {
  if (catId !== 'rivad') return defaultActiveAccessories();
  const set = deepCopy(active);
  for (const slot of ['headTop', 'face']) {
    set[slot] = null;
    for (const key of ['customSlotMeta', 'communitySlotMeta']) {
      const m = set[key];
      if (isObj(m)) {
        delete m[slot];
        if (!Object.keys(m).length) delete set[key];
      }
    }
  }
  return set;
}

export class WardrobeStrip {
  state: WardrobeState = defaultWardrobe();
  private dockOpen = false;
  private dockSlot: string | null = null;
  private sendTimer: ReturnType<typeof setTimeout> | undefined;
  private readonly pictures = new Map<string, string>();
  private readonly asking = new Set<string>();

  constructor(
    private readonly doc: Document,
    private readonly host: StripHost,
  ) {}

  private $<T extends HTMLElement = HTMLElement>(id: string): T {
    const e = this.doc.getElementById(id);
    if (!e) throw new Error(`missing element #${id}`);
    return e as T;
  }

  start(): void {
    const input = this.$<HTMLInputElement>('inline-skin-code-input');
    this.$('btn-inline-skin-import-toggle').addEventListener('click', () => {
      this.$('inline-skin-import-drawer').classList.toggle('hidden');
      input.focus();
    });
    this.$('btn-inline-skin-import').addEventListener('click', () => void this.importCode());
    input.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' && !e.isComposing) void this.importCode();
    });
    this.$('btn-inline-open-plaza').addEventListener('click', () => {
      const url = normalizePlazaBaseUrl(this.state.plazaBaseUrl);
      if (this.host.inShell())
        void this.host.invoke('open_plaza_url', { url }).catch((e) => this.host.log.error(e));
      else this.host.openUrl(url);
    });
    this.$('btn-inline-acc-clear').addEventListener('click', () => {
      this.dockOpen = false;
      void this.send(clearedSet(this.host.catId(), this.active()), 'Failed to clear accessories:');
    });
    this.wireDock();
    this.$('inline-skin-import-drawer').classList.add('hidden');
  }

  /** A new wardrobe state from the native side. */
  take(w: unknown): void {
    if (isObj(w)) this.state = w as unknown as WardrobeState;
    this.render();
  }

  private active(): AccessorySet {
    return isObj(this.state.activeAccessories)
      ? this.state.activeAccessories
      : defaultActiveAccessories();
  }

  private status(message: string, kind: 'info' | 'ok' | 'err'): void {
    const s = this.$('inline-skin-status');
    s.textContent = message;
    s.className = `import-status ${kind}`;
  }

  private async send(
    set: AccessorySet,
    failure: string,
    owner = this.state.activeAssetSkinId ?? null,
  ): Promise<void> {
    this.state = { ...this.state, activeAccessories: set };
    this.render();
    if (!this.host.inShell()) return;
    try {
      const w = await this.host.invoke<WardrobeState>('set_active_wardrobe_accessories', {
        accessories: set,
        assetSkinId: owner,
        persistToSkin: true,
      });
      if (isObj(w)) this.state = w;
    } catch (e) {
      this.host.log.error(failure, e);
    }
    this.render();
  }

  // ---------- skins ----------

  private chips(): ImportedSkin[] {
    return this.state.importedSkins.filter((s) => !s.pinnedFirst);
  }

  private async applySkin(id: string): Promise<void> {
    try {
      const pair = await this.host.invoke<unknown[]>('apply_wardrobe_skin', { id });
      if (Array.isArray(pair)) {
        this.host.tookPair(pair[0]);
        this.take(pair[1]);
      }
    } catch (e) {
      this.host.log.error('Failed to apply imported skin:', e);
      this.status(String(e), 'err');
    }
  }

  private async deleteSkin(id: string): Promise<void> {
    try {
      const pair = await this.host.invoke<unknown[]>('delete_wardrobe_skin', { id });
      if (Array.isArray(pair)) {
        this.host.tookPair(pair[0]);
        this.take(pair[1]);
      }
    } catch (e) {
      this.host.log.error('Failed to delete imported skin:', e);
    }
  }

  private async editSkin(s: ImportedSkin): Promise<void> {
    let assets: Json = {};
    const rich =
      s.hasCustomParts2D || s.hasCustomParts3D || s.hasSprite2D || s.hasProcedural3D || s.hasGlb3D;
    if (this.host.inShell() && rich) {
      const a = await this.host
        .invoke<Json>('get_wardrobe_skin_assets', { id: s.id })
        .catch(() => ({}));
      if (isObj(a)) assets = a;
    }
    const pkg = skinPackageOf(s, assets);
    try {
      await openPlazaEditor(pkg, normalizePlazaBaseUrl(this.state.plazaBaseUrl), {}, (url) =>
        this.host.inShell() ? this.host.invoke('open_plaza_url', { url }) : this.host.openUrl(url),
      );
    } catch (e) {
      this.status(`打开工坊失败：${String(e)}`, 'err');
    }
  }

  // ---------- accessories ----------

  private listed(): ImportedAccessory[] {
    const id = this.host.catId();
    if (id === 'fintoro') return [];
    const d = stripDimension(id, this.host.renderMode(), this.state.importedSkins);
    return this.state.importedAccessories.filter(
      (a) => acceptsSlot(id, a.slot) && fitsDimension(a, d, this.state.importedSkins),
    );
  }

  /** The chosen cat is an imported character (a sprite or a 3D model), not a cat. */
  currentIsCharacter(): boolean {
    const s = this.currentSkin();
    return !!s && isImportedCharacter(s);
  }

  private currentSkin(): ImportedSkin | null {
    return this.state.importedSkins.find((s) => s.id === this.host.catId()) ?? null;
  }

  private async toggle(r: ImportedAccessory): Promise<void> {
    if (!acceptsSlot(this.host.catId(), r.slot)) return;
    const { set, owner } = toggledSet(
      r,
      this.active(),
      this.state.activeAssetSkinId ?? null,
      this.currentSkin(),
    );
    if (this.dockSlot === r.slot) this.dockOpen = false;
    await this.send(set, 'Failed to toggle accessory:', owner);
  }

  private async remove(r: ImportedAccessory): Promise<void> {
    const ids =
      !r.sourceSkinId && !isCustom(r) && !isCommunity(r)
        ? this.state.importedAccessories
            .filter((o) => !o.sourceSkinId && o.slot === r.slot && o.accessoryId === r.accessoryId)
            .map((o) => o.id)
        : [r.id];
    this.state = {
      ...this.state,
      importedAccessories: this.state.importedAccessories.filter((a) => !ids.includes(a.id)),
    };
    this.render();
    if (!this.host.inShell()) return;
    try {
      for (const id of ids) {
        const w = await this.host.invoke<WardrobeState>('delete_wardrobe_accessory', { id });
        if (isObj(w)) this.state = w;
      }
    } catch (e) {
      this.host.log.error('Failed to delete accessory:', e);
    }
    this.render();
  }

  private wornSlots(): string[] {
    const id = this.host.catId();
    const set = this.active();
    return SLOT_ORDER.filter((s) => {
      if (!acceptsSlot(id, s)) return false;
      const meta = (k: string) => isObj(set[k]) && isObj((set[k] as Json)[s]);
      if (meta('customSlotMeta')) return true;
      if (s !== 'headset' && meta('communitySlotMeta')) return true;
      return s === 'headset' ? set.headset === true : typeof set[s] === 'string' && set[s] !== '';
    });
  }

  // ---------- dock ----------

  private wireDock(): void {
    const x = this.$<HTMLInputElement>('m-adj-x'),
      y = this.$<HTMLInputElement>('m-adj-y'),
      s = this.$<HTMLInputElement>('m-adj-scale');
    for (const r of [x, y, s]) {
      r.addEventListener('input', () => {
        this.writeSlot((set, slot) => {
          const t = isObj(set.transforms) ? set.transforms : {};
          t[slot] = { x: Number(x.value), y: Number(y.value), scale: Number(s.value) };
          set.transforms = t;
        });
        this.later();
      });
      r.addEventListener('change', () => this.now());
    }
    const colour = (id: string, which: 'Color' | 'Accent') => {
      const c = this.$<HTMLInputElement>(id);
      c.addEventListener('pointerdown', () => void this.keepOpen(true));
      c.addEventListener('input', () => {
        this.writeSlot((set, slot) => (set[`${slot}${which}`] = c.value));
        this.later();
      });
      c.addEventListener('change', () => {
        this.now();
        setTimeout(() => void this.keepOpen(false), 260);
      });
    };
    colour('m-adj-primary-color', 'Color');
    colour('m-adj-accent-color', 'Accent');
    this.$('btn-m-adj-reset-tf').addEventListener('click', () => {
      this.writeSlot((set, slot) => {
        const t = isObj(set.transforms) ? set.transforms : {};
        t[slot] = { x: 0, y: 0, scale: 1 };
        set.transforms = t;
      });
      this.now();
    });
    this.$('btn-m-adj-reset-color').addEventListener('click', () => {
      this.writeSlot((set, slot) => {
        const meta = getAccessoryMeta(set[slot]);
        if (!meta) return;
        set[`${slot}Color`] = meta.color;
        set[`${slot}Accent`] = meta.accent;
      });
      this.now();
    });
    this.$('btn-m-adj-unequip').addEventListener('click', () => {
      const slot = this.dockSlot;
      if (!slot) return;
      this.dockOpen = false;
      const { set, owner } = unequippedSet(
        slot,
        this.active(),
        this.state.activeAssetSkinId ?? null,
        this.currentSkin(),
      );
      void this.send(set, 'Failed to unequip accessory slot:', owner);
    });
  }

  private keepOpen(keep: boolean): Promise<unknown> {
    return this.host.inShell()
      ? this.host.invoke('set_wardrobe_keep_open', { keep }).catch(() => {})
      : Promise.resolve();
  }

  private writeSlot(fn: (set: AccessorySet, slot: string) => void): void {
    if (!this.dockSlot) return;
    const set = this.active();
    fn(set, this.dockSlot);
    this.state.activeAccessories = set;
    this.renderDockValues();
  }

  private later(): void {
    clearTimeout(this.sendTimer);
    this.sendTimer = setTimeout(() => void this.commit(), 70);
  }

  private now(): void {
    clearTimeout(this.sendTimer);
    void this.commit();
  }

  private async commit(): Promise<void> {
    if (!this.host.inShell()) return;
    try {
      const w = await this.host.invoke<WardrobeState>('set_active_wardrobe_accessories', {
        accessories: deepCopy(this.active()),
        assetSkinId: this.state.activeAssetSkinId ?? null,
        persistToSkin: true,
      });
      if (isObj(w)) this.state = w;
    } catch (e) {
      this.host.log.error('Failed to commit adjusted accessories:', e);
    }
  }

  // ---------- import ----------

  async importCode(): Promise<void> {
    const input = this.$<HTMLInputElement>('inline-skin-code-input');
    const text = input.value.trim();
    if (!text) return this.status('请先粘贴皮肤码（PL2D-/PL3D-）或饰品码（PLA-）', 'err');
    const up = text.toUpperCase();
    if (up.includes('PLS-') && this.host.installSkill) {
      input.value = '';
      this.host.installSkill(text);
      return;
    }
    const base = normalizePlazaBaseUrl(this.state.plazaBaseUrl);
    const id = this.host.catId();
    if (up.startsWith('PLA-') || up.startsWith('PLA1-')) {
      this.status('正在解析饰品码…', 'info');
      const r = await resolveAccessoryCode(text, base);
      if (r) {
        if (!r.ok) return this.status(r.error, 'err');
        const name = String(r.payload.name ?? '');
        if (!this.host.inShell()) {
          input.value = '';
          return this.status(`预览模式解析饰品成功：${name}`, 'ok');
        }
        const dims = Array.isArray(r.payload.dimensions) ? (r.payload.dimensions as string[]) : [];
        const d = stripDimension(id, this.host.renderMode(), this.state.importedSkins);
        const equip = acceptsSlot(id, String(r.payload.slot)) && dims.includes(d);
        this.status(
          equip
            ? id === 'rivad'
              ? `正在为zu戴上「${name}」…`
              : `正在为小猫戴上「${name}」…`
            : `正在收录「${name}」…`,
          'info',
        );
        try {
          const a = await this.host.invoke<{ wardrobe?: WardrobeState }>(
            'import_wardrobe_accessory',
            {
              payload: r.payload,
              equip,
            },
          );
          if (isObj(a) && isObj(a.wardrobe)) this.state = a.wardrobe;
          input.value = '';
          this.render();
          this.$('inline-plaza-acc-section').scrollIntoView?.({ block: 'nearest' });
          const dim = (dims[0] ?? '2d').toUpperCase();
          this.status(
            id === 'fintoro'
              ? `已收录「${name}」，切回猫咪或zu即可佩戴~`
              : id === 'rivad'
                ? equip
                  ? `已为zu戴上「${name}」（可在下方广场饰品微调位置）`
                  : `已收录「${name}」（zu暂仅支持 3D 帽子与眼镜，切回猫咪即可佩戴~）`
                : equip
                  ? `已直接佩戴「${name}」（可在下方广场饰品调节）`
                  : `已收录「${name}」（仅支持 ${dim} 模式，切换后可佩戴）`,
            'ok',
          );
        } catch (e) {
          this.status(String(e), 'err');
        }
        return;
      }
    }
    this.status('正在解析导出码…', 'info');
    const r = await resolveSkinCode(text, base);
    if (!r.ok) return this.status(r.error, 'err');
    if (!this.host.inShell()) {
      input.value = '';
      return this.status(`预览模式解析成功：${String(r.pkg.title ?? '')}`, 'ok');
    }
    try {
      const a = await this.host.invoke<{ wardrobe?: WardrobeState; skin?: ImportedSkin }>(
        'import_wardrobe_skin',
        {
          payload: r.pkg,
        },
      );
      if (isObj(a) && isObj(a.wardrobe)) this.state = a.wardrobe;
      input.value = '';
      const skin = isObj(a) && isObj(a.skin) ? a.skin : null;
      this.host.revealBreeds(skin?.pinnedFirst === true);
      this.status(`已导入并穿戴「${skin?.name ?? String(r.pkg.title ?? '')}」`, 'ok');
      await this.host.reload();
      this.render();
    } catch (e) {
      this.status(String(e), 'err');
    }
  }

  // ---------- drawing ----------

  render(): void {
    const id = this.host.catId();
    const chips = this.chips();
    this.$('inline-imported-skins-wrap').classList.toggle('hidden', chips.length === 0);
    this.$('inline-imported-skins-count').textContent = String(chips.length);
    const current = chips.find((s) => s.id === id);
    this.$('inline-imported-skins-summary').textContent = current?.name ?? '';
    const list = this.$('inline-imported-skins-list');
    list.replaceChildren();
    for (const s of chips) list.append(this.chip(s, s.id === id));

    const section = this.$('inline-plaza-acc-section');
    section.classList.remove('hidden');
    const body = this.$('inline-acc-collapsible-body');
    const accs = this.listed();
    this.$('inline-acc-count').textContent = String(accs.length);
    const worn = this.wornSlots();
    this.$('inline-acc-worn-summary').textContent = worn.length ? `佩戴 ${worn.length}` : '';
    this.$('btn-inline-acc-clear').classList.toggle('hidden', worn.length === 0);
    const box = this.$('inline-acc-list');
    box.replaceChildren();
    if (id === 'fintoro') {
      box.append(
        Object.assign(this.doc.createElement('p'), {
          className: 'card-note',
          textContent: '配饰仅适用于猫咪',
        }),
      );
      box.firstElementChild?.setAttribute('data-i18n', 'menu.inline_noncat_gear_note');
    }
    const active = this.active();
    for (const r of accs) box.append(this.item(r, isWorn(r, active, this.state.activeAssetSkinId)));
    body.classList.toggle('hidden', false);
    this.renderDock(worn);
  }

  private chip(s: ImportedSkin, active: boolean): HTMLElement {
    const d = this.doc;
    const chip = d.createElement('div');
    chip.className = 'skin-chip' + (active ? ' active' : '');
    chip.dataset.skinId = s.id;
    const sw = d.createElement('span');
    sw.className = 'swatch';
    sw.style.background = typeof s.skin?.furColor === 'string' ? s.skin.furColor : '#d4f044';
    const name = d.createElement('span');
    name.className = 'chip-name';
    name.textContent = s.name || String(s.skin?.name ?? '') || s.id;
    const tag = d.createElement('span');
    tag.className = 'chip-dim';
    tag.textContent =
      s.hasSprite2D || s.hasCustomParts2D
        ? '2D'
        : s.hasProcedural3D || s.hasGlb3D
          ? '3D'
          : s.preferredMode === '2d'
            ? '2D'
            : '3D';
    const edit = actionButton(d, '✎', '在捏猫工坊中编辑', 'edit', () => void this.editSkin(s));
    const del = actionButton(d, '×', '删除此皮肤', 'delete-skin', () => void this.deleteSkin(s.id));
    chip.append(sw, name, tag, edit, del);
    chip.addEventListener('click', () => void this.applySkin(s.id));
    return chip;
  }

  private item(r: ImportedAccessory, worn: boolean): HTMLElement {
    const d = this.doc;
    const it = d.createElement('div');
    it.className = 'acc-item' + (worn ? ' active' : '');
    it.dataset.accessoryId = r.accessoryId;
    it.title = worn ? `${r.name}（点击单独摘下）` : `${r.name}（点击佩戴）`;
    const img = d.createElement('img');
    img.className = 'acc-icon';
    img.alt = '';
    const drawn = svgDataUrl(
      isCustom(r)
        ? r.slot === 'headset'
          ? headsetIconSvg('on')
          : accessoryIconSvg('fish-clip', '#d4f044', '#52f7d4')
        : accessoryIconSvg(r.slot === 'headset' ? 'headset' : r.accessoryId, r.color, r.accent),
    );
    img.src = this.picture(r) ?? drawn;
    img.onerror = () => (img.src = drawn);
    const name = d.createElement('span');
    name.className = 'acc-name';
    name.textContent = r.name;
    it.append(img, name);
    const button = (text: string, title: string, action: string, fn: () => void) =>
      it.append(actionButton(d, text, title, action, fn));
    if (worn) {
      button('−', '单独摘下此饰品（保留在饰品栏）', 'take-off', () => void this.toggle(r));
      button('⚙', '调节位置、缩放与配色', 'adjust', () => {
        this.dockOpen = !(this.dockOpen && this.dockSlot === r.slot);
        this.dockSlot = r.slot;
        this.render();
      });
    }
    button('×', '永久删除此饰品', 'delete', () => void this.remove(r));
    it.addEventListener('click', () => void this.toggle(r));
    return it;
  }

  /** A fetched picture for sticker and uploaded accessories, asked for once. */
  private picture(r: ImportedAccessory): string | null {
    const key = isCustom(r) ? `custom:${r.sourceSkinId ?? ''}:${r.slot}` : r.accessoryId;
    const stamp = `${key}@${r.importedAt ?? 0}`;
    if (this.pictures.has(stamp)) return this.pictures.get(stamp)!;
    if (!this.host.inShell() || this.asking.has(stamp)) return null;
    const sticker = isCommunity(r) && r.communityMode === 'sticker_2d';
    if (!sticker && !(isCustom(r) && r.sourceSkinId)) return null;
    this.asking.add(stamp);
    const got = sticker
      ? this.host
          .invoke<Json>('get_wardrobe_accessory_spec', { id: r.accessoryId })
          .then((spec) => {
            const s = isObj(spec) && isObj(spec.sticker) ? spec.sticker : {};
            return String(s.dataUrl || s.url || '').trim();
          })
      : this.host.invoke<Json>('get_wardrobe_skin_assets', { id: r.sourceSkinId }).then((a) => {
          const slots = isObj(a) && isObj(a.customSlotAccessories) ? a.customSlotAccessories : {};
          return isObj(slots[r.slot]) ? String((slots[r.slot] as Json).dataUrl ?? '') : '';
        });
    void got
      .then((url) => {
        if (url) {
          this.pictures.set(stamp, url);
          this.render();
        }
      })
      .catch(() => {})
      .finally(() => this.asking.delete(stamp));
    return null;
  }

  private renderDock(worn: string[]): void {
    const dock = this.$('inline-acc-adjust-dock');
    const open = this.dockOpen && worn.length > 0;
    dock.classList.toggle('hidden', !open);
    if (!open) return;
    if (!this.dockSlot || !worn.includes(this.dockSlot)) this.dockSlot = worn[0]!;
    const slot = this.dockSlot;
    const set = this.active();
    const pills = this.$('m-adj-slot-pills');
    pills.replaceChildren();
    if (worn.length > 1)
      for (const s of worn) {
        const b = this.doc.createElement('button');
        b.type = 'button';
        b.className = 'pill' + (s === slot ? ' active' : '');
        b.textContent = `${SLOT_EMOJI[s]} ${SLOT_LABELS[s]}`;
        b.addEventListener('click', () => {
          this.dockSlot = s;
          this.render();
        });
        pills.append(b);
      }
    const entry = (k: string) =>
      isObj(set[k]) && isObj((set[k] as Json)[slot]) ? ((set[k] as Json)[slot] as Json) : null;
    const custom = entry('customSlotMeta');
    const community = slot !== 'headset' ? entry('communitySlotMeta') : null;
    const meta = !custom && !community ? getAccessoryMeta(set[slot]) : null;
    this.$('m-adj-name').textContent = custom
      ? String(custom.name || `${SLOT_LABELS[slot]}自定义`)
      : community
        ? String(community.name || `${SLOT_LABELS[slot]}社区饰品`)
        : slot === 'headset'
          ? 'Purrlin 电竞耳机'
          : (meta?.name ?? String(set[slot] ?? SLOT_LABELS[slot]));
    const colours = !!meta?.recolorable && (slot === 'headTop' || slot === 'neck');
    this.$('m-adj-color-row').classList.toggle('hidden', !colours);
    if (colours && meta) {
      this.$<HTMLInputElement>('m-adj-primary-color').value = String(
        set[`${slot}Color`] || meta.color,
      );
      this.$<HTMLInputElement>('m-adj-accent-color').value = String(
        set[`${slot}Accent`] || meta.accent,
      );
    }
    showTransform(this.doc, 'm-adj', slotTransform(set, slot), true);
  }

  private renderDockValues(): void {
    if (this.dockSlot)
      showTransform(this.doc, 'm-adj', slotTransform(this.active(), this.dockSlot), false);
  }
}
