import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ActorStudio, HandoverCancelledError } from '../../../frontend/src/handover/studio';

const wear = () => ({ collar: 'none', headphones: false });

// Each case prepares in a studio of its own: nothing cached or queued by one reaches the next.
let studio: ActorStudio;
beforeEach(() => {
  studio = new ActorStudio();
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('preparing the actors', () => {
  it('a cancelled preparation throws its own error and loads nothing', async () => {
    const fetchSpy = vi.spyOn(globalThis, 'fetch');
    const p = studio.prepare('black', 'siamese', wear, () => true);
    await expect(p).rejects.toBeInstanceOf(HandoverCancelledError);
    await expect(p).rejects.toThrow('Handover preparation cancelled');
    expect(fetchSpy).not.toHaveBeenCalled();
  });

  it('an unknown guest is refused by name', async () => {
    await expect(studio.prepare('black', 'lion', wear, () => false)).rejects.toThrow(
      'Unknown guest cat lion',
    );
  });

  it('waits for the one before it, and when cancelled meanwhile never starts its own work', async () => {
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const fetched: string[] = [];
    vi.spyOn(globalThis, 'fetch').mockImplementation(async (input) => {
      fetched.push(String(input));
      await gate;
      return new Response('nope', { status: 404 });
    });
    const first = studio.prepare('black', 'calico', wear, () => false);
    let cancelled = false;
    const second = studio.prepare('siamese', 'tuxedo', wear, () => cancelled);
    await vi.waitFor(() => expect(fetched.length).toBeGreaterThan(0));
    const before = fetched.length;
    cancelled = true;
    release();
    await expect(first).rejects.toThrow(/handover/);
    await expect(second).rejects.toBeInstanceOf(HandoverCancelledError);
    // Everything fetched came from the first preparation's breeds.
    expect(fetched.slice(before).every((u) => !/siamese|tuxedo/.test(u))).toBe(true);
    expect(fetched.every((u) => !/tuxedo/.test(u))).toBe(true);
  });

  it("a studio's films wait only for one another, never for another studio's", async () => {
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    vi.spyOn(globalThis, 'fetch').mockImplementation(async () => {
      await gate;
      return new Response('nope', { status: 404 });
    });
    const held = studio.prepare('black', 'calico', wear, () => false);
    let refused: unknown = null;
    void new ActorStudio()
      .prepare('black', 'lion', wear, () => false)
      .catch((e: unknown) => (refused = e));
    await vi.waitFor(() => expect(String(refused)).toContain('Unknown guest cat lion'));
    release();
    await expect(held).rejects.toThrow(/handover/);
  });
});
