import { byId } from '../pages/dom';
import { invoke, isNative } from '../shell/core';

export const panel = byId('wardrobe-panel');

// Until the wardrobe page proper exists, its window can at least be closed from inside.
function close(): void {
  if (isNative()) void invoke('close_wardrobe_window').catch(() => undefined);
}
byId('btn-close-wardrobe').addEventListener('click', close);
document.addEventListener('keydown', (e) => {
  if (e.key === 'Escape') close();
});
