// Calls of native commands. Every call is answered once: resolved with the command's JSON value
// (or bytes), or rejected with the command's error text as a string.

export type InvokeArgs = Record<string, unknown> | ArrayBuffer | Uint8Array;

interface Ipc {
  readonly label: string;
  /** The GL the page draws with rasterises on the CPU. */
  readonly softwareGl?: boolean;
  invoke(cmd: string, args?: unknown): Promise<unknown>;
  invokeBytes(cmd: string, body: BodyInit, headers?: Record<string, string>): Promise<unknown>;
  listen(event: string, fn: (e: { event: string; id: number; payload: unknown }) => void): number;
  unlisten(id: number): void;
}

declare global {
  interface Window {
    __purrlinIpc?: Ipc;
  }
}

export function ipc(): Ipc {
  const bridge = window.__purrlinIpc;
  if (!bridge) throw 'the native bridge is not available';
  return bridge;
}

/** True when the native side says the page's GL rasterises on the CPU. */
export function softwareGl(): boolean {
  return window.__purrlinIpc?.softwareGl === true;
}

export function isNative(): boolean {
  return window.__purrlinIpc !== undefined;
}

export function invoke<T = unknown>(
  cmd: string,
  args: InvokeArgs = {},
  headers?: Record<string, string>,
): Promise<T> {
  if (args instanceof ArrayBuffer || args instanceof Uint8Array) {
    return ipc().invokeBytes(cmd, args as BodyInit, headers) as Promise<T>;
  }
  return ipc().invoke(cmd, args) as Promise<T>;
}
