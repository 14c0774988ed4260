// The menu window's script: the control panel over the native side, or, opened in a plain
// browser, a preview staged by the address's query.
import * as i18n from '../i18n';
import { shellBridge } from '../pet/bridge';
import { MenuPage } from './page';

let storage: Storage | null = null;
try {
  storage = window.localStorage;
} catch {
  storage = null;
}

export const menu = new MenuPage(shellBridge(), i18n, {
  document,
  window,
  storage,
  console,
});
void menu.start(window.location.search);
