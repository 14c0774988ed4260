// Drives the 3D engine harness in headless Chromium (WebGL through SwiftShader): serves the bundled
// page, runs a scene and returns the canvas as PNG bytes.
import path from "node:path";
import { createRequire } from "node:module";
import { serve } from "../engine2d/driver.mjs";

const root = process.env.PURRLIN_ROOT ?? path.resolve(import.meta.dirname, "../../..");
const require = createRequire(path.join(root, "tests/e2e/node/x.js"));
const { chromium } = require("playwright-core");

export { serve };

export async function launch() {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
      "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--font-render-hinting=none"],
  });
}

export const CATS = ["black", "ragdoll", "orange-tabby", "calico", "tuxedo", "siamese", "fintoro", "rivad"];

// Each scene: the steps before the shot. Idle lets the cat settle; the keystroke is shot mid-press.
export const STEPS = {
  idle: (h) => h.advance(1500),
  keystroke: (h) => {
    h.advance(1200);
    h.keyDown(74); // J
    h.advance(60);
    h.keyUp(74);
    h.keyDown(70); // F, shot while held
    h.advance(120);
  },
};

export async function shoot(page, base, cat, scene) {
  await page.goto(`${base}/harness.html?cat=${cat}`);
  await page.waitForFunction(() => !!window.__e3d);
  const url = await page.evaluate(`(() => { const h = window.__e3d; (${STEPS[scene].toString()})(h); return h.shot(); })()`);
  return Buffer.from(url.slice(url.indexOf(",") + 1), "base64");
}
