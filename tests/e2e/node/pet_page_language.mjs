// Serves the built pages and drives the pet page in Debian's Chromium with a stand-in bridge.
import { chromium } from 'playwright-core';
import { serveDir } from './static_server.mjs';

const dist = process.argv[2];
const { server, base } = await serveDir(dist);
const url = `${base}/index.html`;

// The stand-in answers what the page asks at start and, like the app, sends the stored
// record back to the page as "nilo-settings" after update_settings. The system's locale is
// German, so "auto" cannot pass by leaving the page in one of the languages set before.
const fakeBridge = () => {
  const listeners = new Map();
  let next = 1;
  let settings = { scale: 1, opacity: 1, alwaysOnTop: true, clickThroughLocked: false, showKeyBubbles: true,
    soundEnabled: true, catBreed: 'black', language: 'zh-CN', renderMode: '2d', hoverFadeMode: 'off' };
  const emit = (event, payload) => {
    for (const l of listeners.values()) if (l.event === event) l.fn({ event, payload });
  };
  const answers = {
    get_settings: () => settings, get_cats: () => [{ id: 'black', builtin: true }], get_app_version: () => '5.2.3',
    get_resolved_locale: () => 'de_DE.UTF-8', update_settings: (a) => {
      settings = a.patch;
      setTimeout(() => emit('nilo-settings', settings), 0);
      return settings;
    },
  };
  window.__purrlinIpc = {
    invoke: async (cmd, args) => (cmd in answers ? answers[cmd](args) : null),
    listen: (event, fn) => (listeners.set(next, { event, fn }), next++),
    unlisten: (id) => listeners.delete(id),
  };
};

const browser = await chromium.launch({ executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox'] });
let failed = 0;
let passed = 0;
const check = (name, ok, detail) => {
  console.log(`${ok ? 'ok' : 'FAIL'} - ${name}${ok ? '' : `: ${detail}`}`);
  if (ok) passed++;
  else failed++;
};
try {
  const page = await browser.newPage();
  // A busy machine stretches every wait; the bound only ends a run that would never get there.
  page.setDefaultTimeout(120_000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.addInitScript(fakeBridge);
  await page.goto(url);
  await page.waitForFunction(() => typeof window.__niloDispatchCursor === 'function');
  const text = () => page.locator('[data-i18n="knitting.unlock_bubble"]').textContent();
  const lang = () => page.evaluate(() => document.documentElement.lang);
  check('boots in simplified Chinese', (await lang()) === 'zh-CN' && (await text()).includes('圣诞帽'), `${await lang()} ${await text()}`);
  await page.evaluate(async () => {
    const s = await window.__purrlinIpc.invoke('get_settings');
    await window.__purrlinIpc.invoke('update_settings', { patch: { ...s, language: 'en-US' } });
  });
  await page.waitForFunction(() => document.documentElement.lang === 'en-US');
  await page.waitForFunction(() => !document.querySelector('[data-i18n="knitting.unlock_bubble"]').textContent.includes('圣诞帽'));
  check('switches to English', (await text()).includes('Santa hat'), await text());
  await page.evaluate(async () => {
    const s = await window.__purrlinIpc.invoke('get_settings');
    await window.__purrlinIpc.invoke('update_settings', { patch: { ...s, language: 'auto' } });
  });
  await page.waitForFunction(() => document.documentElement.lang !== 'en-US').catch(() => {});
  check('auto follows the resolved system locale', (await lang()) === 'de-DE', await lang());
  check('no page errors', errors.length === 0, errors.join('; '));
} finally {
  await browser.close();
  server.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
