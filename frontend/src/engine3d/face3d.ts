// The seated cat's face: the palette's colours on its eyes and features, the blink, the eye
// element shown with the open eye's size and pupils, and the mouth with its tongue.

import type * as THREE from 'three';
import type { ResolvedContour } from '../models/catModel';
import type { CatModel } from './catModel3d';
import { CATCHLIGHT_CODES, PUPIL_CODES, type EyeElement, openEyeSize, setColour } from './eyes';
import { clamp, lerp } from './motion';
import type { Palette, RenderStyle } from './palette';
import type { Treat3D } from './treat3d';

/** How long a blink takes, in seconds. */
const BLINK = 0.14;

export type FaceBody = Pick<
  CatModel,
  | 'contour'
  | 'layout'
  | 'eyes'
  | 'eyeMaterials'
  | 'closedArcs'
  | 'happyArcs'
  | 'squintArcs'
  | 'blush'
  | 'faceMaterials'
  | 'paintToes'
  | 'setMouth'
  | 'setTongue'
>;

/** What shapes the open eye this frame. */
export interface FaceLook {
  /** The gaze, -1..1 each way. */
  gx: number;
  gy: number;
  typing: boolean;
  curious: number;
  scruff: number;
  cross: number;
  /** A booped cat's squint at its own nose. */
  boopCross: number;
  /** The idle vignette's lids. */
  lids: number;
  /** How far the privacy cover has closed, 0..1. */
  privacyClosing: number;
  dizzy: number;
  dizzyPhase: number;
  excitement: number;
}

export type FaceTreat = Pick<Treat3D, 'active' | 'phase' | 'lickPhase' | 'lick'>;

export class Face3D {
  /** How far the lids are down in a blink, 0..1. */
  blink = 0;
  /** The eye element shown. */
  element: EyeElement = 'open';
  private blinkAt = 0;
  private nextBlinkAt = 2.8;
  private palette: Palette | null = null;

  constructor(
    private readonly cat: FaceBody,
    private readonly random: () => number,
  ) {}

  /** Colours the eyes and the features from the palette. */
  paint(p: Palette, contour: ResolvedContour, liner: boolean, style: RenderStyle): void {
    this.palette = p;
    const fm = this.cat.faceMaterials;
    fm.whisker.color.set(p.whisker);
    fm.whisker.opacity = p.whiskerOpacity;
    this.cat.paintToes(p.toe);
    fm.lid.color.set(p.lid);
    fm.nose.color.set(p.nose ?? '#ee8e9e');
    fm.nose.visible = p.nose !== null;
    fm.mouth.color.set(p.mouth ?? '#5c524c');
    fm.mouth.visible = p.mouth !== null;
    fm.brow.color.set(p.eyebrow ?? '#4a3d35');
    fm.blush.color.set(p.blush ?? '#f4889e');
    const dark = p.isDarkFur;
    this.cat.eyeMaterials.forEach((m, i) => {
      const right = i === 1 && p.rightEyeTop;
      const u = m.uniforms;
      setColour(u.eyeTop!, right ? p.rightEyeTop! : p.eyeTop);
      setColour(u.eyeBottom!, right ? (p.rightEyeBottom ?? p.eyeBottom) : p.eyeBottom);
      setColour(u.pupilColor!, p.pupil);
      setColour(u.lashColor!, dark ? '#0b0c10' : p.lid);
      u.pupilShape!.value = PUPIL_CODES[contour.pupilShape as keyof typeof PUPIL_CODES] ?? 0;
      u.restSquint!.value = contour.eyeSquint;
      u.liner!.value = liner ? 1 : 0;
      u.limbal!.value = dark ? 0.22 : 0.56;
      u.catchlight!.value = CATCHLIGHT_CODES[p.eyeCatchlightStyle] ?? 0;
      u.lit!.value = style === '3d' ? 1 : 0;
    });
  }

  /** Blinks now and then at `time` (seconds); a curious cat does not blink. */
  stepBlink(time: number, curious: boolean): void {
    if (time >= this.nextBlinkAt) {
      this.blinkAt = curious ? -Infinity : time;
      this.nextBlinkAt = time + BLINK + 2.8 + this.random() * 3.8;
    }
    const bt = time - this.blinkAt;
    this.blink = bt >= 0 && bt < BLINK ? Math.sin((Math.PI * bt) / BLINK) : 0;
  }

  /** Shows one eye element and sizes the open eye. */
  show(element: EyeElement, look: FaceLook): void {
    this.element = element;
    const cat = this.cat;
    const c = cat.contour;
    if (!c) return;
    const open = element === 'open';
    cat.eyes.forEach((m) => (m.visible = open));
    cat.closedArcs.forEach((m) => (m.visible = element === 'closed'));
    cat.happyArcs.forEach((m) => (m.visible = element === 'happy'));
    cat.squintArcs.forEach((m) => (m.visible = element === 'squint'));
    // The 3D cat shows no blush.
    cat.faceMaterials.blush.opacity = 0;
    cat.blush.forEach((m) => (m.visible = false));
    if (!open) return;
    // Under the privacy cover the lids come down with it, never quite shut.
    const closing = Math.max(
      0.8 * this.blink,
      look.lids,
      Math.min(0.88, 1.85 * look.privacyClosing),
    );
    const eye = openEyeSize({
      eyeScale: c.eyeScale,
      eyeAspect: c.eyeAspect,
      pupilScale: c.pupilScale,
      pupilShape: (['oval', 'round', 'slit', 'dot'].includes(c.pupilShape)
        ? c.pupilShape
        : 'oval') as 'oval',
      curious: look.curious,
      scruff: look.scruff,
      dizzy: look.dizzy,
      cross: look.cross,
      excitement: look.excitement,
      boopCross: look.boopCross,
      lidClosing: closing,
    });
    const L = cat.layout;
    const shine = this.palette?.eyeCatchlight ? 1 : 0;
    cat.eyeMaterials.forEach((mat, i) => {
      const side = i === 0 ? -1 : 1;
      const u = mat.uniforms;
      (u.scale!.value as THREE.Vector2).set(eye.w / L.eyeRx, eye.h / L.eyeRy);
      (u.pupilRadii!.value as THREE.Vector2).set(eye.pupilW / eye.w, eye.pupilH / eye.h);
      // A booped cat squints at its own nose: both pupils slide inward.
      const px = lerp(look.gx, -side * 0.9, look.boopCross);
      (u.pupilCentre!.value as THREE.Vector2).set(
        clamp(px * eye.roomX, -eye.roomX, eye.roomX) / eye.w,
        clamp(look.gy * eye.roomY, -eye.roomY, eye.roomY) / eye.h,
      );
      u.tilt!.value = -side * (0.06 + 0.06 * (look.typing ? 1 : 0) + c.eyeTilt);
      u.crossAmt!.value = clamp(look.cross, 0, 1);
      u.curious!.value = clamp(look.curious, 0, 1);
      u.dizzy!.value = look.dizzy;
      u.dizzyPhase!.value = look.dizzyPhase;
      u.shine!.value = shine;
    });
  }

  /**
   * The mouth: open for a yawn or a yowl (whichever is wider), and the tongue licking a treat or
   * grooming a paw.
   */
  mouth(yawn: number, yowl: number, groomLick: number, t: FaceTreat): void {
    const cat = this.cat;
    const o = Math.max(yawn, yowl);
    const n = Math.min(1, o);
    if (o > 0.04) {
      if (yowl > yawn) cat.setMouth('yowl', 0.48 + 0.54 * n, 0.16 + 0.86 * n, o < 0.09);
      else cat.setMouth('yawn', 0.45 + 0.55 * n, 0.14 + 0.86 * n, o < 0.09);
    } else cat.setMouth(null, 1, 1, true);
    const licking = t.active && t.phase === 'licking';
    const l = licking ? 0.52 + 0.48 * Math.sin(t.lickPhase) : 0;
    const after = t.phase === 'afterglow' ? 0.72 * Math.max(0, Math.sin(t.lickPhase)) : 0;
    const T = Math.max(l * t.lick, after);
    if (T > 0.08 && T >= groomLick) {
      const f = 0.58 + 0.62 * Math.min(1, T);
      cat.setTongue({
        x: t.phase === 'afterglow' ? 0.036 * Math.sin(t.lickPhase / 2) : 0,
        y: -0.106 - (licking ? 0.034 * l : 0),
        lift: 0.032 + 0.012 + (licking ? 0.002 + 0.022 * l : 0),
        sx: 0.95 * f,
        sy: 1.24 * f,
      });
    } else if (groomLick > 0.08) {
      const f = 0.4 + 0.65 * Math.min(1, groomLick);
      cat.setTongue({ x: 0, y: -0.112, lift: 0.032, sx: 0.88 * f, sy: 1.08 * f });
    } else cat.setTongue(null);
  }
}
