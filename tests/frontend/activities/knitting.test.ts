import { describe, expect, it } from 'vitest';
import {
  knittingView,
  mergeKnitting,
  normalizeKnitting,
} from '../../../frontend/src/models/knittingState';

describe('knitting record', () => {
  it.each([
    [
      'a numeric string counts',
      { totalSeconds: '6000' },
      { totalSeconds: 6000, santaHatUnlocked: true },
    ],
    ['time is capped', { totalSeconds: 1e9 }, { totalSeconds: 534600 }],
    ['progressSeconds counts too', { progressSeconds: 120 }, { totalSeconds: 120 }],
    ['the hat is worn only once made', { wearSantaHat: true }, { wearSantaHat: false }],
    ['enabled unless switched off', {}, { enabled: true, sessionsCount: 0 }],
    ['not an object gives the defaults', 'x', { enabled: true, totalSeconds: 0 }],
  ])('%s', (_name, value, expected) => {
    expect(normalizeKnitting(value)).toMatchObject(expected);
  });

  it('a blank record keeps the progress, the switch and the worn hat', () => {
    const current = { totalSeconds: 6000, wearSantaHat: true, enabled: false, sessionsCount: 3 };
    expect(mergeKnitting(current, { totalSeconds: 0, sessionsCount: 0 })).toMatchObject({
      totalSeconds: 6000,
      santaHatUnlocked: true,
      wearSantaHat: true,
      enabled: false,
      sessionsCount: 3,
    });
  });

  it('switching off is not blank, and taking the hat off is kept', () => {
    const current = { totalSeconds: 6000, wearSantaHat: true };
    expect(mergeKnitting(current, { enabled: false })).toMatchObject({ enabled: false });
    expect(mergeKnitting(current, { wearSantaHat: false })).toMatchObject({ wearSantaHat: false });
  });

  it('counters take the larger side', () => {
    expect(
      mergeKnitting(
        { totalSeconds: 100, sessionsCount: 5 },
        { totalSeconds: 40, sessionsCount: 7 },
      ),
    ).toMatchObject({
      totalSeconds: 100,
      sessionsCount: 7,
    });
  });

  it.each([
    [0, 0],
    [0.24 * 5400, 0],
    [0.25 * 5400, 1],
    [0.65 * 5400, 2],
    [5400, 3],
  ])('%s seconds show stage %s', (seconds, stage) => {
    expect(knittingView(normalizeKnitting({ totalSeconds: seconds })).stage).toBe(stage);
  });
});
