import { beforeEach, describe, expect, it, vi } from 'vitest';
import { quietCat } from './quietCat';
import {
  type DrawnCatParts,
  drawDrawnCat,
  shortRest,
} from '../../../frontend/src/engine2d/catDrawing';
import type { Collar2D } from '../../../frontend/src/engine2d/collar';
import { type RigContext, TypingRig } from '../../../frontend/src/engine2d/paws';
import { PrivacyCover } from '../../../frontend/src/engine2d/privacy';
import {
  BLACK_LOOK,
  type RigFrame,
  restPose,
  spinePoint,
} from '../../../frontend/src/engine2d/rig';
import { deriveStage } from '../../../frontend/src/engine2d/stage';
import { TreatFeeder } from '../../../frontend/src/engine2d/treat';

/** The steps of the picture in the order they were drawn, with the alpha each was drawn at. */
const steps: string[] = [];
const alphas: Record<string, number> = {};

vi.mock('../../../frontend/src/engine2d/rig', async (load) => {
  const rig = await load<typeof import('../../../frontend/src/engine2d/rig')>();
  const step =
    (name: string) =>
    (
      ctx: CanvasRenderingContext2D,
      _f: unknown,
      arg?: unknown,
      _side?: unknown,
      alpha?: number,
    ) => {
      const label = name === 'headwear' ? `headwear:${String(arg)}` : name;
      steps.push(label);
      alphas[label] = alpha ?? ctx.globalAlpha;
    };
  return {
    ...rig,
    drawTail: step('tail'),
    drawCatBody: step('body'),
    drawArm: step('arm'),
    drawPrivacyCap: step('cap'),
    drawHeadwear: step('headwear'),
  };
});

/** A 2D context that keeps what is set on it and accepts every call. */
function nullContext(): CanvasRenderingContext2D {
  const saved: number[] = [];
  const ctx = {
    globalAlpha: 1,
    save: () => void saved.push(ctx.globalAlpha),
    restore: () => void (ctx.globalAlpha = saved.pop() ?? 1),
  };
  return new Proxy(ctx, {
    get: (t, k) => (k in t ? t[k as keyof typeof t] : () => ({ addColorStop: () => {} })),
  }) as unknown as CanvasRenderingContext2D;
}

const STAGE = deriveStage('65');

function draw(over: Partial<DrawnCatParts> = {}, o: { arms?: boolean; tailHidden?: boolean } = {}) {
  const f: RigFrame = {
    stage: STAGE,
    pose: restPose(),
    look: { ...BLACK_LOOK, tailHidden: o.tailHidden ?? false },
  };
  const collar = { draw: () => void steps.push('collar') } as unknown as Collar2D;
  const parts: DrawnCatParts = {
    typing: new TypingRig(),
    rig: () =>
      ({ now: 0, spinePoint: (t) => spinePoint(f, t) }) as Partial<RigContext> as RigContext,
    mood: quietCat(),
    cover: new PrivacyCover(),
    treat: new TreatFeeder(),
    collar,
    mouth: { x: 210, y: 140 },
    headwear: null,
    mouseDip: 0,
    ...over,
  };
  const tail = drawDrawnCat(nullContext(), f, parts, 0, o.arms ?? true);
  return { tail, parts };
}

beforeEach(() => {
  steps.length = 0;
  for (const k of Object.keys(alphas)) delete alphas[k];
});

describe('the drawn cat', () => {
  const cover = (fade: number, on = false) => Object.assign(new PrivacyCover(), { fade, on });
  const peeking = (peek: number) => {
    const mood = quietCat();
    mood.peeking.amount = peek;
    return mood;
  };
  const fed = () => Object.assign(new TreatFeeder(), { active: true });

  it.each([
    ['the collar goes over the arms', {}, {}, ['tail', 'body', 'arm', 'arm', 'collar']],
    [
      'a paw over the face goes in front of the collar',
      { treat: fed() },
      {},
      ['tail', 'body', 'collar', 'arm', 'arm'],
    ],
    [
      'the privacy cover brings the paws over the face too',
      { cover: cover(0.5) },
      {},
      ['tail', 'body', 'collar', 'arm', 'arm'],
    ],
    ['a fishing scene draws the arms on its rod', {}, { arms: false }, ['tail', 'body', 'collar']],
    ['a cat without a tail', {}, { tailHidden: true }, ['body', 'arm', 'arm', 'collar']],
    [
      'peeking far from an edge hides the tail',
      { mood: peeking(0.6) },
      {},
      ['body', 'arm', 'arm', 'collar'],
    ],
    [
      'headwear is drawn last',
      { headwear: 'santa' },
      {},
      ['tail', 'body', 'arm', 'arm', 'collar', 'headwear:santa'],
    ],
    [
      'but not under the privacy cover',
      { headwear: 'crown', cover: cover(1, true) },
      {},
      ['tail', 'body', 'collar', 'arm', 'arm'],
    ],
  ] as const)('%s', (_name, over, o, order) => {
    draw(over as Partial<DrawnCatParts>, o);
    expect(steps.filter((s) => s !== 'cap')).toEqual(order);
  });

  it.each([
    [0, 1],
    [0.02, 1],
    [0.3, 0.43],
    [0.5, 0.05],
  ])('peeking %s from the edge, the tail fades to %s', (peek, alpha) => {
    draw({ mood: peeking(peek) });
    expect(alphas.tail).toBeCloseTo(alpha);
  });

  it('tells where the tail can be hit, even while it is faded out', () => {
    expect(draw().tail?.length).toBeGreaterThan(2);
    expect(draw({ mood: peeking(0.9) }).tail?.length).toBeGreaterThan(2);
  });

  it('caps a paw hiding the keys, as much as the cover has faded in', () => {
    const typing = new TypingRig();
    typing.paws.left.mode = 'privacy';
    draw({ typing, cover: cover(0.5) });
    expect(steps.filter((s) => s === 'cap')).toHaveLength(1);
    expect(alphas.cap).toBeCloseTo(0.7);
  });

  it.each([
    ['right', 'mouse', true],
    ['left', 'mouse', false],
    ['right', 'poke', false],
  ] as const)('the %s arm rests short with the left paw on %s: %s', (side, mode, want) => {
    const typing = new TypingRig();
    typing.paws.left.mode = mode;
    expect(shortRest(typing, side)).toBe(want);
  });
});
