// The latte studio card on canvases that record what is drawn on them.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LatteStudio, STUDIO_PX } from '../../../frontend/src/cafe/latteStudio';
import { DRINKS, type Drink } from '../../../frontend/src/cafe/catalogue';

type Call = { op: string; args: unknown[] };
const drawn = new WeakMap<HTMLCanvasElement, Call[]>();

/** A 2D context that keeps every call and property write as a call list on its canvas. */
function recorder(canvas: HTMLCanvasElement): CanvasRenderingContext2D {
  const calls: Call[] = [];
  drawn.set(canvas, calls);
  const gradient = { addColorStop: () => {} };
  return new Proxy({} as Record<string | symbol, unknown>, {
    get: (t, op) =>
      op in t
        ? t[op]
        : (...args: unknown[]) => {
            calls.push({ op: String(op), args });
            return op === 'createRadialGradient' || op === 'createLinearGradient'
              ? gradient
              : undefined;
          },
    set: (t, op, v) => {
      t[op] = v;
      calls.push({ op: `set ${String(op)}`, args: [v] });
      return true;
    },
  }) as unknown as CanvasRenderingContext2D;
}

const withArt = DRINKS.find((d) => d.art !== null)!;
const plain = DRINKS.find((d) => d.art === null)!;
let contexts: Map<HTMLCanvasElement, CanvasRenderingContext2D>;

beforeEach(() => {
  contexts = new Map();
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function (
    this: HTMLCanvasElement,
  ) {
    if (!contexts.has(this)) contexts.set(this, recorder(this));
    return contexts.get(this)!;
  } as never);
});
afterEach(() => vi.restoreAllMocks());

function studio(drink: Drink) {
  const root = document.createElement('div');
  document.body.replaceChildren(root);
  let clock = 0;
  const host = {
    onStrokeSound: vi.fn(),
    onComplete: vi.fn(),
    onCancel: vi.fn(),
    now: () => clock,
  };
  const s = new LatteStudio(root, host);
  s.canvas.getBoundingClientRect = () => ({ left: 0, top: 0, width: 180, height: 180 }) as DOMRect;
  s.show(drink);
  const pointer = (type: string, x: number, y: number) =>
    s.canvas.dispatchEvent(
      Object.assign(new MouseEvent(type, { clientX: x, clientY: y, button: 0 }), {
        pointerId: 1,
      }),
    );
  const tool = (label: string) =>
    [...root.querySelectorAll('button')].find((b) => b.textContent!.includes(label))!.click();
  return { s, root, host, pointer, tool, tick: (ms: number) => (clock += ms) };
}

/** The stroke layer: the canvas the strokes are painted on, not the one on screen. */
const layerCalls = (s: LatteStudio) =>
  [...contexts.keys()].filter((c) => c !== s.canvas).map((c) => drawn.get(c)!)[0]!;

describe('the latte studio', () => {
  it.each([
    ['a drink with art', withArt, true],
    ['a drink without art', plain, false],
  ])('%s served undrawn: the picture is the preset %s', (_n, drink, preset) => {
    const t = studio(drink);
    t.tool('出杯');
    expect(t.host.onComplete).toHaveBeenCalledTimes(1);
    const [picture, drew] = t.host.onComplete.mock.calls[0]!;
    expect(drew).toBe(false);
    expect([picture.width, picture.height]).toEqual([512, 512]);
    const ops = drawn.get(picture)!;
    // The preset carries the cup's rim; the bare cup face is the gradient and the empty layer.
    expect(
      ops.some((c) => c.op === 'set strokeStyle' && c.args[0] === 'rgba(255, 246, 232, 0.28)'),
    ).toBe(preset);
    expect(ops.some((c) => c.op === 'drawImage')).toBe(!preset);
    expect(t.root.classList.contains('hidden')).toBe(true);
  });

  it('a stroke that runs far outside the cup is painted only inside its circle', () => {
    const t = studio(withArt);
    t.pointer('pointerdown', 90, 90);
    for (const [x, y] of [
      [0, 0],
      [-400, 90],
      [500, 500],
      [90, 170],
    ]) {
      t.tick(50);
      t.pointer('pointermove', x!, y!);
    }
    t.pointer('pointerup', 90, 170);
    t.pointer('pointermove', 0, 0);
    const calls = layerCalls(t.s);
    const strokes = calls.filter((c) => c.op === 'stroke').length;
    // Foam paints two lines per segment: the press and four moves; nothing after the release.
    expect(strokes).toBe(10);
    let clipped = false;
    for (const c of calls) {
      if (c.op === 'save') clipped = false;
      if (c.op === 'clip') clipped = true;
      if (c.op === 'stroke') expect(clipped).toBe(true);
    }
    const circles = calls.filter((c) => c.op === 'arc');
    expect(circles.length).toBe(5);
    for (const a of circles)
      expect(a.args.slice(0, 3)).toEqual([STUDIO_PX / 2, STUDIO_PX / 2, 0.46 * STUDIO_PX]);
    // Pointer positions are scaled from the shown 180 px to 360.
    expect(calls.find((c) => c.op === 'moveTo')!.args).toEqual([180, 180]);
    // A sound per 180 ms at most: the press, then the move 200 ms later.
    expect(t.host.onStrokeSound).toHaveBeenCalledTimes(2);
  });

  it('a drawn cup is served as drawn; the cross cancels, and "重来" forgets the drawing', () => {
    const t = studio(withArt);
    t.pointer('pointerdown', 90, 90);
    t.pointer('pointerup', 90, 90);
    t.tool('重来');
    t.tool('出杯');
    expect(t.host.onComplete.mock.calls[0]![1]).toBe(false);
    t.s.show(withArt);
    t.pointer('pointerdown', 90, 90);
    t.tool('出杯');
    expect(t.host.onComplete.mock.calls[1]![1]).toBe(true);
    t.s.show(withArt);
    t.root.querySelector<HTMLButtonElement>('.latte-close')!.click();
    expect(t.host.onCancel).toHaveBeenCalledTimes(1);
    t.s.show(withArt);
    t.s.close(true);
    expect(t.host.onCancel).toHaveBeenCalledTimes(1);
  });
});
