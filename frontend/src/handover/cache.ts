// Caches of prepared actors keyed by breed: entries in use are never evicted; of the others the
// least recently used go first once more than `spare` of them are kept.

export class BreedCache<T> {
  private entries = new Map<string, { value: T; users: number }>();

  constructor(
    private readonly spare: number,
    private readonly release: (value: T, key: string) => void = () => {},
  ) {}

  /** The entry for `key`, marked in use and most recent; none when absent. */
  take(key: string): T | undefined {
    const e = this.entries.get(key);
    if (!e) return undefined;
    this.entries.delete(key);
    this.entries.set(key, e);
    e.users++;
    return e.value;
  }

  /** Stores a new entry for `key`, already in use once. */
  add(key: string, value: T): T {
    const old = this.entries.get(key);
    if (old && old.value !== value) this.release(old.value, key);
    this.entries.delete(key);
    this.entries.set(key, { value, users: 1 + (old?.users ?? 0) });
    return value;
  }

  /** Ends one use; `evict` drops the entry at once (its preparation was left unfinished). */
  put(key: string, evict = false): void {
    const e = this.entries.get(key);
    if (!e) return;
    e.users = Math.max(0, e.users - 1);
    if (evict && e.users === 0) {
      this.entries.delete(key);
      this.release(e.value, key);
    }
    this.trim();
  }

  inUse(): number {
    let n = 0;
    for (const e of this.entries.values()) if (e.users > 0) n++;
    return n;
  }

  keys(): string[] {
    return [...this.entries.keys()];
  }

  has(key: string): boolean {
    return this.entries.has(key);
  }

  clear(): void {
    const all = [...this.entries];
    this.entries.clear();
    for (const [k, e] of all) this.release(e.value, k);
  }

  private trim(): void {
    let idle = 0;
    for (const e of this.entries.values()) if (e.users === 0) idle++;
    for (const [k, e] of this.entries) {
      if (idle <= this.spare) break;
      if (e.users > 0) continue;
      this.entries.delete(k);
      this.release(e.value, k);
      idle--;
    }
  }
}

/** Loads each key once; a failed load is forgotten so that a later call tries again. */
export class OnceLoader<T> {
  private pending = new Map<string, Promise<T>>();

  constructor(private readonly load: (key: string) => Promise<T>) {}

  get(key: string): Promise<T> {
    let p = this.pending.get(key);
    if (!p) {
      p = this.load(key);
      this.pending.set(key, p);
      p.catch(() => {
        if (this.pending.get(key) === p) this.pending.delete(key);
      });
    }
    return p;
  }

  forget(key: string): void {
    this.pending.delete(key);
  }

  clear(): void {
    this.pending.clear();
  }

  keys(): string[] {
    return [...this.pending.keys()];
  }
}

/** Runs tasks one at a time, each after the previous one settled. */
export class Serial {
  private tail: Promise<unknown> = Promise.resolve();

  run<T>(task: () => Promise<T>): Promise<T> {
    const next = this.tail.then(task, task);
    this.tail = next.catch(() => {});
    return next;
  }
}
