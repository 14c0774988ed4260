// Reaction timings both cat engines share, in seconds: how long a boop, a dizzy spell or a bout of
// crossness lasts, and when the cat falls asleep. The 2D engine counts in milliseconds (× 1000).

export const REACTION = {
  boop: 1.65,
  /** The sneeze comes this long into a boop; the head shakes for as long again. */
  sneezeAt: 0.42,
  dizzy: 3.8,
  /** Landing from the scruff while dizzy keeps the spell going at least this long. */
  dizzyAfterLanding: 2.8,
  /** The dizzy sound plays at most this often. */
  dizzySoundGap: 2.4,
  tailPokeWindow: 6,
  tailPokesToYowl: 3,
  tailGlance: 1.55,
  crossCalm: 4.5,
  crossCalmQuiet: 3.2,
  crossCooldown: 8,
  crossAt: 0.62,
  mashWindow: 0.18,
  mashAnnoy: 0.32,
  curious: 2.2,
  sleepAfter: 28,
  sleepAfterEmbedded: 20,
  happyDemo: 2.6,
  chinDemo: 2.8,
  scruffDemo: 2.6,
  curiousDemo: 3.6,
} as const;
