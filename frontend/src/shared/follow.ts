/** Moves v toward target at rate r per second (exponential), the same for any frame rate. */
export const follow = (v: number, target: number, r: number, dt: number): number =>
  v + (target - v) * (1 - Math.exp(-r * dt));
