// The hand-over film's two actors: the leaving cat (resident) and the arriving one (guest),
// prepared by a studio (`studio.ts`) and painted on a 2D canvas in scene units for any film time.
import type { Ctx } from './canvasPool';
import { placeHeadView } from './formats';
import { drawGear, type Gear } from './gear';
import {
  atlasUnfinished,
  drawBody,
  drawEyes,
  EYES_YAW,
  guestFrame,
  NECK_FADE_YAW,
  paintAtlasSlice,
  type Guest,
  type Shown,
} from './guest';
import type { PoseRecord } from './poseRecord';
import {
  bent,
  drawResidentCell,
  drawTail,
  markResident,
  poseIndex,
  residentUnread,
  warmResident,
  type Resident,
} from './resident';
import { drawLiftingPaw, type Seat } from './seat';
import {
  SEAT,
  guestClock,
  guestPose,
  guestRootX,
  guestShadow,
  guestYaw,
  residentDistance,
  residentMood,
  residentPose,
  seatedFade,
} from './timeline';

export interface ActorScene {
  drawResident(ctx: Ctx, t: number, onHead?: (p: PoseRecord) => void): PoseRecord;
  drawGuest(ctx: Ctx, t: number, onHead?: (p: PoseRecord) => void): PoseRecord;
  paintCats(ctx: Ctx, t: number): void;
  /** Spends up to the budget on deferred preparation; true while some is left. */
  pumpWarmup(budgetMs: number): boolean;
  dispose(): void;
}

export function makeScene(
  residentSeat: Seat,
  guestSeat: Seat,
  resident: Resident,
  guest: Guest,
  gear: Gear | null,
  release: (evictGuest: boolean) => void,
  clock: () => number,
): ActorScene {
  let disposed = false;
  const drawResident = (ctx: Ctx, t: number, onHead?: (p: PoseRecord) => void) =>
    drawLeaving(ctx, t, residentSeat, resident, onHead);
  const drawGuest = (ctx: Ctx, t: number, onHead?: (p: PoseRecord) => void) =>
    drawArriving(ctx, t, guestSeat, guest, onHead);

  return {
    drawResident,
    drawGuest,
    paintCats(ctx, t) {
      for (const draw of [drawResident, drawGuest]) {
        let head: PoseRecord | null = null;
        // The headset's back goes behind the cat, the rest in front of it.
        draw(ctx, t, (p) => {
          head = p;
          if (gear) drawGear(ctx, gear, p, 'back');
        });
        if (gear && head) drawGear(ctx, gear, head, 'front');
      }
    },
    pumpWarmup(budgetMs) {
      // The leaving cat reads the pixels its retreat warps first; the arriving cat's coat atlas
      // takes what time is left beyond 0.4 ms. Each step is a slice of rows, so the clock is
      // looked at often enough to keep near the budget.
      const end = clock() + budgetMs;
      while (!disposed && end - clock() > 0 && warmResident(resident));
      while (!disposed && end - clock() > 0.4) if (!paintAtlasSlice(guest)) break;
      const residentLeft = residentUnread(resident);
      return !disposed && (residentLeft || atlasUnfinished(guest));
    },
    dispose() {
      if (disposed) return;
      disposed = true;
      // An atlas left half painted is not kept.
      release(atlasUnfinished(guest));
    },
  };
}

/** A seated cat's pose record, `dx` along the scene from the seat. */
function baseRecord(pose: PoseRecord['pose'], dx: number): PoseRecord {
  return {
    pose,
    head: {
      x: SEAT.headX + dx,
      y: SEAT.headTop,
      width: SEAT.headWidth,
      yaw: 0,
      pitch: 0,
      tension: 0,
    },
    root: [SEAT.root[0] + dx, SEAT.root[1]],
    tail: [SEAT.tailTip[0] + dx, SEAT.tailTip[1]],
    arch: 0,
    eyeAnger: 0,
    mouthOpen: 0,
    mouthAnchor: [SEAT.headX + dx, SEAT.headTop + 170],
  };
}

/** The leaving cat at film time `t`: seated, then startled, arching and retreating. */
function drawLeaving(
  ctx: Ctx,
  t: number,
  residentSeat: Seat,
  resident: Resident,
  onHead?: (p: PoseRecord) => void,
): PoseRecord {
  const pose = residentPose(t);
  const mood = residentMood(t);
  const d = residentDistance(t);
  const rec = baseRecord(pose, -d);
  rec.head.yaw = mood.yaw;
  rec.eyeAnger = mood.anger;
  rec.arch = mood.arch;
  rec.mouthOpen = pose === 'startle' || pose === 'arch' ? 0.6 : 0;
  if (pose === 'offstage') return rec;
  markResident(rec, resident, t);
  onHead?.(rec);
  const [sx, sy] = residentSeat.at;
  if (pose === 'seated') {
    // The tucked paw lifts from 0.72; before then the seat is drawn exactly.
    ctx.drawImage(residentSeat.rest, sx, sy);
  } else {
    drawTail(ctx, resident, t, d);
    const i = poseIndex(resident, t);
    const cell = resident.cells[i];
    if (cell) drawResidentCell(ctx, resident, i, cell, t, mood.arch);
    const ruff = resident.ruff?.cells[Math.min(i, resident.ruff.cells.length - 1)];
    if (resident.ruff && ruff) {
      // The ruff sits on the chest: it lifts and leans as the chest does.
      const [rx, ry, rw, rh, dx, dy, dw = rw, dh = rh] = ruff;
      const [mx, my] = bent(resident, cell, t, dx + dw / 2, dy + dh / 2);
      ctx.drawImage(resident.ruff.sheet, rx, ry, rw, rh, mx - dw / 2, my - dh / 2, dw, dh);
    }
    drawLiftingPaw(ctx, residentSeat, mood.paw, d);
  }
  return rec;
}

/** The arriving cat at film time `t`: walking in, reaching, startled, sitting down. */
function drawArriving(
  ctx: Ctx,
  t: number,
  guestSeat: Seat,
  guest: Guest,
  onHead?: (p: PoseRecord) => void,
): PoseRecord {
  const g = guestClock(t);
  const pose = guestPose(g);
  const x = guestRootX(g, guest.reachX);
  const rec = baseRecord(pose, x - SEAT.root[0]);
  rec.head.yaw = guestYaw(g);
  const fade = seatedFade(g);
  if (pose !== 'native') {
    const frame = guestFrame(guest, pose, g);
    if (frame) drawGuestFrame(ctx, guest, frame, g, x, fade, rec, onHead);
  }
  if (fade > 0) {
    ctx.save();
    ctx.globalAlpha = fade;
    ctx.drawImage(guestSeat.rest, guestSeat.at[0], guestSeat.at[1]);
    ctx.restore();
  }
  if (pose === 'native') {
    rec.paw = [...SEAT.guestPaw];
    rec.nose = [...SEAT.guestNose];
    onHead?.(rec);
  }
  return rec;
}

/** A motion frame of the arriving cat: its shadows, body, neck, head view and eyes. */
function drawGuestFrame(
  ctx: Ctx,
  guest: Guest,
  frame: Shown,
  g: number,
  x: number,
  fade: number,
  rec: PoseRecord,
  onHead?: (p: PoseRecord) => void,
): void {
  const [, , , , , px, py, nx, ny, shadows, head] = frame.data;
  const alpha = guestShadow(g);
  ctx.save();
  // The seated picture fades in over the guest, who stays nearly whole under it (it sits
  // just as the picture shows), so the two never thin out together.
  ctx.globalAlpha = 1 - fade ** 3;
  for (const [sxo, scale, opacity] of shadows) {
    ctx.fillStyle = `rgba(40,43,53,${(opacity ?? 0) * alpha})`;
    ctx.beginPath();
    ctx.ellipse(x + (sxo ?? 0), SEAT.root[1], 60 * (scale ?? 1), 9, 0, 0, 2 * Math.PI);
    ctx.fill();
  }
  const views = guest.views;
  const view = Math.round(((rec.head.yaw + 45) / 90) * (views.length - 1));
  const v = views[view];
  const [hx, hy, hw] = head;
  const [, vx, vy, vw, vh] = (v ?? [0, 0, 0, 1, 1]) as number[] as [
    number,
    number,
    number,
    number,
    number,
  ];
  // The view is laid so that its head box spans the head's width around the head's point.
  const place = placeHeadView([vw, vh], [x + hx, SEAT.root[1] + hy, hw], guest.headBox);
  rec.head = { ...rec.head, x: x + hx, y: place.top, width: hw };
  rec.paw = [x + px, SEAT.root[1] + py];
  rec.nose = [x + nx, SEAT.root[1] + ny];
  onHead?.(rec);
  drawBody(ctx, guest, frame, x, SEAT.root[1]);
  const { k } = place;
  if (v && guest.neck) {
    // The neck joins the head view to the body behind it: under the back of the head, a
    // quarter of the head's width towards the body (a positive yaw looks along the walk).
    const [nw, nh] = guest.neck.cell;
    const back = (Math.sign(rec.head.yaw) * hw) / 4;
    // Facing us, the seated body has its own chest: the neck fades as the head turns.
    ctx.save();
    ctx.globalAlpha *= Math.min(1, Math.abs(rec.head.yaw) / NECK_FADE_YAW);
    ctx.drawImage(
      guest.neck.sheet,
      (view % 3) * nw,
      Math.floor(view / 3) * nh,
      nw,
      nh,
      x + hx + back - (nw * k) / 2,
      place.y + vh * k * 0.78 - (nh * k) / 2,
      nw * k,
      nh * k,
    );
    ctx.restore();
  }
  if (v) {
    // A derived guest's head comes cut out of its atlas; the black guest's view is clean.
    const cut = guest.headAtlas?.at[view];
    if (guest.headAtlas && cut) {
      ctx.drawImage(guest.headAtlas.sheet, ...cut, place.x, place.y, vw * k, vh * k);
    } else {
      ctx.drawImage(guest.face, vx, vy, vw, vh, place.x, place.y, vw * k, vh * k);
    }
    const [cx, cy] = [place.x + (vw * k) / 2, place.y + (vh * k) / 2];
    const turn = (-45 + (90 * view) / Math.max(1, views.length - 1)) / EYES_YAW;
    drawEyes(ctx, guest, g, cx, cy, k, turn);
  }
  ctx.restore();
}
