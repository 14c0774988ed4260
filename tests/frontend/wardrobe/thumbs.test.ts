// The thumbnail queue, with the drawing itself stood in for: what is rendered, when, and who hears.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { WardrobeThumbs } from '../../../frontend/src/wardrobe/thumbs';
import type { ThumbJob } from '../../../frontend/src/wardrobe/page';

const job = (dataUrl: string): ThumbJob => ({ kind: 'image', dataUrl });

/** A queue whose draws are answered by hand, in the order they were asked for. */
function queue() {
  const thumbs = new WardrobeThumbs();
  const draws: { job: ThumbJob; answer: (url: string | null) => void }[] = [];
  const inner = thumbs as unknown as {
    draw: (j: ThumbJob) => Promise<string | null>;
    release: () => void;
  };
  inner.draw = (j) => new Promise((answer) => draws.push({ job: j, answer }));
  const release = vi.fn();
  inner.release = release;
  return { thumbs, draws, release };
}

const settle = () => new Promise((r) => setTimeout(r, 0));

beforeEach(() => {
  vi.stubGlobal('requestAnimationFrame', (f: () => void) => setTimeout(f, 0));
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('the thumbnail queue', () => {
  it('renders a key once for two requests in flight, and answers the third from memory', async () => {
    const { thumbs, draws } = queue();
    const a = thumbs.render('cat-2d-x', job('data:a'));
    const b = thumbs.render('cat-2d-x', job('data:a'));
    await settle();
    expect(draws).toHaveLength(1);
    draws[0]!.answer('data:image/webp;base64,AAA');
    expect(await a).toBe('data:image/webp;base64,AAA');
    expect(await b).toBe('data:image/webp;base64,AAA');
    expect(await thumbs.render('cat-2d-x', job('data:a'))).toBe('data:image/webp;base64,AAA');
    expect(draws).toHaveLength(1);
  });

  it('draws one job at a time, first asked first drawn', async () => {
    const { thumbs, draws } = queue();
    const answers = ['k1', 'k2', 'k3'].map((k) => thumbs.render(k, job(`data:${k}`)));
    await settle();
    expect(draws.map((d) => (d.job as { dataUrl: string }).dataUrl)).toEqual(['data:k1']);
    draws[0]!.answer('u1');
    await vi.waitFor(() => expect(draws).toHaveLength(2));
    expect((draws[1]!.job as { dataUrl: string }).dataUrl).toBe('data:k2');
    draws[1]!.answer('u2');
    await vi.waitFor(() => expect(draws).toHaveLength(3));
    draws[2]!.answer('u3');
    expect(await Promise.all(answers)).toEqual(['u1', 'u2', 'u3']);
  });

  it('keeps nothing of an empty render or a failure, so the next request draws again', async () => {
    const { thumbs, draws } = queue();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const first = thumbs.render('k', job('data:k'));
    await settle();
    draws[0]!.answer(null);
    expect(await first).toBeNull();
    const inner = thumbs as unknown as { draw: () => Promise<string | null> };
    inner.draw = () => Promise.reject(new Error('no context'));
    expect(await thumbs.render('k', job('data:k'))).toBeNull();
    expect(warn).toHaveBeenCalledWith('Wardrobe thumb render failed for', 'k', expect.any(Error));
    inner.draw = async () => 'u';
    expect(await thumbs.render('k', job('data:k'))).toBe('u');
  });

  it('draws the job as it was asked for, whatever the caller changes afterwards', async () => {
    const { thumbs, draws } = queue();
    const j = job('data:before') as { kind: 'image'; dataUrl: string };
    void thumbs.render('k', j);
    j.dataUrl = 'data:after';
    await settle();
    expect((draws[0]!.job as { dataUrl: string }).dataUrl).toBe('data:before');
  });

  it('lets the hidden engines go 450 ms after the last job, not while work is coming', async () => {
    const { thumbs, draws, release } = queue();
    const first = thumbs.render('a', job('data:a'));
    await settle();
    draws[0]!.answer('u');
    await first;
    await new Promise((r) => setTimeout(r, 300));
    const second = thumbs.render('b', job('data:b'));
    await new Promise((r) => setTimeout(r, 300));
    expect(release).not.toHaveBeenCalled();
    draws[1]!.answer('v');
    await second;
    await new Promise((r) => setTimeout(r, 300));
    expect(release).not.toHaveBeenCalled();
    await vi.waitFor(() => expect(release).toHaveBeenCalledTimes(1), { timeout: 2000 });
  });
});
