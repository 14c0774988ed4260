// The easing both engines' machines share, on plain numbers.

/** Moves v toward target at rate r per second (exponential), the same for any frame rate. */
export const follow = (v: number, target: number, r: number, dt: number): number =>
  v + (target - v) * (1 - Math.exp(-r * dt));

/** 0 below a, 1 above b, a smooth S between. */
export function smoothstep(a: number, b: number, x: number): number {
  const t = Math.min(1, Math.max(0, (x - a) / (b - a)));
  return t * t * (3 - 2 * t);
}
