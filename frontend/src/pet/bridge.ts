// The pet page's one door to the native side. The controller only sees this interface, so
// tests hand it a fake.

export type Unlisten = () => void;

export interface Bridge {
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten>;
  /** The shell's own drag of the current window, used when the native drag loop is unavailable. */
  startWindowDrag(): Promise<void>;
}

interface PageIpc {
  invoke(command: string, args?: unknown): Promise<unknown>;
  listen(event: string, fn: (message: { payload: unknown }) => void): number;
  unlisten(id: number): void;
}

/** The bridge over the script the shell injects into every page. */
export function shellBridge(): Bridge {
  const ipc = (): PageIpc => {
    const found = (window as unknown as { __purrlinIpc?: PageIpc }).__purrlinIpc;
    if (!found) throw new Error('native bridge unavailable');
    return found;
  };
  return {
    invoke: <T>(command: string, args?: Record<string, unknown>) =>
      new Promise<T>((resolve, reject) => {
        ipc()
          .invoke(command, args ?? {})
          .then((v) => resolve(v as T), reject);
      }),
    listen: async (event, handler) => {
      const bridge = ipc();
      const id = bridge.listen(event, (message) => handler(message.payload));
      return () => bridge.unlisten(id);
    },
    startWindowDrag: async () => {
      await ipc().invoke('plugin:window|start_dragging', {});
    },
  };
}
