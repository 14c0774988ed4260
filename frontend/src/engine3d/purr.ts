// The purr follows a treat being licked, a scratched chin or a pet head; the sound engine hears only
// changes that matter.

import type { ReactionSounds } from './reactionSounds';

export type PurrTone = 'normal' | 'chin';

/** What the purr follows this frame. */
export interface PurrMood {
  privacy: boolean;
  held: boolean;
  dizzy: boolean;
  licking: boolean;
  chin: number;
  petted: boolean;
}

export function purrFor(m: PurrMood): { value: number; tone: PurrTone } {
  if (m.privacy || m.held || m.dizzy) return { value: 0, tone: 'normal' };
  if (m.licking) return { value: 0.76, tone: 'normal' };
  if (m.chin > 0.25) return { value: m.chin, tone: 'chin' };
  return { value: m.petted ? 0.85 : 0, tone: 'normal' };
}

export class PurrVoice {
  private value = 0;
  private tone: PurrTone = 'normal';

  constructor(private readonly sound: ReactionSounds | null) {}

  update(mood: PurrMood): void {
    const next = purrFor(mood);
    if (Math.abs(next.value - this.value) < 0.05 && next.tone === this.tone) return;
    this.set(next.value, next.tone);
  }

  /** Stops a purr at once (behind the hand-over film the seated cat does not purr). */
  silence(): void {
    if (this.value !== 0) this.set(0, 'normal');
  }

  private set(value: number, tone: PurrTone): void {
    this.value = value;
    this.tone = tone;
    this.sound?.setPurrIntensity(value, tone);
  }
}
