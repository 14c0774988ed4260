// Drives the engine harness in headless Chromium: serves the bundled page,
// runs named scenes and writes one PNG per scene.
//   node driver.mjs <served dir> <out dir> [scene ...]
import { createServer } from "node:http";
import { readFile, writeFile, mkdir } from "node:fs/promises";
import { createRequire } from "node:module";
import path from "node:path";

const root = process.env.PURRLIN_ROOT ?? path.resolve(import.meta.dirname, "../../..");
const require = createRequire(process.env.E2D_NODE_MODULES
  ? path.join(process.env.E2D_NODE_MODULES, "x.js")
  : path.join(root, "tests/e2e/node/x.js"));
const { chromium } = require("playwright-core");

const TYPES = { ".html": "text/html", ".js": "text/javascript" };

export function serve(dir) {
  const server = createServer(async (req, res) => {
    const file = path.join(dir, path.normalize(new URL(req.url, "http://x").pathname).replace(/^\/+/, ""));
    if (!file.startsWith(dir)) { res.writeHead(403).end(); return; }
    try {
      const body = await readFile(file);
      res.writeHead(200, { "content-type": TYPES[path.extname(file)] ?? "application/octet-stream" }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

export async function launch() {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--font-render-hinting=none"],
  });
}

// Each scene: the page query and the steps before the shot.
export const SCENES = {
  idle: { query: "", steps: (h) => h.advance(3000) },
  keystroke: {
    query: "",
    steps: (h) => {
      h.advance(1500);
      h.keyDown(74); // J: right paw
      h.advance(40);
      h.keyUp(74);
      h.keyDown(70); // F: left paw, shot mid-press
      h.advance(70);
    },
  },
  tail_enter: {
    query: "",
    steps: (h) => {
      h.advance(1500);
      h.keyDown(65); // A held
      h.advance(60);
      h.keyDown(76); // L held
      h.advance(60);
      h.keyDown(13); // Enter: both paws busy, the tail takes it
      h.advance(90);
    },
  },
  ragdoll_108: {
    query: "?cat=ragdoll&layout=108",
    steps: (h) => {
      h.advance(1500);
      h.keyDown(32);
      h.advance(80);
    },
  },
  macbook_cat: {
    query: "?layout=macbook&orientation=cat",
    steps: (h) => {
      h.advance(1500);
      h.keyDown(75);
      h.advance(80);
    },
  },
  picker: {
    query: "",
    steps: (h) => {
      h.advance(1500);
      h.engine.setTailPickerActive(true, null);
      h.engine.setTailPickerHover("a");
      h.advance(50);
    },
  },
  mouse_click: {
    query: "",
    steps: (h) => {
      h.advance(1500);
      h.engine.onGlobalMouseMove(0.8, 0.3);
      h.advance(200);
      h.engine.onMouseDown("right");
      h.advance(60);
    },
  },
  privacy: {
    query: "?cat=ragdoll",
    steps: (h) => {
      h.advance(1500);
      h.engine.setPrivacyMode(true);
      h.advance(600);
      h.engine.onPrivacyTyping();
      h.advance(50);
    },
  },
};

// Every built-in cat at rest.
for (const id of ["black", "ragdoll", "orange-tabby", "calico", "tuxedo", "siamese", "rivad"])
  SCENES[`cat_${id}`] = { query: `?cat=${id}`, steps: (h) => h.advance(2000) };
// Sheets of the drawn cat's options and eye states (sheet.ts).
for (const sheet of ["contour", "patterns", "eyes"])
  SCENES[`sheet_${sheet}`] = { page: "sheet.html", query: `?sheet=${sheet}`, viewport: { width: 900, height: 900 } };

export async function shoot(page, base, name) {
  const scene = SCENES[name];
  await page.setViewportSize(scene.viewport ?? { width: 420, height: 440 });
  await page.goto(`${base}/${scene.page ?? "harness.html"}${scene.query}`);
  await page.waitForFunction(() => !!window.__e2d || !!window.__sheetReady);
  if (scene.steps) await page.evaluate(`(${scene.steps.toString()})(window.__e2d)`);
  return page.locator("#stage").screenshot({ omitBackground: true });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir, out, ...names] = process.argv.slice(2);
  const server = await serve(path.resolve(dir));
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await launch();
  const page = await browser.newPage({ viewport: { width: 420, height: 440 }, deviceScaleFactor: 1 });
  page.on("pageerror", (e) => { console.error("page error:", e.message); process.exitCode = 1; });
  await mkdir(out, { recursive: true });
  for (const name of names.length ? names : Object.keys(SCENES)) {
    await writeFile(path.join(out, `engine2d_${name}.png`), await shoot(page, base, name));
    console.log("shot", name);
  }
  await browser.close();
  server.close();
}
