// Named events between pages and native code.
import { invoke, ipc } from './core';

export interface Event<T> {
  event: string;
  id: number;
  payload: T;
}
export type UnlistenFn = () => void;

export async function listen<T>(
  event: string,
  handler: (e: Event<T>) => void,
): Promise<UnlistenFn> {
  const bridge = ipc();
  const id = bridge.listen(event, handler as (e: Event<unknown>) => void);
  return () => bridge.unlisten(id);
}

export async function once<T>(event: string, handler: (e: Event<T>) => void): Promise<UnlistenFn> {
  const unlisten = await listen<T>(event, (e) => {
    unlisten();
    handler(e);
  });
  return unlisten;
}

// To every window and to the native listeners.
export async function emit(event: string, payload?: unknown): Promise<void> {
  await invoke('plugin:event|emit', { event, payload: payload ?? null });
}

export async function emitTo(target: string, event: string, payload?: unknown): Promise<void> {
  await invoke('plugin:event|emit_to', { target, event, payload: payload ?? null });
}
