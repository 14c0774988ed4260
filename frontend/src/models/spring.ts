// A damped spring toward a target, shared by both cat engines. Sub-steps of at most 1/240 s keep it
// stable for any frame length up to 0.05 s.

export class Spring {
  constructor(
    public x = 0,
    public v = 0,
    public hz = 2,
    public damping = 0.7,
  ) {}
  step(target: number, dt: number): number {
    const w = 2 * Math.PI * this.hz;
    const n = Math.max(1, Math.ceil(240 * dt));
    const h = dt / n;
    for (let i = 0; i < n; i++) {
      this.v += (w * w * (target - this.x) - 2 * this.damping * w * this.v) * h;
      this.x += this.v * h;
    }
    return this.x;
  }
  kick(impulse: number): void {
    this.v += impulse;
  }
  set(x: number): void {
    this.x = x;
    this.v = 0;
  }
  /** Still swinging noticeably. */
  get moving(): boolean {
    return Math.abs(this.v) > 0.02;
  }
}
