// The built menu page in Debian's Chromium on a stand-in bridge, with a browser that prefers
// Chinese: it shows the language the native side resolved, and each of the nine languages when
// chosen, compared with the goldens; its Chinese, Japanese and Korean texts draw real glyphs.
//   node menu_language.mjs <dist> <golden dir> <diff dir>     (UPDATE_GOLDEN=1 rewrites the goldens)
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { missingGlyphs } from './glyphs.mjs';
import { serveDir } from './static_server.mjs';

const [dist, goldenDir, diffDir] = process.argv.slice(2);
const update = process.env.UPDATE_GOLDEN === '1';
const { server, base } = await serveDir(dist);
const url = `${base}/menu.html`;

// What the app answers the menu page at start; `resolved` is the native side's system language.
const fakeBridge = ({ language, resolved }) => {
  const answers = {
    get_settings: () => ({ scale: 1, alwaysOnTop: true, clickThroughLocked: false, showKeyBubbles: true, soundEnabled: true, language }),
    get_resolved_locale: () => resolved,
    get_app_version: () => '5.2.3',
  };
  window.__purrlinIpc = {
    label: 'menu',
    invoke: async (cmd) => (cmd in answers ? answers[cmd]() : null),
    listen: () => 0,
    unlisten: () => {},
  };
};

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--lang=zh-CN', '--font-render-hinting=none'],
});
let failed = 0;
let passed = 0;
const check = (name, ok, detail) => {
  console.log(`${ok ? 'ok' : 'FAIL'} - ${name}${ok ? '' : `: ${detail}`}`);
  if (ok) passed++;
  else failed++;
};

async function diffRatio(page, a, b) {
  return page.evaluate(async ([a64, b64]) => {
    const load = async (s) => {
      const img = await createImageBitmap(await (await fetch(`data:image/png;base64,${s}`)).blob());
      const c = new OffscreenCanvas(img.width, img.height);
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, img.width, img.height);
    };
    const [x, y] = await Promise.all([load(a64), load(b64)]);
    if (x.width !== y.width || x.height !== y.height) return 1;
    let bad = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      for (let k = 0; k < 4; k++) {
        if (Math.abs(x.data[i + k] - y.data[i + k]) > 48) {
          bad++;
          break;
        }
      }
    }
    return bad / (x.width * x.height);
  }, [a.toString('base64'), b.toString('base64')]);
}

// Opens the menu with a stored language and a resolved system language; resolves once the
// page shows the wanted language with its table.
async function openMenu(language, resolved, want) {
  const context = await browser.newContext({ locale: 'zh-CN', viewport: { width: 300, height: 560 }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.addInitScript(fakeBridge, { language, resolved });
  await page.goto(url);
  await page.waitForFunction((code) => document.documentElement.lang === code, want);
  await page.waitForFunction(() => /v5\.2\.3/.test(document.getElementById('update-hint').textContent));
  await page.evaluate(() => document.fonts.ready);
  return { page, context, errors };
}

const quit = (page) => page.locator('[data-action="quit"]').first().textContent();
await mkdir(diffDir, { recursive: true });
try {
  // "auto" takes what the native side resolved (en-US for a C locale), not the browser's Chinese.
  {
    const { page, context, errors } = await openMenu('auto', 'en-US', 'en-US');
    const navigatorLanguage = await page.evaluate(() => navigator.language);
    check('auto with a C locale shows English although the browser prefers Chinese',
      (await quit(page)) === 'Quit' && navigatorLanguage.startsWith('zh'), `${await quit(page)} (${navigatorLanguage})`);
    check('no page errors (auto)', errors.length === 0, errors.join('; '));
    await context.close();
  }

  const languages = { 'zh-CN': '退出', 'zh-TW': '結束', 'en-US': 'Quit', 'ja-JP': '終了', 'ko-KR': '종료', 'es-ES': 'Salir', 'pt-BR': 'Sair', 'ru-RU': 'Выход', 'de-DE': 'Beenden' };
  const shots = {};
  for (const [code, word] of Object.entries(languages)) {
    const { page, context, errors } = await openMenu(code, 'en-US', code);
    check(`${code}: the menu speaks the language`, (await quit(page)) === word, await quit(page));
    if (/^(zh|ja|ko)/.test(code)) {
      const text = await page.evaluate(() => document.body.innerText);
      const font = await page.evaluate(() => getComputedStyle(document.body).fontFamily);
      const missing = await page.evaluate(`(${missingGlyphs})(${JSON.stringify(text)}, ${JSON.stringify(font)})`);
      check(`${code}: every character draws a glyph, no empty boxes`, missing.length === 0, missing.join(' '));
    }
    const shot = await page.screenshot();
    shots[code] = shot;
    const file = join(goldenDir, `menu_${code}.png`);
    if (update) {
      await writeFile(file, shot);
      console.log(`golden written: menu_${code}`);
    } else {
      const ratio = await diffRatio(page, shot, await readFile(file));
      const ok = ratio <= 0.002;
      check(`${code}: matches its golden (${(ratio * 100).toFixed(3)} % differ)`, ok, `screen saved to ${diffDir}`);
      if (!ok) await writeFile(join(diffDir, `menu_${code}.png`), shot);
    }
    check(`no page errors (${code})`, errors.length === 0, errors.join('; '));
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
