// The wardrobe page's thumbnails: what is asked for, drawn and stored when a key is dropped.
import { describe, expect, it, vi } from 'vitest';
import {
  Thumbnails,
  type ThumbJob,
  type ThumbRenderer,
} from '../../../frontend/src/wardrobe/page/thumbnails';
import type { ImportedSkin } from '../../../frontend/src/wardrobe/model';

const skin = (accessories: Record<string, unknown>): ImportedSkin => ({
  id: 'sk',
  shortCode: 'PL3D-SK',
  name: 'S',
  skin: { id: 'sk', name: 'S', furColor: '#222' },
  accessories,
});

function setup() {
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  const bridge = {
    native: true,
    invoke: async <T>(cmd: string, args: Record<string, unknown> = {}) => {
      calls.push({ cmd, args });
      return (cmd === 'get_wardrobe_thumbs' ? {} : null) as T;
    },
    listen: () => {},
    openUrl: () => {},
  };
  const thumbs = new Thumbnails({ doc: document, bridge, view: () => '3d' });
  const pending: { job: ThumbJob; answer: (url: string) => void }[] = [];
  const renderer: ThumbRenderer = {
    render: (_key, job) => new Promise((answer) => pending.push({ job, answer })),
    invalidate: vi.fn(),
  };
  thumbs.renderer = renderer;
  const saved = () =>
    calls.filter((c) => c.cmd === 'save_wardrobe_thumb').map((c) => c.args.dataUrl);
  return { thumbs, calls, pending, saved };
}

describe('a dropped thumbnail', () => {
  it('drawn from the old worn set while dropped is neither shown nor stored, and is drawn again', async () => {
    const t = setup();
    void t.thumbs.pass([], [skin({})], []);
    await vi.waitFor(() => expect(t.pending).toHaveLength(1));
    t.thumbs.drop('cat-3d-sk', true);
    void t.thumbs.pass([], [skin({ headTop: 'witch-hat' })], []);
    t.pending[0]!.answer('data:bare');
    await vi.waitFor(() => expect(t.pending).toHaveLength(2));
    expect((t.pending[1]!.job as { loadout: unknown }).loadout).toEqual({ headTop: 'witch-hat' });
    t.pending[1]!.answer('data:hat');
    await vi.waitFor(() => expect(t.saved()).toEqual(['data:hat']));
    expect(t.thumbs.shown.get('cat-3d-sk')).toBe('data:hat');
  });

  it.each([
    ['from the disk too is not fetched again', true, 1],
    ['from the page only is fetched again', false, 2],
  ])('%s', async (_n, onDisk, asks) => {
    const t = setup();
    await t.thumbs.pass([], [skin({})], []);
    t.thumbs.drop('cat-3d-sk', onDisk);
    await t.thumbs.pass([], [skin({})], []);
    const asked = t.calls.filter(
      (c) => c.cmd === 'get_wardrobe_thumbs' && (c.args.keys as string[]).includes('cat-3d-sk'),
    );
    expect(asked).toHaveLength(asks);
  });
});
