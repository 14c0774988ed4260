// A fresh Web Audio context, for the pages' sound objects that keep one of their own.

export type AudioContextFactory = () => AudioContext | null;

/** A new audio context, or null where the page has no Web Audio or refuses one. */
export const newAudioContext: AudioContextFactory = () => {
  const g = globalThis as typeof globalThis & {
    AudioContext?: new () => AudioContext;
    webkitAudioContext?: new () => AudioContext;
  };
  const Ctor = g.AudioContext ?? g.webkitAudioContext;
  try {
    return Ctor ? new Ctor() : null;
  } catch {
    return null;
  }
};
