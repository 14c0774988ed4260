import { describe, expect, it } from 'vitest';
import { BreedCache, OnceLoader, Serial } from '../../../frontend/src/handover/cache';

describe('BreedCache', () => {
  it('keeps entries in use and the most recent spare ones, releasing the oldest', () => {
    const released: string[] = [];
    const c = new BreedCache<string>(1, (_, k) => released.push(k));
    c.add('black', 'B');
    c.add('siamese', 'S');
    c.add('calico', 'C');
    c.put('black');
    expect(released).toEqual([]);
    c.put('siamese');
    expect(released).toEqual(['black']);
    c.put('calico');
    expect(released).toEqual(['black', 'siamese']);
    expect(c.keys()).toEqual(['calico']);
  });

  it('a taken entry becomes the most recent and is reused, not rebuilt', () => {
    const released: string[] = [];
    const c = new BreedCache<string>(2, (_, k) => released.push(k));
    for (const k of ['a', 'b', 'c']) {
      c.add(k, k.toUpperCase());
      c.put(k);
    }
    expect(released).toEqual(['a']);
    expect(c.take('b')).toBe('B');
    c.put('b');
    c.add('d', 'D');
    c.put('d');
    expect(released).toEqual(['a', 'c']);
    expect(c.has('b')).toBe(true);
  });

  it('evicts an entry left unfinished once nobody uses it', () => {
    const released: string[] = [];
    const c = new BreedCache<string>(5, (_, k) => released.push(k));
    c.add('a', 'A');
    c.take('a');
    c.put('a', true);
    expect(released).toEqual([]);
    c.put('a', true);
    expect(released).toEqual(['a']);
  });
});

describe('OnceLoader', () => {
  it('loads once and tries again after a failure', async () => {
    let calls = 0;
    const l = new OnceLoader(async (k: string) => {
      calls++;
      if (calls === 1) throw new Error('first fails');
      return k + calls;
    });
    await expect(l.get('x')).rejects.toThrow('first fails');
    expect(await l.get('x')).toBe('x2');
    expect(await l.get('x')).toBe('x2');
    expect(calls).toBe(2);
  });
});

describe('Serial', () => {
  it('starts each task after the previous one settled, failed or not', async () => {
    const s = new Serial();
    const log: string[] = [];
    let release!: () => void;
    const first = s.run(
      () =>
        new Promise<void>((r) => {
          log.push('first starts');
          release = r;
        }),
    );
    const second = s.run(async () => {
      log.push('second starts');
      throw new Error('x');
    });
    const third = s.run(async () => log.push('third starts'));
    await Promise.resolve();
    expect(log).toEqual(['first starts']);
    release();
    await first;
    await expect(second).rejects.toThrow('x');
    await third;
    expect(log).toEqual(['first starts', 'second starts', 'third starts']);
  });
});
