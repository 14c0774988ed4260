// The page's shared sound engine, with its samples from the front-end store.

import { SoundEngine } from './engine';
import { newAudioContext } from './newContext';
import type { SampleKey } from './samples';
import purrUrl from '../../assets/audio/purr.mp3?url';
import tailYowlUrl from '../../assets/audio/tail_poke_yowl.mp3?url';
import handoverYowlUrl from '../../assets/audio/handover_yowl.mp3?url';

export {
  SoundEngine,
  normalizeVolume,
  type PurrTone,
  type SquabbleLength,
  type SoundEngineDeps,
} from './engine';
export { yowlMouth, YOWL_CUE, type MouthShape } from './yowl';
export { TREAT_FLAVORS, treatFlavor, type TreatFlavor, type TreatFlavorId } from './flavors';
export type { SquabbleSide, FishingSound } from './calls';
export type { SampleKey } from './samples';

const typing = import.meta.glob<string>('../../assets/audio/typing/*.mp3', {
  eager: true,
  query: '?url',
  import: 'default',
});
const others: Partial<Record<SampleKey, string>> = {
  purr: purrUrl,
  tail_poke_yowl: tailYowlUrl,
  handover_yowl: handoverYowlUrl,
};

export function sampleUrl(key: SampleKey): string {
  return others[key] ?? typing[`../../assets/audio/typing/${key}.mp3`] ?? '';
}

export const soundEngine = new SoundEngine({
  createContext: newAudioContext,
  sampleUrl,
  fetch: (url) => fetch(url),
  now: () => performance.now(),
  random: Math.random,
  document: typeof document === 'undefined' ? null : document,
  window: typeof window === 'undefined' ? null : window,
  mediaDevices: () => (typeof navigator === 'undefined' ? null : (navigator.mediaDevices ?? null)),
});
