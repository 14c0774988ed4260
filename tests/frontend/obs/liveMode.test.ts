import { describe, expect, it } from 'vitest';
import { isLiveWindow } from '../../../frontend/src/obs/liveMode';

describe('overlay page live window', () => {
  it.each([
    ['?live=1', true],
    ['?live=true', true],
    ['?token=abc&live=1', true],
    ['', false],
    ['?live=0', false],
    ['?live=TRUE', false],
    ['?live', false],
  ])('%s → %s', (search, live) => {
    expect(isLiveWindow(search)).toBe(live);
  });
});
