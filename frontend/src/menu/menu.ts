import * as i18n from '../i18n';
import { followLanguage } from '../i18n/pageLanguage';
import { byId } from '../pages/dom';
import { shellBridge } from '../pet/bridge';

export const panel = byId('context-menu');

const bridge = shellBridge();
let version: string | null = null;
const showVersion = () => {
  if (version)
    byId('update-hint').textContent = i18n.translateText('menu.check_update', { ver: version });
};
void bridge.invoke<unknown>('get_app_version').then(
  (v) => {
    if (typeof v === 'string') version = v;
    showVersion();
  },
  () => {},
);
// Without the native side (a plain browser) the page follows the browser's language and hears no events.
void followLanguage(bridge, i18n, document, showVersion).catch(() => {});
