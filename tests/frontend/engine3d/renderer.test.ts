// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  contextAttempts,
  createRenderer,
  isSoftwareGl,
  probeGlRenderer,
} from '../../../frontend/src/engine3d/renderer3d';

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

  it('asks a software GL for no multisampling', () => {
    const { c, asked } = canvas([() => null, () => null]);
    expect(() => createRenderer(c, { info: () => {} }, true)).toThrow();
    expect(asked.map((a) => a.antialias)).toEqual([false, false]);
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

describe('the GL that rasterises on the CPU', () => {
  it.each([
    ['llvmpipe (LLVM 15.0.7, 256 bits)', true],
    ['softpipe', true],
    [
      'ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)',
      true,
    ],
    ['Google SwiftShader', true],
    ['Microsoft Basic Render Driver', true],
    ['AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.7, DRM 3.49, 6.1.0)', false],
    ['Mesa Intel(R) UHD Graphics 620 (KBL GT2)', false],
    ['NVIDIA GeForce GTX 1080/PCIe/SSE2', false],
    ['Apple M1', false],
    ['', false],
  ])('%s: software %s', (name, software) => {
    expect(isSoftwareGl(name)).toBe(software);
  });

  it('is asked for no multisampled context, a GPU for one first', () => {
    expect(contextAttempts(true).length).toBeGreaterThan(0);
    expect(contextAttempts(true).some((a) => a.attrs.antialias)).toBe(false);
    expect(contextAttempts(false)[0]?.attrs.antialias).toBe(true);
  });
});

describe('probeGlRenderer', () => {
  function fakeDoc(gl: object | null): { doc: Document; lost: () => boolean } {
    let lost = false;
    const ext: Record<string, object> = {
      WEBGL_debug_renderer_info: { UNMASKED_RENDERER_WEBGL: 0x9246 },
      WEBGL_lose_context: { loseContext: () => (lost = true) },
    };
    const ctx = gl && { ...gl, getExtension: (n: string) => ext[n] ?? null };
    const doc = { createElement: () => ({ getContext: () => ctx }) } as unknown as Document;
    return { doc, lost: () => lost };
  }

  it('reads the unmasked renderer and gives the throwaway context back', () => {
    const names: Record<number, string> = {
      0x9246: 'llvmpipe (LLVM 15.0.7, 256 bits)',
      0x1f01: 'WebKit WebGL',
    };
    const { doc, lost } = fakeDoc({ RENDERER: 0x1f01, getParameter: (p: number) => names[p] });
    expect(probeGlRenderer(doc)).toBe('llvmpipe (LLVM 15.0.7, 256 bits)');
    expect(lost()).toBe(true);
  });

  it('is null without WebGL 2 or when the GL throws', () => {
    expect(probeGlRenderer(fakeDoc(null).doc)).toBeNull();
    const throwing = fakeDoc({
      RENDERER: 0x1f01,
      getParameter: () => {
        throw new Error('lost');
      },
    });
    expect(probeGlRenderer(throwing.doc)).toBeNull();
  });
});
