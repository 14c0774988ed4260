// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { createRenderer } from '../../../frontend/src/engine3d/renderer3d';

/** A canvas whose contexts come from `answers` in turn, recording the attributes asked for. */
function canvas(answers: (() => unknown)[]) {
  const asked: WebGLContextAttributes[] = [];
  let i = 0;
  const c = {
    getContext: (_api: string, attrs: WebGLContextAttributes) => {
      asked.push(attrs);
      return answers[i++]!();
    },
  };
  return { c: c as unknown as HTMLCanvasElement, asked };
}

const lost = () => ({ isContextLost: () => true });

describe('the WebGL renderer', () => {
  it('tries antialiased low-power first, then without antialiasing, then the plainest', () => {
    const { c, asked } = canvas([() => null, () => null, () => null]);
    expect(() => createRenderer(c, { info: () => {} })).toThrow();
    expect(asked.map((a) => [a.antialias, a.powerPreference ?? null])).toEqual([
      [true, 'low-power'],
      [false, null],
      [false, null],
    ]);
  });

  it('names what each attempt gave when none works', () => {
    const { c } = canvas([
      () => {
        throw new Error('blocked');
      },
      lost,
      () => null,
    ]);
    expect(() => createRenderer(c, { info: () => {} })).toThrow(
      'WebGL unavailable (webgl2(aa=true): blocked; webgl2(aa=false): null; webgl2(aa=false): null)',
    );
  });
});
