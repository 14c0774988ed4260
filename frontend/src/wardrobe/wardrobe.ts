// The wardrobe window's page.
import { invoke, isNative } from '../shell/core';
import { listen } from '../shell/event';
import { WardrobePage, type WardrobeBridge } from './page';

const bridge: WardrobeBridge = {
  native: isNative(),
  invoke: (cmd, args) => invoke(cmd, args ?? {}),
  listen: (event, handler) => void listen(event, (e) => handler(e.payload)),
  openUrl: (url) => void window.open(url, '_blank', 'noopener'),
};

const page = new WardrobePage(bridge);
// Thumbnails the native side has not stored yet are drawn here.
void import('./thumbs').then((m) => {
  page.renderer = new m.WardrobeThumbs();
  page.redraw();
});
void page.start();
