// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { MAX_JSON_DEPTH, parseBoundedJson } from '../../../frontend/src/models/boundedJson';
import {
  base64UrlEncode,
  decodeOfflineCode,
  parseAccessoryCode,
} from '../../../frontend/src/wardrobe/codec';

const nested = (n: number): string => '['.repeat(n) + ']'.repeat(n);
const nestedObjects = (n: number): string => '{"a":'.repeat(n) + '0' + '}'.repeat(n);

describe('parseBoundedJson', () => {
  it.each([
    ['arrays at the bound', nested(MAX_JSON_DEPTH), true],
    ['arrays one past it', nested(MAX_JSON_DEPTH + 1), false],
    ['objects and arrays mixed past it', '{"a":'.repeat(65) + nested(64) + '}'.repeat(65), false],
    ['brackets inside strings', JSON.stringify({ s: '[[[{{{'.repeat(100) }), true],
    [
      'escaped quotes inside strings',
      JSON.stringify({ s: '"[[' + '\\"'.repeat(50) + '[[[' }),
      true,
    ],
    ['50,000 deep', nested(50_000), false],
  ])('%s', (_, text, ok) => {
    if (ok) expect(parseBoundedJson(text)).toEqual(JSON.parse(text));
    else expect(() => parseBoundedJson(text)).toThrow(/nested deeper than 128/);
  });

  it('still refuses what is not JSON', () => {
    expect(() => parseBoundedJson('[1,')).toThrow(SyntaxError);
  });
});

describe('share codes nested too deep', () => {
  const deep = '{"skin":{"furColor":"#111"},"accessories":' + nestedObjects(50_000) + '}';

  it('an offline package is refused, not half read', async () => {
    const code = 'PLAT0-' + base64UrlEncode(new TextEncoder().encode(deep));
    expect(await decodeOfflineCode(code)).toBeNull();
    expect(await decodeOfflineCode(deep)).toBeNull();
  });

  it('an accessory code gets the parse error', () => {
    const code =
      'PLA1-' +
      base64UrlEncode(new TextEncoder().encode('{"slot":"tail","id":' + nested(50_000) + '}'));
    expect(parseAccessoryCode(code)).toEqual({
      ok: false,
      error: 'PLA1 饰品码解析失败，请确认已完整复制',
    });
  });
});
