import { describe, expect, it } from 'vitest';
import { armFrames, neckFrame } from '../../../frontend/src/engine2d/accessoryFrame';
import { type RigContext, TypingRig } from '../../../frontend/src/engine2d/paws';
import { BLACK_LOOK, type Look, restPose, spinePoint } from '../../../frontend/src/engine2d/rig';
import { deriveStage } from '../../../frontend/src/engine2d/stage';

const STAGE = deriveStage('65');

function custom(headWidth: number, bodyChubbiness: number, faceShape = 'round'): Look {
  return {
    ...BLACK_LOOK,
    kind: 'custom',
    contour: { ...BLACK_LOOK.contour, headWidth, bodyChubbiness, jawSquareness: 0, faceShape },
  };
}

describe('accessory frame', () => {
  it.each([
    ['a built-in cat', BLACK_LOOK, 0, 52.5],
    ['a built-in cat held by the scruff', BLACK_LOOK, 1, 52.5 * (1 - 0.063)],
    ['a custom cat of usual build', custom(1, 1), 0, 52.5],
    ['a fox face is narrower', custom(1, 1, 'fox'), 0, 52.5 * 0.9],
    ['a wide cat is held to the widest collar', custom(2, 2), 0, 72],
    ['a slim cat to the narrowest', custom(0.4, 0.4), 0, 40],
  ])('neck width: %s', (_name, look, scruff, half) => {
    const pose = { ...restPose(), scruff };
    expect(neckFrame({ stage: STAGE, pose, look }).neckHalfWidth).toBeCloseTo(half);
  });

  it.each([
    [10, 2.8],
    [100, 11],
    [-100, -11],
  ])('the neck turns with the face (%s), within bounds', (faceTurn, turn) => {
    const pose = { ...restPose(), faceTurn };
    const n = neckFrame({ stage: STAGE, pose, look: BLACK_LOOK });
    expect(n.neckTurn).toBeCloseTo(turn);
    expect(n.faceShift).toBeCloseTo(0.6 * faceTurn);
  });

  it('the neck leans with the spine and follows part of the head tilt; the head is above it', () => {
    const upright = neckFrame({ stage: STAGE, pose: restPose(), look: BLACK_LOOK });
    const tilted = neckFrame({
      stage: STAGE,
      pose: { ...restPose(), headTilt: 0.5 },
      look: BLACK_LOOK,
    });
    expect(tilted.neckAngle - upright.neckAngle).toBeCloseTo(0.14);
    expect(upright.head.y).toBeLessThan(upright.neck.y);
  });

  it("gives each arm's shoulder and paw, the right one short while the left is on the mouse", () => {
    const typing = new TypingRig();
    typing.paws.left.pos = { x: 100, y: 300 };
    const f = { stage: STAGE, pose: restPose(), look: BLACK_LOOK };
    const rc = { now: 0, spinePoint: (t: number) => spinePoint(f, t) } as Partial<RigContext>;
    const arms = armFrames(typing, rc as RigContext, (side) => side === 'right');
    expect(arms.map((a) => [a.side, a.shortRest])).toEqual([
      ['left', false],
      ['right', true],
    ]);
    expect(arms[0]!.paw).toEqual({ x: 100, y: 300 });
    expect(arms[0]!.paw).not.toBe(typing.paws.left.pos);
    expect(arms[0]!.shoulder).toEqual(typing.shoulder(rc as RigContext, typing.paws.left));
  });
});
