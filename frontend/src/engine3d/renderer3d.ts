// The WebGL 2 renderer the 3D engine draws with: the contexts tried in order, from antialiased and
// low-power down to the plainest, the renderer's settings, and the scene's lights. A GL that
// rasterises on the CPU is not asked for multisampling, which costs it a large share of every frame.

import * as THREE from 'three';

const LOG = '[Purrlin-3D]';

interface Attempt {
  api: 'webgl2';
  aa: boolean;
  attrs: WebGLContextAttributes;
}

const ATTEMPTS: Attempt[] = [
  {
    api: 'webgl2',
    aa: true,
    attrs: {
      alpha: true,
      depth: true,
      stencil: false,
      premultipliedAlpha: true,
      antialias: true,
      powerPreference: 'low-power',
      failIfMajorPerformanceCaveat: false,
    },
  },
  {
    api: 'webgl2',
    aa: false,
    attrs: {
      alpha: true,
      depth: true,
      stencil: false,
      premultipliedAlpha: true,
      antialias: false,
      failIfMajorPerformanceCaveat: false,
    },
  },
  { api: 'webgl2', aa: false, attrs: { alpha: true, antialias: false } },
];

/** Whether a GL's renderer string names one that rasterises on the CPU. */
export function isSoftwareGl(renderer: string): boolean {
  return /llvmpipe|softpipe|swrast|swiftshader|software rasterizer|lavapipe|basic render driver/i.test(
    renderer,
  );
}

/** The contexts to try: a software GL skips the antialiased one. */
export function contextAttempts(softwareGl: boolean): readonly Attempt[] {
  return softwareGl ? ATTEMPTS.filter((a) => !a.aa) : ATTEMPTS;
}

/** The unmasked renderer string of the GL, read from a throwaway context, or null. */
export function probeGlRenderer(doc?: Document): string | null {
  try {
    const gl = (doc ?? document).createElement('canvas').getContext('webgl2');
    if (!gl) return null;
    const dbg = gl.getExtension('WEBGL_debug_renderer_info');
    const name = String(gl.getParameter(dbg ? dbg.UNMASKED_RENDERER_WEBGL : gl.RENDERER) ?? '');
    gl.getExtension('WEBGL_lose_context')?.loseContext();
    return name;
  } catch {
    return null;
  }
}

/** A pixel ratio of at most 1.25, a clear background, sRGB output and clipping planes. */
export function setUpRenderer(r: THREE.WebGLRenderer): void {
  r.setPixelRatio(Math.min(1.25, typeof window !== 'undefined' ? window.devicePixelRatio || 1 : 1));
  r.setClearColor(0x000000, 0);
  r.outputColorSpace = THREE.SRGBColorSpace;
  r.localClippingEnabled = true;
}

/** A sky light, a key light from the upper left and a soft fill from the right. */
export function addLights(scene: THREE.Scene): void {
  scene.add(new THREE.HemisphereLight(0xffffff, 0x8a8f9c, 1.6));
  const key = new THREE.DirectionalLight(0xffffff, 1.9);
  key.position.set(-0.2785, 0.7361, 0.6167).multiplyScalar(10);
  scene.add(key);
  const fill = new THREE.DirectionalLight(0xffffff, 0.5);
  fill.position.set(0.751, 0.3108, 0.5827).multiplyScalar(10);
  scene.add(fill);
}

const errText = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** Tries the WebGL 2 contexts in order; throws a text listing what failed. */
export function createRenderer(
  canvas: HTMLCanvasElement,
  log: Pick<Console, 'info'> = console,
  softwareGl = isSoftwareGl(probeGlRenderer(canvas.ownerDocument) ?? ''),
): THREE.WebGLRenderer {
  const failures: string[] = [];
  for (const a of contextAttempts(softwareGl)) {
    const name = `${a.api}(aa=${a.aa})`;
    let ctx: WebGL2RenderingContext | null = null;
    try {
      ctx = canvas.getContext(a.api, a.attrs) as WebGL2RenderingContext | null;
    } catch (e) {
      failures.push(`${name}: ${errText(e)}`);
      continue;
    }
    if (!ctx || ctx.isContextLost()) {
      failures.push(`${name}: null`);
      continue;
    }
    try {
      const renderer = new THREE.WebGLRenderer({
        canvas,
        context: ctx,
        ...a.attrs,
      } as THREE.WebGLRendererParameters);
      let version = 'unknown',
        gpu = 'unknown';
      try {
        version = String(ctx.getParameter(ctx.VERSION) ?? 'unknown');
        const dbg = ctx.getExtension('WEBGL_debug_renderer_info');
        gpu = String(
          ctx.getParameter(dbg ? dbg.UNMASKED_RENDERER_WEBGL : ctx.RENDERER) ?? 'unknown',
        );
      } catch {
        // Unreadable strings stay "unknown".
      }
      log.info(
        `${LOG} initialized: api=${a.api} aa=${a.aa} rev=${THREE.REVISION} version=${version} renderer=${gpu}`,
      );
      return renderer;
    } catch (e) {
      failures.push(`${name} renderer: ${errText(e)}`);
    }
  }
  throw new Error(`WebGL unavailable (${failures.slice(0, 6).join('; ')})`);
}
