// Prepares the hand-over film's actors and keeps what they are made of between films: the art,
// the pooled canvases and each breed's prepared seat, resident and guest. Everything is held by
// the studio, one per engine, so two engines or two tests never share a cache or a timer.
import { CAST, HandoverArt, isTransientSourceImage } from './art';
import { BreedCache, Serial } from './cache';
import { CanvasPool } from './canvasPool';
import { prepareGear, type Accessories } from './gear';
import { prepareGuest, type Guest } from './guest';
import { prepareResident, type Resident } from './resident';
import { makeScene, type ActorScene } from './scene';
import { prepareSeat, type Seat } from './seat';
import type { Workshop } from './workshop';

export class HandoverCancelledError extends Error {
  constructor() {
    super('Handover preparation cancelled');
    this.name = 'HandoverCancelledError';
  }
}

/** What the studio tells its engine. */
export interface StudioHooks {
  /** The caches were flushed after the last film: the film's own canvas may go too. */
  layerFlushed?(): void;
  /** Half a second after a flush, with no film begun since. */
  cacheFlushed?(): void;
  /** A preparation let go of its source pictures: a good moment to trim memory. */
  trimAsked?(): void;
}

// Idle time after the last film before the caches go, and the pause before telling it.
const FLUSH_AFTER_MS = 6000;
const FLUSHED_NOTICE_MS = 500;
// Trims are asked no sooner than this after a preparation and this far apart.
const TRIM_DELAY_MS = 600;
const TRIM_SPACING_MS = 2000;

export class ActorStudio {
  private readonly art = new HandoverArt();
  private readonly pool = new CanvasPool();
  private readonly shop: Workshop = { art: this.art, pool: this.pool };
  // Each breed's canvases are its own (a seat kept for one breed is never painted over by
  // another's) and go with its cache entry.
  private readonly seats = new BreedCache<Promise<Seat>>(2, (_, breed) =>
    this.pool.release(`seat-body-${breed}`, `seat-rest-${breed}`),
  );
  private readonly residents = new BreedCache<Promise<Resident>>(1, (_, breed) =>
    this.pool.release(`resident-${breed}`, `resident-warm-${breed}`),
  );
  private readonly guests = new BreedCache<Promise<Guest>>(1, (_, breed) =>
    this.pool.release(`guest-coat-${breed}`, `guest-head-${breed}`, `guest-neck-${breed}`),
  );
  private readonly serial = new Serial();
  private scenesInUse = 0;
  private flushTimer: ReturnType<typeof setTimeout> | null = null;
  private flushedTimer: ReturnType<typeof setTimeout> | null = null;
  private lastTrim = -Infinity;
  private trimTimer: ReturnType<typeof setTimeout> | null = null;

  /** `clock` (milliseconds) is what the films' warm-up pumps measure their budgets by. */
  constructor(
    private readonly hooks: StudioHooks = {},
    private readonly clock: () => number = () => performance.now(),
  ) {}

  /** Drops every cache and pooled canvas at once. */
  flush(): void {
    this.seats.clear();
    this.residents.clear();
    this.guests.clear();
    this.art.drop();
    this.pool.releaseAll();
  }

  /** The two actors of a film, prepared one film at a time. */
  prepare(
    residentBreed: string,
    guestBreed: string,
    accessories: () => Accessories,
    isCancelled: () => boolean,
  ): Promise<ActorScene> {
    return this.serial.run(async () => {
      const check = () => {
        if (isCancelled()) throw new HandoverCancelledError();
      };
      check();
      if (!CAST.includes(guestBreed as (typeof CAST)[number])) {
        throw new Error('Unknown guest cat ' + guestBreed);
      }
      this.cancelFlush();
      const taken: Array<[BreedCache<Promise<unknown>>, string]> = [];
      const take = <T>(cache: BreedCache<Promise<T>>, key: string, make: () => Promise<T>) => {
        taken.push([cache as BreedCache<Promise<unknown>>, key]);
        return cached(cache, key, make);
      };
      const shop = this.shop;
      try {
        const residentSeat = await take(this.seats, residentBreed, () =>
          prepareSeat(shop, residentBreed),
        );
        const guestSeat =
          guestBreed === residentBreed
            ? residentSeat
            : await take(this.seats, guestBreed, () => prepareSeat(shop, guestBreed));
        check();
        const [resident, guest, gear] = await Promise.all([
          take(this.residents, residentBreed, () => prepareResident(shop, residentBreed)),
          take(this.guests, guestBreed, () => prepareGuest(shop, guestBreed)),
          prepareGear(shop, accessories()),
        ]);
        check();
        this.art.releaseImages((p) => !isTransientSourceImage(p) || p === 'seats/tucked.webp');
        this.askTrim();
        this.scenesInUse++;
        return makeScene(
          residentSeat,
          guestSeat,
          resident,
          guest,
          gear,
          (evictGuest) => {
            for (const [cache, key] of taken) cache.put(key, evictGuest && cache === this.guests);
            this.scenesInUse--;
            if (this.scenesInUse === 0) this.scheduleFlush();
          },
          this.clock,
        );
      } catch (e) {
        for (const [cache, key] of taken) cache.put(key);
        if (this.scenesInUse === 0) this.scheduleFlush();
        throw e;
      }
    });
  }

  private cancelFlush(): void {
    if (this.flushTimer) clearTimeout(this.flushTimer);
    if (this.flushedTimer) clearTimeout(this.flushedTimer);
    this.flushTimer = this.flushedTimer = null;
  }

  private scheduleFlush(): void {
    this.cancelFlush();
    this.flushTimer = setTimeout(() => {
      this.flushTimer = null;
      if (this.scenesInUse > 0) return;
      this.flush();
      this.hooks.layerFlushed?.();
      this.flushedTimer = setTimeout(() => {
        this.flushedTimer = null;
        if (this.scenesInUse === 0) this.hooks.cacheFlushed?.();
      }, FLUSHED_NOTICE_MS);
    }, FLUSH_AFTER_MS);
  }

  private askTrim(): void {
    if (this.trimTimer) return;
    const now = performance.now();
    const wait = Math.max(TRIM_DELAY_MS, this.lastTrim + TRIM_SPACING_MS - now);
    this.trimTimer = setTimeout(() => {
      this.trimTimer = null;
      this.lastTrim = performance.now();
      this.hooks.trimAsked?.();
    }, wait);
  }
}

function cached<T>(cache: BreedCache<Promise<T>>, key: string, make: () => Promise<T>) {
  const hit = cache.take(key);
  if (hit) return hit;
  const p = cache.add(key, make());
  // A failed preparation is not kept.
  p.catch(() => cache.put(key, true));
  return p;
}
