// The presets tab: the built-in cats and the imported skins of the shown dimension as tiles, each
// applied on a click, an imported one also edited on the community site or deleted.

import type { CatSkinConfig } from '../../models/catModel';
import { byId } from '../../pages/dom';
import { actionButton, element } from '../dom';
import { rivadIconSvg, svgDataUrl } from '../icons';
import { catThumbKey, type ImportedSkin, type Mode } from '../model';
import type { Settings, WardrobeHost } from './host';

// The whale is never drawn into a thumbnail: its tile shows its own idle picture.
const FINTORO_PICTURE = new URL('../../../assets/fintoro/notail_idle.webp', import.meta.url).href;

interface PresetsHost extends Pick<
  WardrobeHost,
  'doc' | 'bridge' | 'settings' | 'view' | 'catId' | 'redraw' | 'patchSettings' | 'setStatus'
> {
  thumbBox(key: string | null, fallback: string): HTMLElement;
  setSettings(s: Settings): void;
  setView(m: Mode): void;
  takePair(pair: unknown): void;
  reloadCats(): Promise<void>;
  openEditor: WardrobeHost['openEditor'];
  skinPackage: WardrobeHost['skinPackage'];
}

const dimLabel = (m: Mode) => (m === '2d' ? '2D' : '3D');

export class PresetsTab {
  constructor(private readonly host: PresetsHost) {}

  private $<T extends HTMLElement = HTMLElement>(id: string): T {
    return byId<T>(id, this.host.doc);
  }

  placeholder(c: CatSkinConfig | null): string {
    const fur = typeof c?.furColor === 'string' ? c.furColor : '#24262e';
    const eye = typeof c?.eyeColorTop === 'string' ? c.eyeColorTop : '#d4f044';
    return svgDataUrl(
      `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><path d="M22 40 L30 14 L44 32 L56 32 L70 14 L78 40 Q84 80 50 84 Q16 80 22 40 Z" fill="${safe(fur)}"/><circle cx="38" cy="52" r="6" fill="${safe(eye)}"/><circle cx="62" cy="52" r="6" fill="${safe(eye)}"/></svg>`,
    );
  }

  drawPresets(presets: CatSkinConfig[]): void {
    const box = this.$('wardrobe-builtin-pills');
    box.replaceChildren();
    for (const c of presets) {
      const mode: Mode = c.id === 'rivad' ? '3d' : c.id === 'fintoro' ? '2d' : this.host.view();
      const tile = element('div', 'w-tile');
      tile.tabIndex = 0;
      tile.dataset.catId = c.id;
      tile.classList.toggle('active', c.id === this.host.catId());
      tile.title = `${c.name}（${mode.toUpperCase()}）`;
      const fallback =
        c.id === 'rivad'
          ? svgDataUrl(rivadIconSvg())
          : c.id === 'fintoro'
            ? FINTORO_PICTURE
            : this.placeholder(c);
      tile.append(
        this.host.thumbBox(c.id === 'fintoro' ? null : catThumbKey(mode, c.id), fallback),
      );
      tile.append(element('div', 'w-tile-name', `${c.emoji ?? ''} ${c.name}`.trim()));
      const go = () => void this.applyPreset(c.id);
      tile.addEventListener('click', go);
      tile.addEventListener('keydown', (e) => {
        if (e.key === 'Enter' || e.key === ' ') go();
      });
      box.append(tile);
    }
  }

  drawSkins(skins: ImportedSkin[]): void {
    const label = dimLabel(this.host.view());
    this.$('wardrobe-imported-label').textContent = `我的领养 · ${label}`;
    this.$('wardrobe-imported-count').textContent = String(skins.length);
    const empty = this.$('wardrobe-imported-empty');
    empty.textContent = `暂无 ${label} 导入猫咪，复制 ${this.host.view() === '2d' ? 'PL2D-' : 'PL3D-'} 导出码粘贴到上方即可换装~`;
    empty.classList.toggle('hidden', skins.length > 0);
    const box = this.$('wardrobe-imported-list');
    box.replaceChildren();
    for (const s of skins) {
      const tile = element('div', 'w-tile');
      tile.tabIndex = 0;
      tile.dataset.skinId = s.id;
      tile.classList.toggle('active', s.id === this.host.catId());
      tile.title = `点击换装：${s.name}（${s.shortCode}）`;
      tile.append(
        this.host.thumbBox(catThumbKey(this.host.view(), s.id), this.placeholder(s.skin)),
      );
      tile.append(element('div', 'w-tile-name', s.name));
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
      tile.append(element('div', 'w-tile-sub', kind + s.shortCode));
      const actions = element('div', 'w-actions');
      const edit = actionButton(
        this.host.doc,
        '修改',
        '在捏猫网页中修改此预设',
        'edit',
        () => void this.host.skinPackage(s).then((p) => this.host.openEditor(p)),
      );
      const del = actionButton(
        this.host.doc,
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

  private async applyPreset(id: string): Promise<void> {
    const d: Mode = id === 'rivad' ? '3d' : this.host.view();
    if (!this.host.bridge.native) {
      this.host.setSettings({ ...this.host.settings(), catBreed: id });
      this.host.setView(d);
      this.host.redraw();
      return;
    }
    try {
      this.host.takePair(await this.host.bridge.invoke('apply_wardrobe_skin', { id }));
      this.host.setView(d);
      if (this.host.settings().renderMode !== d) await this.host.patchSettings({ renderMode: d });
      else this.host.redraw();
    } catch (e) {
      console.error('Failed to switch built-in cat:', e);
    }
  }

  private async applySkin(id: string): Promise<void> {
    if (!this.host.bridge.native) {
      this.host.setSettings({ ...this.host.settings(), catBreed: id });
      this.host.redraw();
      return;
    }
    try {
      this.host.takePair(await this.host.bridge.invoke('apply_wardrobe_skin', { id }));
      this.host.redraw();
    } catch (e) {
      console.error('Failed to apply imported skin:', e);
    }
  }

  private async deleteSkin(id: string): Promise<void> {
    if (!this.host.bridge.native) return;
    try {
      this.host.takePair(await this.host.bridge.invoke('delete_wardrobe_skin', { id }));
      await this.host.reloadCats();
      this.host.redraw();
    } catch (e) {
      this.host.setStatus('wardrobe-import-status', `删除失败：${String(e)}`, 'err');
    }
  }
}

function safe(c: string): string {
  return c.replace(/[^A-Za-z0-9#(),.% -]/g, '') || '#24262e';
}
