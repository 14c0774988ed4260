// Pasting a share code: an accessory code (PLA-) is imported and worn when the cat can wear it in
// this dimension, a skin code (PL2D-/PL3D-) is imported and put on; outside the app both are only
// read. The outcome shows in the box's status line.

import { acceptsSlot } from '../../models/catModel';
import { resolveAccessoryCode, resolveSkinCode } from '../codec';
import { catThumbKey, isObj, type ImportedSkin, type Mode, type WardrobeState } from '../model';
import type { Settings, WardrobeHost } from './host';

interface ImportHost extends Pick<
  WardrobeHost,
  'bridge' | 'settings' | 'view' | 'catId' | 'redraw' | 'takeWardrobe' | 'setStatus'
> {
  base(): string;
  setSettings(s: Settings): void;
  setView(m: Mode): void;
  setTab(tab: 'presets' | 'accessories'): void;
  reloadCats(): Promise<void>;
  dropThumb(key: string, onDisk: boolean): void;
}

export class CodeImport {
  constructor(private readonly host: ImportHost) {}

  async run(input: HTMLInputElement, statusId: string): Promise<void> {
    const text = input.value.trim();
    if (!text) {
      this.host.setStatus(statusId, '请先粘贴皮肤码（PL2D-/PL3D-）或饰品码（PLA-）', 'err');
      return;
    }
    const up = text.toUpperCase();
    if (up.startsWith('PLA-') || up.startsWith('PLA1-'))
      this.host.setStatus(statusId, '正在解析饰品码…', 'info');
    const acc = await resolveAccessoryCode(text, this.host.base());
    if (acc) {
      if (!acc.ok) return this.host.setStatus(statusId, acc.error, 'err');
      const p = acc.payload;
      const name = String(p.name ?? '');
      const dims = Array.isArray(p.dimensions) ? (p.dimensions as string[]) : ['3d', '2d'];
      if (!this.host.bridge.native) {
        input.value = '';
        return this.host.setStatus(statusId, `预览模式解析饰品成功：「${name}」`, 'ok');
      }
      const equip =
        acceptsSlot(this.host.catId(), String(p.slot)) && dims.includes(this.host.view());
      try {
        const r = await this.host.bridge.invoke<{ wardrobe?: WardrobeState }>(
          'import_wardrobe_accessory',
          { payload: p, equip },
        );
        if (isObj(r) && isObj(r.wardrobe)) this.host.takeWardrobe(r.wardrobe);
        input.value = '';
        this.host.setTab('accessories');
        const msg = !dims.includes(this.host.view())
          ? `✓ 已收录「${name}」（仅支持 ${(dims[0] ?? '2d').toUpperCase()} 模式，切换后可佩戴）`
          : equip
            ? `✓ 已导入并佩戴「${name}」`
            : `✓ 已收录「${name}」（当前角色暂不支持该槽位，切回猫咪即可佩戴）`;
        this.host.setStatus(statusId, msg, 'ok');
        this.host.redraw();
      } catch (e) {
        this.host.setStatus(statusId, `导入失败：${String(e)}`, 'err');
      }
      return;
    }
    this.host.setStatus(statusId, '正在解析导出码…', 'info');
    const skin = await resolveSkinCode(text, this.host.base());
    if (!skin.ok) return this.host.setStatus(statusId, skin.error, 'err');
    if (!this.host.bridge.native) {
      input.value = '';
      return this.host.setStatus(
        statusId,
        `预览模式解析成功：「${String(skin.pkg.title ?? '')}」`,
        'ok',
      );
    }
    try {
      const r = await this.host.bridge.invoke<{ wardrobe?: WardrobeState; skin?: ImportedSkin }>(
        'import_wardrobe_skin',
        {
          payload: skin.pkg,
        },
      );
      if (isObj(r) && isObj(r.wardrobe)) this.host.takeWardrobe(r.wardrobe);
      await this.host.reloadCats();
      try {
        const s = await this.host.bridge.invoke<Settings>('get_settings');
        if (isObj(s)) this.host.setSettings(s);
      } catch (e) {
        console.error(e);
      }
      this.host.setView(this.host.settings().renderMode === '2d' ? '2d' : '3d');
      const rec = isObj(r) && isObj(r.skin) ? r.skin : null;
      if (rec) this.host.dropThumb(catThumbKey(this.host.view(), rec.id), false);
      input.value = '';
      const name = rec?.name ?? String(skin.pkg.title ?? '');
      const code = rec?.shortCode ?? String(skin.pkg.shortCode ?? '');
      this.host.setStatus(statusId, `✓ 已导入并换装「${name}」（${code}）`, 'ok');
      this.host.redraw();
    } catch (e) {
      this.host.setStatus(statusId, `导入失败：${String(e)}`, 'err');
    }
  }
}
