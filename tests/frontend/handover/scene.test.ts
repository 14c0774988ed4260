import { afterEach, describe, expect, it, vi } from 'vitest';
import { HandoverCancelledError, prepareActorScene } from '../../../frontend/src/handover/scene';

const wear = () => ({ collar: 'none', headphones: false });

afterEach(() => {
  vi.restoreAllMocks();
});

describe('preparing the actors', () => {
  it('a cancelled preparation throws its own error and loads nothing', async () => {
    const fetchSpy = vi.spyOn(globalThis, 'fetch');
    const p = prepareActorScene('black', 'siamese', wear, () => true);
    await expect(p).rejects.toBeInstanceOf(HandoverCancelledError);
    await expect(p).rejects.toThrow('Handover preparation cancelled');
    expect(fetchSpy).not.toHaveBeenCalled();
  });

  it('an unknown guest is refused by name', async () => {
    await expect(prepareActorScene('black', 'lion', wear, () => false)).rejects.toThrow(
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
    const first = prepareActorScene('black', 'calico', wear, () => false);
    let cancelled = false;
    const second = prepareActorScene('siamese', 'tuxedo', wear, () => cancelled);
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
});
