// The drawn cat's face as the pose sets it each frame: what the face, eyes and ears draw from.

/** The face's moving parts, each 0 ... 1 unless noted. */
export interface Expression {
  faceTurn: number;
  hunch: number;
  blink: number;
  gazeX: number;
  gazeY: number;
  typingEnergy: number;
  privacyFade: number;
  sleep: number;
  curiosity: number;
  scruff: number;
  anger: number;
  crossEyes: number;
  dizzy: number;
  /** Radians. */
  dizzyPhase: number;
  yawn: number;
  yowl: number;
  stretch: number;
  groom: number;
  squint: number;
  slowBlink: number;
  doze: number;
  chin: number;
  knead: number;
  treatBliss: number;
  treatImpatience: number;
  tailGlance: number;
  lick: number;
  earPerk: number;
  earTwitch: number;
  earFlick: number;
  groomEarPress: number;
  elapsed: number;
}

export const restExpression = (): Expression => ({
  faceTurn: 0,
  hunch: 0,
  blink: 0,
  gazeX: 0,
  gazeY: 0,
  typingEnergy: 0,
  privacyFade: 0,
  sleep: 0,
  curiosity: 0,
  scruff: 0,
  anger: 0,
  crossEyes: 0,
  dizzy: 0,
  dizzyPhase: 0,
  yawn: 0,
  yowl: 0,
  stretch: 0,
  groom: 0,
  squint: 0,
  slowBlink: 0,
  doze: 0,
  chin: 0,
  knead: 0,
  treatBliss: 0,
  treatImpatience: 0,
  tailGlance: 0,
  lick: 0,
  earPerk: 0,
  earTwitch: 0,
  earFlick: 0,
  groomEarPress: 0,
  elapsed: 0,
});
