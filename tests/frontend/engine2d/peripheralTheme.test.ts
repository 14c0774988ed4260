import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PeripheralTheme } from '../../../frontend/src/engine2d/peripheralTheme';

/** Images that load only when the test says so. */
class FakeImage {
  static made: FakeImage[] = [];
  src = '';
  decoding = '';
  crossOrigin: string | null = null;
  onload: (() => void) | null = null;
  constructor() {
    FakeImage.made.push(this);
  }
}

const record = (keyboard?: unknown, mouse?: unknown, badge?: unknown) => ({
  peripheralTheme: { keyboard, mouse, mouseBadgeDataUrl: badge },
});

beforeEach(() => {
  FakeImage.made = [];
  vi.stubGlobal('Image', FakeImage);
});
afterEach(() => vi.unstubAllGlobals());

describe('peripheral theme', () => {
  it.each([
    ['no record', null, '', ''],
    ['a record without a theme', {}, '', ''],
    [
      'a themed keyboard and mouse',
      record('foundation_rgb', 'milktea_rgb'),
      'foundation_rgb',
      'milktea_rgb',
    ],
    ['fields of the wrong kind', record(3, { a: 1 }), '', ''],
  ])('reads %s', (_name, r, keyboard, mouse) => {
    const t = new PeripheralTheme(() => {});
    t.set(r);
    expect([t.keyboard, t.mouse, t.shown]).toEqual([keyboard, mouse, !!(keyboard || mouse)]);
  });

  it("tells when the keyboard's look changed, so its cached picture is drawn again", () => {
    const t = new PeripheralTheme(() => {});
    expect(t.set(record('foundation_rgb'))).toBe(true);
    expect(t.set(record('foundation_rgb', 'milktea_rgb'))).toBe(false);
    expect(t.set(null)).toBe(true);
  });

  it('loads a badge once per address; a newer record wins over one still loading', () => {
    let loaded = 0;
    const t = new PeripheralTheme(() => loaded++);
    t.set(record('', 'milktea_rgb', 'https://site/a.png'));
    t.set(record('', 'milktea_rgb', 'https://site/a.png'));
    expect(FakeImage.made.map((i) => [i.src, i.crossOrigin])).toEqual([
      ['https://site/a.png', 'anonymous'],
    ]);
    t.set(record('', 'milktea_rgb', 'data:image/png;base64,AAAA'));
    const [first, second] = FakeImage.made;
    expect(second!.crossOrigin).toBeNull();
    first!.onload!();
    expect([t.badge, loaded]).toEqual([null, 0]);
    second!.onload!();
    expect([t.badge, loaded]).toEqual([second, 1]);
    t.set(record('', 'milktea_rgb', 'data:image/png;base64,AAAA'));
    expect(t.badge).toBe(second);
    t.set(record('', 'milktea_rgb'));
    expect(t.badge).toBeNull();
  });

  it('glows on its own clock', () => {
    const t = new PeripheralTheme(() => {});
    t.step(2);
    expect(t.phase).toBeCloseTo(1.7);
    expect(t.clock).toBeCloseTo(2);
  });
});
