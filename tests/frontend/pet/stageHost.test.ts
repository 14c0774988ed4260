import { describe, expect, it } from 'vitest';
import { petStageHost } from '../../../frontend/src/pet/stageHost';

function host(answer: unknown) {
  const calls: Array<[string, unknown]> = [];
  const root = document.createElement('div');
  const win = { innerWidth: 420 } as Window;
  const h = petStageHost(
    async <T>(cmd: string, args: Record<string, unknown>) => {
      calls.push([cmd, args]);
      return (cmd === 'begin_handover_stage' ? answer : null) as T;
    },
    root,
    win,
  );
  return { h, calls, root, win };
}

const bounds = (width: number) => ({
  baseWidth: 420,
  baseHeight: 440,
  width,
  height: 440,
  offsetX: 0,
  offsetY: 0,
});

describe('the pet page stage host', () => {
  it('asks for the stage by id and pins the cat area while the stage is wider', async () => {
    const { h, calls, root } = host(bounds(890));
    expect(await h.begin(77)).toEqual(bounds(890));
    expect(calls).toEqual([['begin_handover_stage', { stageId: 77 }]]);
    expect(root.style.getPropertyValue('--pet-stage-w')).toBe('420px');
    await h.end(77);
    expect(calls[1]).toEqual(['end_handover_stage', { stageId: 77 }]);
    h.onSettled?.();
    expect(root.style.getPropertyValue('--pet-stage-w')).toBe('');
  });

  it('pins nothing when the screen left no room', async () => {
    const { h, root } = host(bounds(422));
    await h.begin(1);
    expect(root.style.getPropertyValue('--pet-stage-w')).toBe('');
  });

  it('passes a refusal on', async () => {
    const root = document.createElement('div');
    const h = petStageHost(
      async () => {
        throw new Error('Pet is being dragged');
      },
      root,
      { innerWidth: 420 } as Window,
    );
    await expect(Promise.resolve(h.begin(2))).rejects.toThrow('Pet is being dragged');
    expect(root.style.getPropertyValue('--pet-stage-w')).toBe('');
  });
});
