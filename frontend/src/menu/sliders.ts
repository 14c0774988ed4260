// The scale, opacity and volume sliders: the pet previews a value while the slider is held and
// the setting is sent when it is let go; the labels reset each to its default and the mute
// button flips the sound.

import { byId } from '../pages/dom';
import { clamp, shownOpacity, shownScale, shownVolume } from './controls';
import type { MenuHost } from './menuHost';

type SlidersHost = Pick<
  MenuHost,
  'document' | 'bridge' | 'settings' | 'sendSettingsChange' | 'translate'
>;
type Flag = 'scale' | 'opacity' | 'volume';

export class Sliders {
  private dragging: Record<Flag, boolean> = { scale: false, opacity: false, volume: false };

  constructor(private readonly host: SlidersHost) {}

  private el<T extends HTMLElement = HTMLElement>(id: string): T {
    return byId<T>(id, this.host.document);
  }

  private preview(cmd: string, args: Record<string, unknown>): void {
    void this.host.bridge.invoke(cmd, args).catch(() => {});
  }

  install(): void {
    const slider = (
      id: string,
      flag: Flag,
      preview: (v: number) => void,
      commit: (v: number) => void,
    ) => {
      const input = this.el<HTMLInputElement>(id);
      const held = (on: boolean) => () => {
        this.dragging[flag] = on;
      };
      input.addEventListener('pointerdown', held(true));
      input.addEventListener('pointerup', held(false));
      input.addEventListener('pointercancel', held(false));
      input.addEventListener('input', () => {
        const v = Number(input.value);
        if (this.dragging[flag]) preview(v);
        this.renderLabels(id, v);
      });
      input.addEventListener('change', () => {
        this.dragging[flag] = false;
        commit(Number(input.value));
      });
    };
    const send = (patch: Parameters<SlidersHost['sendSettingsChange']>[0]) =>
      this.host.sendSettingsChange(patch);
    slider(
      'scale-slider',
      'scale',
      (v) => this.preview('preview_scale', { scale: clamp(v / 100, 0.2, 1.5) }),
      (v) => send({ scale: clamp(v / 100, 0.2, 1.5) }),
    );
    slider(
      'opacity-slider',
      'opacity',
      (v) => this.preview('preview_opacity', { opacity: clamp(v / 100, 0.2, 1) }),
      (v) => send({ opacity: clamp(v / 100, 0.2, 1) }),
    );
    slider(
      'volume-slider',
      'volume',
      (v) => {
        const volume = clamp(v / 100, 0, 1);
        this.preview('preview_sound_volume', { volume, muted: volume <= 0.001 });
      },
      (v) => {
        const volume = clamp(v / 100, 0, 1);
        send({ soundVolume: volume, soundMuted: volume <= 0.001 });
      },
    );
  }

  /** A click on a slider's label puts it back to its default; true when it was one. */
  click(target: Element): boolean {
    if (target.closest('#scale-value')) {
      this.preview('preview_scale', { scale: 1 });
      this.host.sendSettingsChange({ scale: 1 });
      return true;
    }
    if (target.closest('#opacity-value')) {
      this.preview('preview_opacity', { opacity: 1 });
      this.host.sendSettingsChange({ opacity: 1 });
      return true;
    }
    if (target.closest('#volume-value')) {
      this.resetVolume();
      return true;
    }
    return false;
  }

  toggleMute(): void {
    const { volume, muted } = shownVolume(this.host.settings());
    if (muted) {
      const v = volume <= 0.001 ? 0.5 : volume;
      this.preview('preview_sound_volume', { volume: v, muted: false });
      this.host.sendSettingsChange({ soundMuted: false, soundVolume: v });
    } else {
      this.preview('preview_sound_volume', { volume, muted: true });
      this.host.sendSettingsChange({ soundMuted: true });
    }
  }

  private resetVolume(): void {
    const { volume, muted } = shownVolume(this.host.settings());
    const v = muted || volume <= 0.001 ? (volume <= 0.001 ? 1 : volume) : 1;
    this.preview('preview_sound_volume', { volume: v, muted: false });
    this.host.sendSettingsChange({ soundVolume: v, soundMuted: false });
  }

  render(): void {
    const s = this.host.settings();
    const set = (id: string, flag: Flag, value: number) => {
      const input = this.el<HTMLInputElement>(id);
      if (!this.dragging[flag]) input.value = String(value);
      this.renderLabels(id, Number(input.value));
    };
    set('scale-slider', 'scale', Math.round(shownScale(s) * 100));
    set('opacity-slider', 'opacity', Math.round(shownOpacity(s) * 100));
    const { volume, muted } = shownVolume(s);
    set('volume-slider', 'volume', muted ? 0 : Math.round(volume * 100));
    const mute = this.el('btn-volume-mute');
    mute.textContent = muted ? '🔇' : '🔊';
  }

  // Labels and the style sheet's position while a slider moves under the pointer.
  private renderLabels(id: string, value: number): void {
    const input = this.el<HTMLInputElement>(id);
    if (id === 'scale-slider') {
      const pct = clamp(Math.round(value), 20, 150);
      this.el('scale-value').textContent = `${pct}%`;
      input.style.setProperty('--pct', `${(((value - 20) / 130) * 100).toFixed(1)}%`);
    } else if (id === 'opacity-slider') {
      const pct = clamp(Math.round(value), 20, 100);
      this.el('opacity-value').textContent = `${pct}%`;
      input.style.setProperty('--pct', `${(((value - 20) / 80) * 100).toFixed(1)}%`);
    } else {
      const muted = value / 100 <= 0.001;
      this.el('volume-value').textContent = muted
        ? this.host.translate('menu.muted_short')
        : `${Math.round(value)}%`;
      input.style.setProperty('--pct', `${value.toFixed(1)}%`);
    }
  }
}
