// Tells a stroke of the pointer over the cat from a mere pass: steps that keep roughly one direction
// add up to travel, and enough travel, or a turn after some travel, counts as a stroke.

const RESET_AFTER = 0.45;

export class StrokeDetector3D {
  private prev: { x: number; y: number } | null = null;
  private dir: { x: number; y: number } | null = null;
  private travel = 0;
  private strokes = 0;
  private lastStep = -Infinity;

  /** `min` and `max` are the shortest stroke travel and the longest step that counts, in the points' unit. */
  constructor(
    private readonly min: number,
    private readonly max: number,
  ) {}

  reset(): void {
    this.prev = null;
    this.dir = null;
    this.travel = 0;
    this.strokes = 0;
  }

  /** A pointer position at time `now` (seconds); true once at least one stroke was counted. */
  move(x: number, y: number, now: number): boolean {
    if (now - this.lastStep > RESET_AFTER) this.reset();
    const prev = this.prev;
    this.prev = { x, y };
    if (!prev) {
      this.lastStep = now;
      return this.strokes > 0;
    }
    const dx = x - prev.x,
      dy = y - prev.y;
    const len = Math.hypot(dx, dy);
    if (len < 0.08 * this.min || len > this.max) return this.strokes > 0;
    this.lastStep = now;
    const u = { x: dx / len, y: dy / len };
    const along = this.dir ? u.x * this.dir.x + u.y * this.dir.y > 0.25 : true;
    if (along) {
      this.travel += len;
      if (this.travel >= 5.2 * this.min) {
        this.strokes++;
        this.travel = this.min;
      }
    } else {
      // Back the other way: a stroke when the way here was long enough.
      if (this.travel >= this.min) this.strokes++;
      this.travel = len;
    }
    this.dir = u;
    return this.strokes > 0;
  }
}
