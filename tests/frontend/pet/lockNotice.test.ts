import { describe, expect, it } from 'vitest';
import { translateText } from '../../../frontend/src/i18n';
import { lockedNoticeText } from '../../../frontend/src/pet/pageNotices';

describe('the click-through lock notice', () => {
  it.each([
    ['Linux names Alt', 400, false, '🔒 Click-through locked · hold Alt to interact'],
    ['a Mac names Option', 400, true, '🔒 Click-through locked · hold Option to interact'],
    ['a narrow window shows the lock alone', 259, false, '🔒'],
  ])('%s', (_name, width, mac, want) => {
    expect(lockedNoticeText(width, mac, (k) => translateText(k))).toBe(want);
  });
});
