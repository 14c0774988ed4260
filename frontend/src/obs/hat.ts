// The Santa hat on the overlay's cat: worn as the knitting record says (local storage, then the
// app's pages telling each other over their channel or through storage), or always with the
// address's `hat=santa`.

import {
  HAT_SECONDS,
  KNITTING_CHANNEL,
  KNITTING_STORAGE_KEY,
  loadKnitting,
  mergeKnitting,
  type KnittingRecord,
} from '../models/knittingState';

export type ChannelLike = Pick<BroadcastChannel, 'addEventListener'>;

export interface HatEnv {
  /** `hat=santa` in the address. */
  forced: boolean;
  storage: Storage | null;
  /** The pages' knitting channel, when the browser has one. */
  channel: ChannelLike | null;
  /** Where "storage" events arrive (the window). */
  events: Pick<EventTarget, 'addEventListener'> | null;
  onChange(): void;
}

/** The knitted hat, finished and worn, as the address asks for it. */
const FORCED: Partial<KnittingRecord> = {
  totalSeconds: HAT_SECONDS,
  santaHatUnlocked: true,
  wearSantaHat: true,
};

export function openKnittingChannel(): ChannelLike | null {
  try {
    return typeof BroadcastChannel === 'function' ? new BroadcastChannel(KNITTING_CHANNEL) : null;
  } catch {
    return null;
  }
}

export class OverlayHat {
  private record: KnittingRecord;

  constructor(private readonly env: HatEnv) {
    this.record = loadKnitting(env.storage);
    if (env.forced) this.record = mergeKnitting(this.record, FORCED);
    env.channel?.addEventListener('message', (e) => {
      const m = e.data as { type?: unknown; state?: unknown } | null;
      if (m && m.type === 'set-state') this.take(m.state);
    });
    env.events?.addEventListener('storage', (e) => {
      const s = e as StorageEvent;
      if (s.key !== KNITTING_STORAGE_KEY || s.newValue === null) return;
      try {
        this.take(JSON.parse(s.newValue));
      } catch {
        // Not a record: nothing to take.
      }
    });
  }

  /** The knitting record as the overlay shows it. */
  state(): KnittingRecord {
    return { ...this.record };
  }

  worn(): boolean {
    return this.env.forced || (this.record.santaHatUnlocked && this.record.wearSantaHat);
  }

  private take(incoming: unknown): void {
    const before = this.worn();
    this.record = mergeKnitting(this.record, incoming);
    if (this.env.forced) this.record = mergeKnitting(this.record, FORCED);
    if (this.worn() !== before) this.env.onChange();
  }
}
