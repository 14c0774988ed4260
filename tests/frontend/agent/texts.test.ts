import { describe, expect, it } from 'vitest';
import { formatAgentMeta, localizeAgentText, looksOpaqueId } from '../../../frontend/src/agent';
import { translateEnglish } from './fixture';

const noTexts = (key: string) => key;

describe('opaque session ids', () => {
  it.each([
    ['', true],
    ['dsh:project-1', true],
    ['DSH:x', true],
    ['0f8fad5b-d9cb-469f-a165-70867728950E', true],
    ['abcdef0123456789', true],
    ['a1b2_c3d4-e5f6a7', true],
    ['thread_9a8b7c', true],
    ['sess-1a2b', true],
    ['conv1a2b-ff_09', true],
    ['T_abcd', true],
    ['task_12', false],
    ['release', false],
    ['my feature', false],
    ['abcdef012345', false],
    ['opencode:ses_1', false],
  ])('%j is opaque: %s', (id, opaque) => {
    expect(looksOpaqueId(id)).toBe(opaque);
  });
});

describe('localised status texts', () => {
  it.each([
    ['写代码中… · 调用 Bash…', 'Writing code… · Calling Bash…'],
    [' 查资料中… ', 'Looking things up…'],
    ['等待你确认操作', 'Waiting for your confirmation'],
    ['AI 伴侣配置成功！', 'AI companion connected!'],
    ['调用 …', '调用 …'],
    ['调用 Bash… 然后', '调用 Bash… 然后'],
    ['构建通过！ · 任务完成！', '构建通过！ · Task complete!'],
    ['写代码中…·思考中…', '写代码中…·思考中…'],
  ])('%s reads %s in English', (native, english) => {
    expect(localizeAgentText(native, translateEnglish)).toBe(english);
  });

  it('keeps the native text when the locale has none', () => {
    expect(localizeAgentText('写代码中… · 调用 Read…', noTexts)).toBe('写代码中… · 调用 Read…');
  });
});

describe('the meta line', () => {
  it.each([
    [
      { cost: 0.0042, currency: 'USD', inputTokens: 120, outputTokens: 30, cacheReadTokens: 400 },
      '$0.0042 · cache 77% · 550 tok',
    ],
    [{ cost: 12.5 }, '¥12.50'],
    [{ cost: 0, currency: 'rmb' }, '¥0'],
    [{ cost: 1.2, currency: ' eur ' }, '€1.20'],
    [{ cost: 3.456, currency: 'GBP' }, '£3.456'],
    [{ cost: 5, currency: 'chf' }, 'CHF 5.00'],
    [{ cost: 0.5, currency: '￥' }, '¥0.50'],
    [{ cost: -1 }, ''],
    [{ cost: Number.NaN, inputTokens: 999 }, '999 tok'],
    [{ inputTokens: 1000 }, '1k tok'],
    [{ inputTokens: 12_345 }, '12.3k tok'],
    [{ outputTokens: 150_000 }, '150k tok'],
    [{ inputTokens: 999_900, cacheWriteTokens: 50 }, '1M tok'],
    [{ inputTokens: 2_345_678 }, '2.3M tok'],
    [{ inputTokens: 123_456_789 }, '123M tok'],
    [{ cacheReadTokens: 10 }, 'cache 100% · 10 tok'],
    [{ inputTokens: 10.6, outputTokens: -5, cacheWriteTokens: '9' }, '11 tok'],
    [{}, ''],
  ])('%j gives %j', (usage, line) => {
    expect(formatAgentMeta(usage, translateEnglish)).toBe(line);
  });

  it('calls the cache figure "cache" when the locale has no word for it', () => {
    expect(formatAgentMeta({ inputTokens: 1, cacheReadTokens: 3 }, noTexts)).toBe(
      'cache 75% · 4 tok',
    );
  });
});
