// A cross cat's tail beating on the desk: three beats and a rest, the lift and the lash, and the
// moment it comes down.

import { follow } from '../shared/easing';
import { smoothstep } from './paws';

export class TailThump {
  private phase = 0;
  lift = 0;
  lash = 0;

  /** A new sulk starts its beat from the top. */
  restart(): void {
    this.phase = 0;
  }

  /** Steps the beat while `beating`; true when the tail comes down on a beat this frame. */
  step(dt: number, beating: boolean): boolean {
    if (!beating) {
      this.lift = follow(this.lift, 0, 38, dt);
      this.lash = follow(this.lash, 0, 18, dt);
      return false;
    }
    const before = this.phase;
    this.phase += 2.55 * dt;
    const beat = Math.floor(this.phase);
    const f = this.phase - beat;
    const resting = beat % 4 === 3;
    let lift = 0;
    if (!resting) {
      if (f < 0.58) lift = smoothstep(0, 0.58, f);
      else if (f < 0.72) lift = 1 - ((f - 0.58) / 0.14) ** 2;
    }
    this.lift = follow(this.lift, lift, 38, dt);
    this.lash = follow(this.lash, Math.sin((this.phase * Math.PI) / 2), 18, dt);
    const crossed = Math.floor(before) === beat ? before - beat < 0.72 && f >= 0.72 : f >= 0.72;
    return crossed && !resting;
  }
}
