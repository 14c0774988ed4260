import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  type WorldSources,
  behaviourWorld,
  windowSize,
} from '../../../frontend/src/engine2d/behaviourWorld';
import { DrawnGamepad } from '../../../frontend/src/engine2d/gamepadDevice';
import { TypingRig } from '../../../frontend/src/engine2d/paws';
import { Placement } from '../../../frontend/src/engine2d/placement';
import { PointingDevices } from '../../../frontend/src/engine2d/pointing';
import { PrivacyCover } from '../../../frontend/src/engine2d/privacy';
import { BLACK_LOOK, type RigFrame, headPoint, restPose } from '../../../frontend/src/engine2d/rig';
import { deriveStage } from '../../../frontend/src/engine2d/stage';
import { TreatFeeder } from '../../../frontend/src/engine2d/treat';

const NOW = 50_000;
const frame: RigFrame = { stage: deriveStage('65'), pose: restPose(), look: BLACK_LOOK };

function sources(over: Partial<WorldSources> = {}): WorldSources {
  return {
    typing: new TypingRig(),
    pointing: new PointingDevices(),
    treat: new TreatFeeder(),
    gamepad: new DrawnGamepad(),
    gamepadShown: false,
    cover: new PrivacyCover(),
    placement: new Placement(),
    frame: () => frame,
    startedAt: NOW - 4000,
    embedded: false,
    drawn: true,
    fishing: false,
    freezeInMs: Infinity,
    logicalW: 420,
    toClient: (x, y) => ({ x: 2 * x, y: 2 * y }),
    window: { w: 1000, h: 800 },
    ...over,
  };
}

afterEach(() => vi.unstubAllGlobals());

describe('what the 2D cat’s behaviour sees of the world', () => {
  it('counts the real keys of the last 950 ms and the time since the start in seconds', () => {
    const src = sources();
    src.typing.recentKeys = [NOW - 2000, NOW - 951, NOW - 950, NOW - 10];
    const w = behaviourWorld(src, 0.016, NOW);
    expect([w.realKeys950, w.elapsed]).toEqual([2, 4]);
  });

  it('places the head in the window in window fractions, and in the middle of no window', () => {
    const head = headPoint(frame);
    const w = behaviourWorld(sources(), 0.016, NOW).headWin;
    expect(w.x).toBeCloseTo((2 * head.x) / 1000);
    expect(w.y).toBeCloseTo((2 * head.y) / 800);
    const none = behaviourWorld(sources({ window: { w: 0, h: 0 } }), 0.016, NOW).headWin;
    expect(none).toEqual({ x: 0.5, y: 0.42 });
  });

  it('sees the gamepad played only while it is shown and live within the last 1.2 s', () => {
    const live = (shown: boolean, ago: number) => {
      const gamepad = new DrawnGamepad();
      gamepad.lastLiveAt = NOW - ago;
      return behaviourWorld(sources({ gamepad, gamepadShown: shown }), 0.016, NOW).gamepadLive;
    };
    expect([live(true, 1000), live(true, 1300), live(false, 0)]).toEqual([true, false, false]);
  });

  it('tracks the treat with the eyes until the cat licks it', () => {
    const treat = new TreatFeeder();
    const seen = () => behaviourWorld(sources({ treat }), 0.016, NOW);
    expect([seen().treatTracked, seen().treatTip]).toEqual([false, null]);
    treat.start('fish', { x: 200, y: 150 }, NOW);
    expect(seen().treatTracked).toBe(treat.phase !== 'licking');
    expect(seen().treatTip).toEqual(treat.tip);
    treat.phase = 'licking';
    expect(seen().treatTracked).toBe(false);
  });

  it('passes the gaze and the edges on from the placement', () => {
    const placement = new Placement();
    placement.setGazeMode('window');
    placement.setAnchor({ x: 0.3, y: 0.6 });
    placement.setPeekEdge('left');
    placement.setPeekPreview('right');
    const w = behaviourWorld(sources({ placement }), 0.016, NOW);
    expect([w.gazeMode, w.anchor, w.peekEdge, w.peekPreview]).toEqual([
      'window',
      { x: 0.3, y: 0.6 },
      'left',
      'right',
    ]);
  });
});

describe('the window’s size', () => {
  it('is the window’s, or the canvas box’s where the window reads as empty', () => {
    vi.stubGlobal('innerWidth', 900);
    vi.stubGlobal('innerHeight', 0);
    expect(windowSize({ width: 300, height: 200 })).toEqual({ w: 900, h: 200 });
  });
});
