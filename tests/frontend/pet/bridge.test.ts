import { afterEach, describe, expect, it, vi } from 'vitest';
import { shellBridge } from '../../../frontend/src/pet/bridge';

type Listener = (e: { event: string; id: number; payload: unknown }) => void;

function installIpc() {
  const listeners = new Map<number, { event: string; fn: Listener }>();
  let next = 1;
  const ipc = {
    label: 'main',
    invoke: vi.fn(async (cmd: string, args: unknown) => ({ cmd, args })),
    invokeBytes: vi.fn(),
    listen: vi.fn((event: string, fn: Listener) => (listeners.set(next, { event, fn }), next++)),
    unlisten: vi.fn((id: number) => listeners.delete(id)),
    fire(event: string, payload: unknown) {
      for (const [id, l] of listeners) if (l.event === event) l.fn({ event, id, payload });
    },
  };
  (window as unknown as { __purrlinIpc?: unknown }).__purrlinIpc = ipc;
  return ipc;
}

afterEach(() => {
  delete (window as unknown as { __purrlinIpc?: unknown }).__purrlinIpc;
});

describe('the pet page bridge over the shell modules', () => {
  it('invokes with an empty argument object by default and with the given one', async () => {
    const ipc = installIpc();
    const bridge = shellBridge();
    await expect(bridge.invoke('get_settings')).resolves.toEqual({ cmd: 'get_settings', args: {} });
    await expect(bridge.invoke('update_settings', { patch: { scale: 1 } })).resolves.toEqual({
      cmd: 'update_settings',
      args: { patch: { scale: 1 } },
    });
    await bridge.startWindowDrag();
    expect(ipc.invoke).toHaveBeenLastCalledWith('plugin:window|start_dragging', {});
  });

  it('hands listeners the payload alone, and stops after unlisten', async () => {
    const ipc = installIpc();
    const seen: unknown[] = [];
    const unlisten = await shellBridge().listen('nilo-settings', (p) => seen.push(p));
    ipc.fire('nilo-settings', { language: 'en-US' });
    ipc.fire('nilo-cats', []);
    unlisten();
    ipc.fire('nilo-settings', { language: 'zh-CN' });
    expect(seen).toEqual([{ language: 'en-US' }]);
  });

  it('rejects rather than throws without the native side', async () => {
    const bridge = shellBridge();
    let thrown: unknown = null;
    let calls: [Promise<unknown>, Promise<unknown>, Promise<unknown>] | null = null;
    try {
      calls = [
        bridge.invoke('get_settings'),
        bridge.listen('nilo-settings', () => {}),
        bridge.startWindowDrag(),
      ];
    } catch (e) {
      thrown = e;
    }
    expect(thrown).toBeNull();
    for (const call of calls!) await expect(call).rejects.toBeDefined();
  });
});
