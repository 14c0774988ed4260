// The accessories tab: the imported accessories of the shown dimension as tiles, worn or taken off
// on a click (a cat's own slots only), adjusted, recoloured on the community site or deleted.

import { acceptsSlot, deepCopy, defaultActiveAccessories } from '../../models/catModel';
import { byId } from '../../pages/dom';
import { getAccessoryMeta } from '../catalog';
import { actionButton, element } from '../dom';
import { accessoryIconSvg, headsetIconSvg, svgDataUrl } from '../icons';
import {
  SLOT_LABELS,
  accessoryMode,
  anyWorn,
  isCommunity,
  isCustom,
  isObj,
  isWorn,
  toggledSet,
  unequippedSet,
  type AccessorySet,
  type ImportedAccessory,
  type Json,
  type Mode,
  type WardrobeState,
} from '../model';
import type { AdjustDock } from './adjustDock';
import type { WardrobeHost } from './host';

interface AccessoriesHost extends Pick<
  WardrobeHost,
  | 'doc'
  | 'bridge'
  | 'wardrobe'
  | 'view'
  | 'catId'
  | 'currentCat'
  | 'currentSkin'
  | 'active'
  | 'redraw'
  | 'takeWardrobe'
  | 'dropCurrentSkinThumb'
  | 'openEditor'
  | 'skinPackage'
> {
  setWardrobe(w: WardrobeState): void;
  thumbBox(key: string | null, fallback: string): HTMLElement;
  accessoryKey(r: ImportedAccessory): string | null;
}

type Dock = Pick<AdjustDock, 'isOpenFor' | 'openFor' | 'close'>;

const dimLabel = (m: Mode) => (m === '2d' ? '2D' : '3D');

export class AccessoriesTab {
  constructor(
    private readonly host: AccessoriesHost,
    private readonly dock: Dock,
  ) {}

  private $<T extends HTMLElement = HTMLElement>(id: string): T {
    return byId<T>(id, this.host.doc);
  }

  private async sendSet(
    set: AccessorySet,
    owner: string | null,
    failure: string,
  ): Promise<boolean> {
    this.host.setWardrobe({ ...this.host.wardrobe(), activeAccessories: set });
    this.host.redraw();
    if (!this.host.bridge.native) return true;
    try {
      const w = await this.host.bridge.invoke<WardrobeState>('set_active_wardrobe_accessories', {
        accessories: set,
        assetSkinId: owner,
        persistToSkin: true,
      });
      if (isObj(w)) this.host.takeWardrobe(w);
      this.host.redraw();
      return true;
    } catch (e) {
      console.error(failure, e);
      return false;
    }
  }

  async toggle(r: ImportedAccessory): Promise<void> {
    const active = this.host.active();
    const wasWorn = isWorn(r, active, this.host.wardrobe().activeAssetSkinId);
    const { set, owner } = toggledSet(
      r,
      active,
      this.host.wardrobe().activeAssetSkinId ?? null,
      this.host.currentSkin(),
    );
    if (wasWorn) this.dock.close(r.slot);
    if (await this.sendSet(set, owner, 'Failed to toggle accessory:'))
      this.host.dropCurrentSkinThumb();
    this.host.redraw();
  }

  async unequip(slot: string): Promise<void> {
    const { set, owner } = unequippedSet(
      slot,
      this.host.active(),
      this.host.wardrobe().activeAssetSkinId ?? null,
      this.host.currentSkin(),
    );
    await this.sendSet(set, owner, 'Failed to unequip accessory slot:');
  }

  async clearAll(): Promise<void> {
    this.dock.close();
    await this.sendSet(
      defaultActiveAccessories(),
      this.host.wardrobe().activeAssetSkinId ?? null,
      'Failed to clear accessories:',
    );
  }

  private async deleteAccessory(r: ImportedAccessory): Promise<void> {
    const ids = [r.id];
    if (!r.sourceSkinId && !isCustom(r))
      for (const o of this.host.wardrobe().importedAccessories)
        if (
          o.id !== r.id &&
          o.slot === r.slot &&
          o.accessoryId === r.accessoryId &&
          !o.sourceSkinId &&
          !isCustom(o)
        )
          ids.push(o.id);
    if (!this.host.bridge.native) {
      const w = this.host.wardrobe();
      this.host.setWardrobe({
        ...w,
        importedAccessories: w.importedAccessories.filter((a) => !ids.includes(a.id)),
      });
      this.host.redraw();
      return;
    }
    try {
      for (const id of ids) {
        const w = await this.host.bridge.invoke<WardrobeState>('delete_wardrobe_accessory', { id });
        if (isObj(w)) this.host.takeWardrobe(w);
      }
    } catch (e) {
      console.error('Failed to delete accessory:', e);
    }
    this.host.redraw();
  }

  private async editAccessory(r: ImportedAccessory): Promise<void> {
    const src = r.sourceSkinId
      ? this.host.wardrobe().importedSkins.find((s) => s.id === r.sourceSkinId)
      : undefined;
    if (src)
      return this.host.openEditor(await this.host.skinPackage(src), { tab: 'acc', slot: r.slot });
    const cat = this.host.currentCat();
    if (!cat) return;
    const mode = accessoryMode(r, this.host.wardrobe());
    const set = deepCopy(this.host.active()) as Json;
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
    await this.host.openEditor(pkg, { tab: 'acc', slot: r.slot });
  }

  draw(accs: ImportedAccessory[]): void {
    const label = dimLabel(this.host.view());
    const active = this.host.active();
    this.$('wardrobe-acc-imported-label').textContent = `已导入饰品 · ${label}`;
    this.$('wardrobe-acc-count').textContent = String(accs.length);
    const empty = this.$('wardrobe-acc-empty');
    empty.textContent = `暂无 ${label} 导入饰品，导入带有饰品的 ${label} 皮肤后会自动收录在这里，可自由叠戴、修改或删除。`;
    empty.classList.toggle('hidden', accs.length > 0);
    this.$('btn-acc-clear-all').classList.toggle('w-hidden', !anyWorn(active));
    const box = this.$('wardrobe-acc-list');
    box.replaceChildren();
    const id = this.host.catId();
    for (const r of accs) {
      const worn = isWorn(r, active, this.host.wardrobe().activeAssetSkinId);
      const locked = !acceptsSlot(id, r.slot);
      const tile = element('div', 'w-tile');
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
      tile.append(this.host.thumbBox(this.host.accessoryKey(r), fallback));
      tile.append(element('span', 'w-badge', worn ? '佩戴中' : (SLOT_LABELS[r.slot] ?? r.slot)));
      tile.append(element('div', 'w-tile-name', r.name));
      const actions = element('div', 'w-actions');
      const add = (text: string, title: string, action: string, fn: () => void) =>
        actions.append(actionButton(this.host.doc, text, title, action, fn));
      if (worn && !locked) {
        add('摘下', '单独摘下此饰品（保留在饰品库）', 'take-off', () => void this.toggle(r));
        const open = this.dock.isOpenFor(r.slot);
        add('调节', open ? '收起调节界面' : '调节此饰品的位置、大小与配色', 'adjust', () => {
          if (open) this.dock.close();
          else this.dock.openFor(r.slot);
          this.host.redraw();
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
}
