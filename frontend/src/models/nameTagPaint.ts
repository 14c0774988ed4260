// Canvas painters of the name tag, shared by the 2D collar, the 3D tag texture
// and the menu's material swatches.

import { TAG_FONTS, type TagMaterial, type TagState, tagMaterial } from './nameTag';

type Ctx = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

/** The material's face: a diagonal gradient, then brushed lines or an enamel gloss. */
export function fillPlate(ctx: Ctx, w: number, h: number, mat: TagMaterial): void {
  const g = ctx.createLinearGradient(0, 0, 0.32 * w, h);
  g.addColorStop(0, mat.base[0]);
  g.addColorStop(0.5, mat.base[1]);
  g.addColorStop(1, mat.base[2]);
  ctx.fillStyle = g;
  ctx.fill();
  ctx.save();
  ctx.clip();
  if (mat.finish === 'brushed') {
    for (let y = 0, i = 0; y < h; y += 5, i++) {
      ctx.fillStyle = i % 2 ? 'rgba(0, 0, 0, 0.025)' : 'rgba(255, 255, 255, 0.045)';
      ctx.fillRect(0, y, w, 1.5);
    }
    const sheen = ctx.createLinearGradient(0, 0, w, h);
    sheen.addColorStop(0, 'rgba(255, 255, 255, 0.22)');
    sheen.addColorStop(0.5, 'rgba(255, 255, 255, 0)');
    sheen.addColorStop(1, 'rgba(0, 0, 0, 0.12)');
    ctx.fillStyle = sheen;
    ctx.fillRect(0, 0, w, h);
  } else {
    const gloss = ctx.createLinearGradient(0, 0, 0, h);
    gloss.addColorStop(0, 'rgba(255, 255, 255, 0.22)');
    gloss.addColorStop(0.45, 'rgba(255, 255, 255, 0)');
    gloss.addColorStop(1, 'rgba(0, 0, 0, 0.12)');
    ctx.fillStyle = gloss;
    ctx.fillRect(0, 0, w, h);
  }
  ctx.restore();
}

/** A paw print: a pad and four toes. */
export function drawPawIcon(ctx: Ctx, x: number, y: number, size: number, colour: string): void {
  ctx.fillStyle = colour;
  ctx.beginPath();
  ctx.ellipse(x, y + 0.28 * size, 0.31 * size, 0.23 * size, 0, 0, Math.PI * 2);
  ctx.fill();
  for (const [dx, dy] of [
    [-0.33, -0.06],
    [-0.12, -0.3],
    [0.12, -0.3],
    [0.33, -0.06],
  ] as const) {
    ctx.beginPath();
    ctx.ellipse(x + dx * size, y + dy * size, 0.1 * size, 0.13 * size, 0, 0, Math.PI * 2);
    ctx.fill();
  }
}

/** Draws the text centred at (x, y), shrinking the font until it fits maxWidth; returns the size used. */
export function fitText(
  ctx: Ctx,
  text: string,
  x: number,
  y: number,
  maxWidth: number,
  startSize: number,
  minSize: number,
  fontStyle: string,
  mat: TagMaterial,
  weight = 700,
): number {
  const family = TAG_FONTS[fontStyle] ?? TAG_FONTS.rounded!;
  let size = startSize;
  const font = (s: number) =>
    `${s < 32 ? Math.min(weight, 700) : Math.min(Math.max(weight, 800), 900)} ${s}px ${family}`;
  ctx.font = font(size);
  while (size > minSize && ctx.measureText(text).width > maxWidth) {
    size = Math.max(minSize, size - (size < 32 ? 0.5 : 2));
    ctx.font = font(size);
  }
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.lineJoin = 'round';
  ctx.strokeStyle = mat.textOutline;
  if (size < 32) {
    ctx.lineWidth = Math.min(1.15, Math.max(0.55, 0.085 * size));
    ctx.strokeText(text, x, y, maxWidth);
  } else {
    ctx.lineWidth = 0.068 * size;
    ctx.strokeText(text, x, y, maxWidth);
  }
  ctx.fillStyle = mat.text;
  ctx.fillText(text, x, y, maxWidth);
  if (size >= 32) {
    const faux = fontStyle === 'serif' || fontStyle === 'hand' ? 0.032 : 0.012;
    ctx.strokeStyle = mat.text;
    ctx.lineWidth = faux * size;
    ctx.strokeText(text, x, y, maxWidth);
  }
  return size;
}

/** The fish-shaped plate outline, nose at the left, tail fins at the right, in a w x h box. */
export function fishPlatePath(ctx: Ctx, w: number, h: number): void {
  ctx.beginPath();
  ctx.moveTo(0.02 * w, 0.5 * h);
  ctx.bezierCurveTo(0.06 * w, 0.08 * h, 0.55 * w, 0.02 * h, 0.8 * w, 0.36 * h);
  ctx.lineTo(0.98 * w, 0.12 * h);
  ctx.quadraticCurveTo(0.92 * w, 0.5 * h, 0.98 * w, 0.88 * h);
  ctx.lineTo(0.8 * w, 0.64 * h);
  ctx.bezierCurveTo(0.55 * w, 0.98 * h, 0.06 * w, 0.92 * h, 0.02 * w, 0.5 * h);
  ctx.closePath();
}

/** The tag as a texture: 512 x 288, the name engraved across its middle. */
export function paintTagTexture(ctx: Ctx, state: TagState, w = 512, h = 288): void {
  const mat = tagMaterial(state.material);
  ctx.clearRect(0, 0, w, h);
  fishPlatePath(ctx, w, h);
  fillPlate(ctx, w, h, mat);
  ctx.strokeStyle = mat.rim;
  ctx.lineWidth = 8;
  fishPlatePath(ctx, w, h);
  ctx.stroke();
  ctx.beginPath();
  ctx.ellipse(0.405 * w, 0.51 * h, 0.345 * w, 0.415 * h, 0, 0, Math.PI * 2);
  ctx.strokeStyle = mat.border;
  ctx.lineWidth = 6;
  ctx.stroke();
  ctx.beginPath();
  ctx.arc(0.115 * w, 0.47 * h, 9.5, 0, Math.PI * 2);
  ctx.fillStyle = 'rgba(0, 0, 0, 0.55)';
  ctx.fill();
  ctx.strokeStyle = mat.rimHighlight;
  ctx.lineWidth = 5;
  ctx.lineCap = 'round';
  for (const dy of [-0.12, 0, 0.12]) {
    ctx.beginPath();
    ctx.moveTo(0.86 * w, (0.5 + dy) * h);
    ctx.lineTo(0.93 * w, (0.5 + dy * 1.6) * h);
    ctx.stroke();
  }
  if (state.showPawIcon) drawPawIcon(ctx, 0.2 * w, 0.5 * h, 40, mat.paw);
  fitText(
    ctx,
    state.name || 'Nilo',
    0.43 * w,
    0.53 * h,
    0.59 * w,
    142,
    58,
    state.fontStyle,
    mat,
    900,
  );
}

/** A material sample for pickers: 256 x 144 with a paw. */
export function paintMaterialSwatch(ctx: Ctx, materialId: string, w = 256, h = 144): void {
  const mat = tagMaterial(materialId);
  ctx.clearRect(0, 0, w, h);
  ctx.beginPath();
  ctx.roundRect(4, 4, w - 8, h - 8, 22);
  fillPlate(ctx, w, h, mat);
  ctx.strokeStyle = mat.rim;
  ctx.lineWidth = 4;
  ctx.stroke();
  drawPawIcon(ctx, 0.42 * w, 0.5 * h, 20, mat.paw);
}
