import { beforeEach, describe, expect, it, vi } from 'vitest';
import { KeyboardPainter } from '../../../frontend/src/engine2d/desk';
import { type DeskFrame, DeskScene } from '../../../frontend/src/engine2d/deskScene';
import { DrawnGamepad } from '../../../frontend/src/engine2d/gamepadDevice';
import { PeripheralTheme } from '../../../frontend/src/engine2d/peripheralTheme';
import { PointingDevices } from '../../../frontend/src/engine2d/pointing';
import { PrivacyCover } from '../../../frontend/src/engine2d/privacy';
import { deriveStage, keyCapRect, localToWorld } from '../../../frontend/src/engine2d/stage';
import { TailKeys } from '../../../frontend/src/engine2d/tailKeys';

/** What was drawn, in order, with the alpha and the sink it was drawn at. */
const steps: string[] = [];

vi.mock('../../../frontend/src/engine2d/devices', async (load) => ({
  ...(await load<typeof import('../../../frontend/src/engine2d/devices')>()),
  drawGamepad: (ctx: CanvasRenderingContext2D) =>
    void steps.push(`pad@${+ctx.globalAlpha.toFixed(3)}`),
}));

const STAGE = deriveStage('65');

function recordingContext(): CanvasRenderingContext2D & { sink: number } {
  const ctx = {
    globalAlpha: 1,
    sink: 0,
    save: () => {},
    restore: () => {},
    translate: (_x: number, y: number) => void (ctx.sink = y),
  };
  return ctx as unknown as CanvasRenderingContext2D & { sink: number };
}

function desk() {
  const parts = {
    painter: new KeyboardPainter(),
    pointing: new PointingDevices(),
    gamepad: new DrawnGamepad(),
    theme: new PeripheralTheme(() => {}),
    cover: new PrivacyCover(),
    tailKeys: new TailKeys(),
  };
  const d = new DeskScene(parts);
  const at = (name: string) => (ctx: CanvasRenderingContext2D) =>
    void steps.push(`${name}@${+ctx.globalAlpha.toFixed(3)}`);
  vi.spyOn(parts.painter, 'draw').mockImplementation(at('keyboard'));
  vi.spyOn(parts.pointing, 'draw').mockImplementation(at('mouse'));
  vi.spyOn(parts.cover, 'draw').mockImplementation(at('cover'));
  return { d, parts };
}

const frame = (over: Partial<DeskFrame> = {}): DeskFrame => ({
  stage: STAGE,
  now: 1000,
  catId: 'black',
  soft: true,
  keyboard: true,
  fishing: false,
  peek: 0,
  lift: 0,
  viewScale: 1,
  isMacDesktop: false,
  sincePrivateKey: Infinity,
  ...over,
});

beforeEach(() => void (steps.length = 0));

describe('the 2D desk’s picture', () => {
  it.each<[string, Partial<DeskFrame>, { pad?: boolean; cover?: number }, string[]]>([
    ['the keyboard and the mouse', {}, {}, ['keyboard@1', 'mouse@1']],
    ['the cover once faded in', {}, { cover: 0.5 }, ['keyboard@1', 'cover@1', 'mouse@1']],
    ['no cover barely faded in', {}, { cover: 0.05 }, ['keyboard@1', 'mouse@1']],
    ['the gamepad in their place', {}, { pad: true }, ['pad@1']],
    ['nothing while a scene replaces the desk', { keyboard: false, fishing: true }, {}, []],
    ['no gamepad in a fishing scene', { keyboard: false, fishing: true }, { pad: true }, []],
    ['fading as the cat peeks', { peek: 0.5 }, {}, ['keyboard@0.325', 'mouse@0.325']],
    ['no keyboard far into a peek', { peek: 0.8 }, {}, ['mouse@0']],
  ])('%s', (_name, over, o, want) => {
    const { d, parts } = desk();
    d.gamepadShown = !!o.pad;
    parts.cover.fade = o.cover ?? 0;
    d.draw(recordingContext(), frame(over));
    expect(steps).toEqual(want);
  });

  it('sinks as the cat peeks, as far as a full peek', () => {
    const { d } = desk();
    const sink = (peek: number) => {
      const ctx = recordingContext();
      d.draw(ctx, frame({ peek }));
      return ctx.sink;
    };
    expect([sink(0), sink(0.5), sink(3)]).toEqual([0, 27, 54]);
  });
});

describe('the 2D desk’s keyboard', () => {
  it('takes the settings, mirroring the pointing device when the board turns round', () => {
    const { d, parts } = desk();
    const mirror = vi.spyOn(parts.pointing, 'mirror');
    expect(d.configure('65', 'viewer', true)).toBe(false);
    expect([d.whiteKeyboard, mirror.mock.calls.length]).toEqual([false, 0]);
    expect(d.configure('macbook', 'cat', true)).toBe(true);
    expect([d.layoutId, d.mirrored, d.whiteKeyboard]).toEqual(['macbook', true, true]);
    expect(mirror).toHaveBeenCalledTimes(1);
    expect(d.configure('macbook', 'cat', 'yes')).toBe(false);
    expect([d.whiteKeyboard, mirror.mock.calls.length]).toEqual([false, 1]);
  });

  it.each([
    ['free', {}, true],
    ['covered', { cover: true }, false],
    ['with the gamepad out', { pad: true }, false],
    ['while dragged', { dragging: true }, false],
    ['parked at an edge', { peeking: true }, false],
    ['covered, the picker open', { cover: true, picker: true }, true],
  ])('takes clicks %s: %s', (_name, o: Record<string, boolean>, want) => {
    const { d, parts } = desk();
    parts.cover.on = !!o.cover;
    d.gamepadShown = !!o.pad;
    if (o.picker) parts.tailKeys.setPicker(true, null);
    expect(d.takesClicks(!!o.dragging, !!o.peeking)).toBe(want);
  });

  it('finds a key at its place on the lifted, turned board, inside the board’s bounds', () => {
    const { d } = desk();
    d.configure('65', 'cat', false);
    const lift = 6;
    const key = d.layout.keys.find((k) => k.id === 'enter')!;
    const r = keyCapRect(STAGE, d.layout, 'cat', key);
    const p = localToWorld(STAGE, r.left + r.width / 2, r.top + r.height / 2, lift);
    expect(d.keyAt(STAGE, p, lift)?.id).toBe('enter');
    expect(d.keyAt(STAGE, { x: STAGE.kbCenterX, y: STAGE.kbCenterY - 400 }, lift)).toBeNull();
    const box = d.clientBounds(STAGE, lift, (x, y) => ({ x: 2 * x, y: 2 * y }));
    expect(2 * p.x).toBeGreaterThan(box.left);
    expect(2 * p.x).toBeLessThan(box.right);
    expect(2 * p.y).toBeGreaterThan(box.top);
    expect(2 * p.y).toBeLessThan(box.bottom);
  });
});
