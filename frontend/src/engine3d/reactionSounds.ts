/** The sounds the 3D cat's reactions play (the page's sound engine). */
export interface ReactionSounds {
  playBoopSneeze(): void;
  playDizzy(): void;
  playSoftLand(): void;
  playTailFlick(yowl: boolean): void;
  setPurrIntensity(value: number, tone?: 'normal' | 'chin' | 'knead'): void;
  playTreatLick?(): void;
  playTreatSwat?(): void;
  playTreatFinish?(): void;
  /** The volume of the characters' own sounds, 0 when muted. */
  getExternalSfxVolume?(): number;
  prewarmHandoverYowl?(): void;
  stopHandoverYowl?(): void;
  /** The film's squabble: only the cat against the cat, cut short. */
  playHandoverSquabble?(left: 'cat', right: 'cat', length: 'short'): void;
}
