// A sheet of drawn cats: one cell per option of the custom-cat record (contours, ears, pupils,
// brows, patterns) and per eye state, each drawn by the 2D rig at rest in its own cell.
import { resolveSkin, type CatSkinConfig } from "../../../frontend/src/models/catModel";
import { drawArm, drawCatBody, drawTail, keyboardFarEdgeY, lookFromSkin, restPose, spinePoint, type Pose, type RigFrame } from "../../../frontend/src/engine2d/rig";
import { deriveStage } from "../../../frontend/src/engine2d/stage";
import { TypingRig } from "../../../frontend/src/engine2d/paws";
import { WardrobeThumbs } from "../../../frontend/src/wardrobe/thumbs";
import type { ThumbJob } from "../../../frontend/src/wardrobe/page";
import { BUILTIN_CATS } from "../engine3d/cats";
import { paintedPart, paintedRecord } from "../lib/paintedPart";

type Cell = { label: string; cat: Partial<CatSkinConfig>; pose?: Partial<Pose> };

const BASE: Partial<CatSkinConfig> = { id: "c", name: "c", furColor: "#f4efe6", pattern: "solid" };
const ODD: Partial<CatSkinConfig> = { ...BASE, eyeColorTop: "#4a90e2", rightEyeColorTop: "#e2b84a" };
const cells = (field: string, values: string[], extra: Partial<CatSkinConfig> = {}): Cell[] =>
  values.map((v) => ({ label: `${field} ${v}`, cat: { ...BASE, ...extra, [field]: v } }));

export const SHEETS: Record<string, Cell[]> = {
  contour: [
    ...cells("faceShape", ["round", "fox", "oval", "yuumi", "square", "wide"]),
    ...cells("earShape", ["cat", "round", "tall", "small", "wide", "folded", "floppy", "none"], { earTuftColor: "#6b5a4e", earTipColor: "#8a6b55" }),
    ...cells("pupilShape", ["oval", "round", "slit", "dot"], { eyeColorTop: "#5a8f3d", eyeColorBottom: "#c9e87c" }),
    ...cells("eyebrowStyle", ["soft", "thick", "angry", "worried"]),
    ...cells("noseShape", ["cat", "round", "wide", "small"]),
    ...cells("mouthShape", ["w", "smile", "flat", "blep"]),
  ],
  patterns: [
    ...cells("pattern", ["solid", "tabby", "calico", "tuxedo", "siamese", "bicolor"], { furColor: "#f2d2a8" }),
    { label: "flanks", cat: { ...BASE, furColor: "#e8d2b0", flankColor: "#9b7b5a", bellyBibColor: "#fffaf0" } },
    { label: "spots", cat: { ...BASE, furColor: "#fbfbf8", spots: [
      { part: "head", x: -0.4, y: -0.5, rx: 12, ry: 9, color: "#2b2b2b" },
      { part: "body", x: 0.5, y: 0.2, rx: 16, ry: 12, color: "#c9772e" },
      { part: "body", x: -0.6, y: 0.9, rx: 12, ry: 10, rotation: 0.5, color: "#2b2b2b" },
      { part: "leftArm", x: 0.5, y: 0, rx: 6, ry: 4, color: "#c9772e" },
      { part: "rightArm", x: 0.4, y: 0, rx: 6, ry: 4, color: "#2b2b2b" } ] } },
    { label: "odd eyes", cat: { ...BASE, eyeColorTop: "#4a90e2", rightEyeColorTop: "#e2b84a" } },
    { label: "eyeliner", cat: { ...BASE, eyeEyeliner: true, eyeColorTop: "#244b8f", eyeColorBottom: "#92d6ff" } },
    { label: "squint 0.75", cat: { ...BASE, eyeSquint: 0.75 } },
    { label: "plume", cat: { ...BASE, furColor: "#c8c8cc", tailStyle: "plume", tailTipColor: "#555" } },
  ],
  eyes: [
    { label: "open", cat: BASE },
    { label: "sleeping", cat: BASE, pose: { sleep: 1 } },
    { label: "happy", cat: BASE, pose: { chin: 1 } },
    { label: "squint", cat: { ...BASE, squintGlowColor: "#ffe08a" }, pose: { squint: 0.8 } },
    { label: "angry", cat: BASE, pose: { anger: 1 } },
    { label: "curious", cat: BASE, pose: { curiosity: 1 } },
    { label: "cross-eyed", cat: BASE, pose: { crossEyes: 1 } },
    { label: "dizzy", cat: BASE, pose: { dizzy: 1, dizzyPhase: 1 } },
    { label: "yawn", cat: BASE, pose: { yawn: 1 } },
    { label: "yowl", cat: { ...BASE, mouthShape: "none" }, pose: { yowl: 1 } },
    { label: "dot + anger", cat: { ...BASE, pupilShape: "dot" }, pose: { anger: 1 } },
    { label: "slit + anger", cat: { ...BASE, pupilShape: "slit" }, pose: { anger: 1 } },
    { label: "odd sleeping", cat: ODD, pose: { sleep: 1 } },
    { label: "odd happy", cat: ODD, pose: { chin: 1 } },
    { label: "odd squint", cat: ODD, pose: { squint: 0.8 } },
  ],
};

const COLS = 6, CW = 150, CH = 170;
// The part of the stage each cell shows, in logical units.
const VIEW = { x: 86, y: 40, w: 240, h: 272 };

export function drawSheet(canvas: HTMLCanvasElement, name: string): void {
  const list = SHEETS[name] ?? [];
  const rows = Math.ceil(list.length / COLS);
  canvas.width = COLS * CW;
  canvas.height = rows * CH;
  canvas.style.width = `${canvas.width}px`;
  canvas.style.height = `${canvas.height}px`;
  const ctx = canvas.getContext("2d")!;
  const stage = deriveStage("65", { mouseVisible: false });
  list.forEach((cell, i) => {
    const look = lookFromSkin(resolveSkin(cell.cat));
    const pose = { ...restPose(), ...cell.pose };
    const f: RigFrame = { stage, pose, look };
    const x0 = (i % COLS) * CW, y0 = Math.floor(i / COLS) * CH;
    ctx.save();
    ctx.beginPath();
    ctx.rect(x0, y0, CW, CH);
    ctx.clip();
    ctx.fillStyle = i % 2 ? "#dfe6ee" : "#e9eef3";
    ctx.fillRect(x0, y0, CW, CH);
    const k = Math.min(CW / VIEW.w, (CH - 14) / VIEW.h);
    ctx.translate(x0 + (CW - VIEW.w * k) / 2, y0 + 14);
    ctx.scale(k, k);
    ctx.translate(-VIEW.x, -VIEW.y);
    const rig = new TypingRig();
    const rc = {
      stage, layout: null as never, orientation: "viewer" as const, now: 0, mouseBusy: false, mouseRecent: false, mouseHeld: false,
      mousePawTarget: { x: 0, y: 0 }, privacyFade: 0, attenuation: 1, tailHidden: look.tailHidden, tailMode: "smart" as const,
      tailKeyIds: new Set<string>(), spinePoint: (t: number) => spinePoint(f, t), facePoint: () => spinePoint(f, 0.24), headTilt: 0,
    };
    drawTail(ctx, f, rig.tail, keyboardFarEdgeY(stage));
    drawCatBody(ctx, f);
    for (const side of ["left", "right"] as const) {
      const paw = rig.paws[side];
      paw.idleWeight = 0;
      paw.curlWeight = 0;
      const sh = rig.shoulder(rc, paw);
      paw.pos = { x: sh.x + (side === "left" ? -14 : 14), y: sh.y + 58 };
      drawArm(ctx, f, { paw, shoulder: sh, curled: sh, mouseDip: 0 });
    }
    ctx.restore();
    ctx.fillStyle = "#223";
    ctx.font = "11px sans-serif";
    ctx.fillText(cell.label, x0 + 4, y0 + 11);
  });
}

/**
 * Wardrobe thumbnails as the wardrobe page gets them, side by side: a calico in a witch hat, a cat
 * with every part painted, a tuxedo in glasses and a bow tie, and an uploaded picture.
 */
async function drawThumbSheet(canvas: HTMLCanvasElement): Promise<void> {
  // A fixed random sequence keeps the hidden cat's blinks out of the picture.
  let seed = 12345;
  Math.random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const thumbs = new WardrobeThumbs();
  const skin = (id: string) => BUILTIN_CATS.find((c) => c.id === id)! as unknown as CatSkinConfig;
  const set = (extra: Record<string, unknown>) => ({ face: null, headTop: null, headset: false, neck: null, ...extra });
  const picture = paintedPart("head", "#1c7ed6", "#ffd43b");
  const jobs: ThumbJob[] = [
    { kind: "cat", mode: "2d", skin: skin("calico"), loadout: set({ headTop: "witch-hat" }), assets: null },
    { kind: "cat", mode: "2d", skin: skin("black"), loadout: set({}), assets: { customParts2D: paintedRecord(PAINT) } },
    { kind: "cat", mode: "2d", skin: skin("tuxedo"), loadout: set({ face: "round-glasses", neck: "red-bowtie" }), assets: null },
    { kind: "image", dataUrl: picture },
  ];
  const urls = await Promise.all(jobs.map((j, i) => thumbs.render(`t${i}`, j)));
  canvas.width = 4 * 170;
  canvas.height = 170;
  const ctx = canvas.getContext("2d")!;
  ctx.fillStyle = "#e9eef3";
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  for (const [i, url] of urls.entries()) {
    if (!url) continue;
    const img = new Image();
    img.src = url;
    await img.decode();
    ctx.drawImage(img, 5 + i * 170, 5);
  }
}

const PAINT: Record<string, [string, string]> = {
  head: ["#f783ac", "#fff0f6"], ears: ["#845ef7", "#e5dbff"], body: ["#22b8cf", "#e3fafc"], tail: ["#fab005", "#fff3bf"],
  hindLegs: ["#40c057", "#ebfbee"], leftArm: ["#fd7e14", "#fff4e6"], rightArm: ["#4c6ef5", "#edf2ff"],
};

const params = new URLSearchParams(location.search);
const sheet = document.getElementById("sheet") as HTMLCanvasElement;
const done = () => ((window as unknown as { __sheetReady: boolean }).__sheetReady = true);
if (params.get("sheet") === "thumbs") void drawThumbSheet(sheet).then(done);
else {
  drawSheet(sheet, params.get("sheet") ?? "contour");
  done();
}
