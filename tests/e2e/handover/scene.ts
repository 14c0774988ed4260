// Paints the hand-over scene at chosen film times and measures what was drawn, for the driver.
import { ActorStudio } from '../../../frontend/src/handover/studio';

const W = 1536;
const H = 592;

function surface(): CanvasRenderingContext2D {
  const c = document.createElement('canvas');
  c.width = W;
  c.height = H;
  return c.getContext('2d', { willReadFrequently: true })!;
}

/** The box of painted pixels (alpha above 24) and their count, in the whole film or a part. */
function painted(
  ctx: CanvasRenderingContext2D,
  part: [number, number, number, number] = [0, 0, W, H],
) {
  const [px, py] = [Math.max(0, Math.round(part[0])), Math.max(0, Math.round(part[1]))];
  const pw = Math.min(W - px, Math.round(part[2]));
  const ph = Math.min(H - py, Math.round(part[3]));
  const d = ctx.getImageData(px, py, pw, ph).data;
  let x0 = W,
    y0 = H,
    x1 = -1,
    y1 = -1,
    n = 0;
  for (let y = 0; y < ph; y++) {
    for (let x = 0; x < pw; x++) {
      if (d[(y * pw + x) * 4 + 3]! > 24) {
        n++;
        x0 = Math.min(x0, px + x);
        x1 = Math.max(x1, px + x);
        y0 = Math.min(y0, py + y);
        y1 = Math.max(y1, py + y);
      }
    }
  }
  return { x0, y0, x1, y1, n };
}

/** Pixels near an eye colour inside the head box of a pose record. */
function eyePixels(
  ctx: CanvasRenderingContext2D,
  head: { x: number; y: number; width: number },
  rgb: [number, number, number],
): number {
  const x0 = Math.max(0, Math.round(head.x - head.width / 2));
  const y0 = Math.max(0, Math.round(head.y));
  const w = Math.min(W - x0, Math.round(head.width));
  const h = Math.min(H - y0, Math.round(head.width));
  const d = ctx.getImageData(x0, y0, w, h).data;
  let n = 0;
  for (let i = 0; i < d.length; i += 4) {
    const near =
      Math.abs(d[i]! - rgb[0]) < 36 &&
      Math.abs(d[i + 1]! - rgb[1]) < 36 &&
      Math.abs(d[i + 2]! - rgb[2]) < 36;
    if (near && d[i + 3]! > 200) n++;
  }
  return n;
}

/** Pixels near a colour in a box, and their mean x. */
function near(
  ctx: CanvasRenderingContext2D,
  box: [number, number, number, number],
  rgb: [number, number, number],
  tol = 36,
): { n: number; mx: number } {
  const [x0, y0] = [Math.max(0, Math.round(box[0])), Math.max(0, Math.round(box[1]))];
  const w = Math.min(W - x0, Math.round(box[2]));
  const h = Math.min(H - y0, Math.round(box[3]));
  const d = ctx.getImageData(x0, y0, w, h).data;
  let n = 0;
  let sx = 0;
  for (let i = 0; i < d.length; i += 4) {
    const hit =
      Math.abs(d[i]! - rgb[0]) < tol &&
      Math.abs(d[i + 1]! - rgb[1]) < tol &&
      Math.abs(d[i + 2]! - rgb[2]) < tol &&
      d[i + 3]! > 200;
    if (hit) {
      n++;
      sx += x0 + ((i / 4) % w);
    }
  }
  return { n, mx: n ? sx / n : 0 };
}

/** The mean x of painted pixels (alpha above 24) in each of a few horizontal slices. */
function sliceCentres(ctx: CanvasRenderingContext2D, ys: number[][]): number[] {
  const d = ctx.getImageData(0, 0, W, H).data;
  return ys.map(([a, b]) => {
    let n = 0;
    let sx = 0;
    for (let y = a!; y < b!; y++)
      for (let x = 0; x < W; x++)
        if (d[(y * W + x) * 4 + 3]! > 24) {
          n++;
          sx += x;
        }
    return n ? sx / n : 0;
  });
}

function same(a: CanvasRenderingContext2D, b: CanvasRenderingContext2D): boolean {
  const p = a.getImageData(0, 0, W, H).data;
  const q = b.getImageData(0, 0, W, H).data;
  for (let i = 0; i < p.length; i++) if (p[i] !== q[i]) return false;
  return true;
}

/** The share of painted pixels of either picture whose alpha differs by more than 64. */
function differing(a: CanvasRenderingContext2D, b: CanvasRenderingContext2D): number {
  const p = a.getImageData(0, 0, W, H).data;
  const q = b.getImageData(0, 0, W, H).data;
  let n = 0;
  let off = 0;
  for (let i = 3; i < p.length; i += 4) {
    if (p[i]! <= 24 && q[i]! <= 24) continue;
    n++;
    if (Math.abs(p[i]! - q[i]!) > 64) off++;
  }
  return n ? off / n : 1;
}

// The pixels the page's script reads back from canvases or writes into them: the warm-up's own
// work, counted apart from how fast this machine does it.
let pixelWork = 0;
{
  const proto = CanvasRenderingContext2D.prototype;
  const read = proto.getImageData;
  proto.getImageData = function (this: CanvasRenderingContext2D, ...a: Parameters<typeof read>) {
    pixelWork += Math.abs(a[2] * a[3]);
    return read.apply(this, a);
  } as typeof read;
  const write = proto.putImageData as (...a: unknown[]) => void;
  proto.putImageData = function (this: CanvasRenderingContext2D, ...a: unknown[]) {
    const img = a[0] as ImageData;
    const [w, h] = a.length >= 7 ? [a[5] as number, a[6] as number] : [img.width, img.height];
    pixelWork += Math.abs(w * h);
    write.apply(this, a);
  } as typeof proto.putImageData;
}
// The warm-up's clock: a millisecond per this many pixels of work.
const PIXELS_PER_MS = 4096;
const BUDGET_MS = 4;

/** The share of a box's opaque pixels that are near white (all channels above 232). */
function whiteShare(ctx: CanvasRenderingContext2D, box: [number, number, number, number]) {
  const [x0, y0, w, h] = box.map(Math.round) as [number, number, number, number];
  const d = ctx.getImageData(x0, y0, w, h).data;
  let n = 0;
  let white = 0;
  for (let i = 0; i < d.length; i += 4) {
    if (d[i + 3]! <= 200) continue;
    n++;
    if (d[i]! > 232 && d[i + 1]! > 232 && d[i + 2]! > 232) white++;
  }
  return { n, share: n ? white / n : 1 };
}

/**
 * The headset's band over the head between two columns: per column, the first run of dark
 * opaque pixels from the top (above the ears). Its top and bottom edges follow a smooth arch: the
 * most either changes its slope from one column to the next (a step or a cut edge shows as a
 * sudden change), and the columns with no band.
 */
function bandEdges(ctx: CanvasRenderingContext2D, x0: number, x1: number, y0: number, y1: number) {
  const d = ctx.getImageData(x0, y0, x1 - x0, y1 - y0).data;
  const w = x1 - x0;
  const dark = (x: number, y: number) => {
    const i = (y * w + x) * 4;
    return d[i + 3]! > 200 && d[i]! < 120 && d[i + 1]! < 120 && d[i + 2]! < 130;
  };
  let jump = 0;
  let gaps = 0;
  let last: [number, number] | null = null;
  let slope: [number, number] | null = null;
  for (let x = 0; x < w; x++) {
    let top = -1;
    for (let y = 0; y < y1 - y0 && top < 0; y++) if (dark(x, y)) top = y;
    if (top < 0) {
      gaps++;
      continue;
    }
    let bottom = top;
    while (bottom + 1 < y1 - y0 && dark(x, bottom + 1)) bottom++;
    if (last) {
      const now: [number, number] = [top - last[0], bottom - last[1]];
      if (slope) jump = Math.max(jump, Math.abs(now[0] - slope[0]), Math.abs(now[1] - slope[1]));
      slope = now;
    }
    last = [top, bottom];
  }
  return { jump, gaps };
}

async function run() {
  const studio = new ActorStudio({}, () => pixelWork / PIXELS_PER_MS);
  const wear = () => ({ collar: 'red', headphones: true });
  const leave = await studio.prepare('siamese', 'calico', wear, () => false);
  const out: Record<string, unknown> = {};
  const seatedAtStart = surface();
  leave.drawResident(seatedAtStart, 0);
  // The calico's walk (its markings repainted) and its sitting down (through the seat warp) are
  // painted into its coat atlas a slice at a time per pump; drawn from there they look as painted
  // directly before.
  const atlasTimes = [2.6, 4.3];
  const direct = atlasTimes.map((t) => {
    const c = surface();
    leave.drawGuest(c, t);
    return c;
  });
  let pumps = 0;
  let most = 0;
  for (let more = true; more && pumps < 5000; pumps++) {
    const before = pixelWork;
    more = leave.pumpWarmup(BUDGET_MS);
    most = Math.max(most, pixelWork - before);
  }
  const fromAtlas = atlasTimes.map((t) => {
    const c = surface();
    leave.drawGuest(c, t);
    return c;
  });
  out.atlas = {
    pumps,
    most,
    budget: BUDGET_MS * PIXELS_PER_MS,
    differ: direct.map((c, i) => differing(c, fromAtlas[i]!)),
  };
  // The seated calico at the end of one film is the seated calico at the start of the next, also
  // when that film brings another cat whose seat is prepared meanwhile.
  const end = surface();
  leave.drawGuest(end, 5);
  const back = await studio.prepare('calico', 'black', wear, () => false);
  for (const t of [0, 0.2, 0.72, 2.5, 4.6, 5]) {
    const r = surface();
    const rec = leave.drawResident(r, t);
    const g = surface();
    const grec = leave.drawGuest(g, t);
    out[`resident@${t}`] = { pose: rec.pose, ...painted(r) };
    out[`guest@${t}`] = { pose: grec.pose, ...painted(g) };
  }
  const start = surface();
  back.drawResident(start, 0);
  out.sameSeat = same(end, start);
  // Eyes: the calico narrows its eyes after the touch; the black cat blinks while it watches.
  const eyesAt = (scene: typeof leave, t: number, rgb: [number, number, number]) => {
    const c = surface();
    const rec = scene.drawGuest(c, t);
    return eyePixels(c, rec.head, rgb);
  };
  const calico: [number, number, number] = [150, 176, 70];
  out.calicoEyes = { open: eyesAt(leave, 0.72, calico), wary: eyesAt(leave, 1.3, calico) };
  const black = await studio.prepare('siamese', 'black', wear, () => false);
  const yellow: [number, number, number] = [224, 184, 60];
  out.blackEyes = { open: eyesAt(black, 1.2, yellow), blink: eyesAt(black, 1.37, yellow) };
  // The keyed calico's flank spot is laid on its walk and rides the skin's flow: at two walk
  // phases half a stride apart it sits at other places on the body.
  const spot: [number, number, number] = [222, 140, 62];
  const flank = (t: number) => {
    const c = surface();
    const rec = leave.drawGuest(c, t);
    const s = near(c, [rec.root[0] - 30, 560 - 250, 140, 110], spot);
    return { n: s.n, dx: s.mx - rec.root[0] };
  };
  out.flank = { a: flank(2.4935), b: flank(2.7835) };
  // The arriving cat's neck under the back of its head, in the colour under its chin.
  const neckAt = (scene: typeof leave, t: number, rgb: [number, number, number]) => {
    const c = surface();
    const rec = scene.drawGuest(c, t);
    const { x, y, width } = rec.head;
    // The share of the patch under the back of the head in the neck's colour.
    const n = near(c, [x + width * 0.1, y + width * 0.62, width * 0.3, width * 0.2], rgb, 40).n;
    return n / (width * 0.3 * width * 0.2);
  };
  out.neck = neckAt(leave, 0.5, [236, 234, 228]);
  // The calico's head is cut out of its face view (which is fur to the edges): the view's top
  // corner ahead of the ears stays clear.
  {
    const c = surface();
    const rec = leave.drawGuest(c, 0.5);
    const { x, y, width } = rec.head;
    const h = (width * 195) / 261;
    const corner = (x0: number) => painted(c, [x0, y, width * 0.15, h * 0.15]).n;
    out.headCorners = { ahead: corner(x - width / 2), area: Math.round(width * h * 0.0225) };
  }
  // The siamese's own motion: its tail whips up from the touch, its head rises with its arch,
  // it hisses at its mouth point and its tucked paw lifts away.
  {
    const at = (t: number) => {
      const c = surface();
      return { c, rec: leave.drawResident(c, t) };
    };
    const tailColour: [number, number, number] = [92, 66, 52];
    const seated = at(0);
    const arched = at(1.2);
    const raised = (c: CanvasRenderingContext2D) => near(c, [690, 200, 110, 130], tailColour).n;
    const mouth = (r: { c: CanvasRenderingContext2D; rec: { mouthAnchor: number[] } }) => {
      const [mx = 0, my = 0] = r.rec.mouthAnchor;
      return near(r.c, [mx - 12, my - 10, 24, 20], [74, 32, 42], 30).n;
    };
    // The tucked paw's lighter toes.
    const paw = (t: number) => near(at(t).c, [422, 529, 57, 32], [143, 128, 120], 24).n;
    out.siamese = {
      tail: { seated: raised(seated.c), arched: raised(arched.c) },
      tailTip: { seated: seated.rec.tail[1], arched: arched.rec.tail[1] },
      headY: { seated: seated.rec.head.y, arched: arched.rec.head.y },
      mouth: { seated: mouth(seated), arched: mouth(arched) },
      paw: { lifting: paw(0.75), lifted: paw(0.8) },
    };
  }
  black.dispose();
  // The leaving orange tabby leans into its retreat and bristles a pale ruff.
  const tabby = await studio.prepare(
    'orange-tabby',
    'siamese',
    () => ({ collar: 'none', headphones: false }),
    () => false,
  );
  const lean = (t: number) => {
    const c = surface();
    tabby.drawResident(c, t);
    return sliceCentres(c, [
      [230, 280],
      [500, 550],
    ]);
  };
  const [top12, foot12] = lean(1.2);
  const [top25, foot25] = lean(2.3);
  out.lean = { arched: top12! - foot12!, retreating: top25! - foot25! };
  const ruffAt = (t: number) => {
    const c = surface();
    tabby.drawResident(c, t);
    return near(c, [440, 440, 130, 90], [246, 214, 170], 30).n;
  };
  out.ruff = { seated: ruffAt(0), bristled: ruffAt(1.2) };
  tabby.dispose();
  // The ragdoll's own seat picture, laid at its place of the scene, sits where the others do,
  // whole from its ears to its tail tip.
  {
    const rag = await studio.prepare('ragdoll', 'calico', wear, () => false);
    const c = surface();
    rag.drawResident(c, 0);
    const calicoSeat = surface();
    rag.drawGuest(calicoSeat, 5);
    out.ragdollSeat = { ragdoll: painted(c), calico: painted(calicoSeat) };
    rag.dispose();
  }
  // A leaving cat read ahead over several pumps keeps its own picture while another film's
  // leaving cat is read meanwhile: its retreat looks as when read at once.
  {
    const none = () => ({ collar: 'none', headphones: false });
    const own = new ActorStudio({}, () => pixelWork / PIXELS_PER_MS);
    const first = await own.prepare('siamese', 'black', none, () => false);
    first.pumpWarmup(BUDGET_MS);
    const other = await own.prepare('orange-tabby', 'black', none, () => false);
    other.pumpWarmup(BUDGET_MS);
    while (first.pumpWarmup(BUDGET_MS));
    const ahead = surface();
    first.drawResident(ahead, 2.5);
    other.dispose();
    first.dispose();
    const fresh = await new ActorStudio().prepare('siamese', 'black', none, () => false);
    const atOnce = surface();
    fresh.drawResident(atOnce, 2.5);
    fresh.dispose();
    out.readAhead = same(ahead, atOnce);
  }
  // The headset's band arches over the head in one smooth stroke, facing us and turned away:
  // no step where its back ends, no edge cut by its cell.
  out.band = [0, 1.2].map((t) => {
    const c = surface();
    const rec = leave.drawResident(c, t);
    const film = surface();
    leave.paintCats(film, t);
    // The band turns with the face; turned, its far side comes down nearer the middle.
    const x = rec.head.x + 0.9 * rec.head.yaw;
    const reach = 110 - (30 * Math.abs(rec.head.yaw)) / 45;
    return bandEdges(film, Math.round(x - reach), Math.round(x + reach), 60, 185);
  });
  // The arriving calico's tail is coloured to its tip (a white tail vanishes on a light desktop).
  {
    const c = surface();
    const rec = leave.drawGuest(c, 0.5);
    out.calicoTail = whiteShare(c, [rec.root[0] + 200, 200, 130, 140]);
  }
  // The seated calico: both ears show under the headset, and no patch lies between its paws.
  {
    const c = surface();
    leave.drawGuest(c, 5);
    out.calicoSeat = {
      ears: [whiteShare(c, [388, 196, 30, 30]), whiteShare(c, [590, 196, 30, 30])],
      feet: near(c, [485, 515, 60, 40], [222, 140, 62], 50).n,
    };
  }
  // The seat the leaving siamese started from is still its own after other breeds were seated.
  const seatedLater = surface();
  leave.drawResident(seatedLater, 0);
  out.seatKept = same(seatedAtStart, seatedLater);
  const film = (document.getElementById('film') as HTMLCanvasElement).getContext('2d')!;
  const t = Number(new URLSearchParams(location.search).get('t') ?? '1');
  leave.paintCats(film, t);
  leave.dispose();
  back.dispose();
  (window as unknown as { __result: unknown }).__result = out;
}

run().catch((e) => {
  (window as unknown as { __result: unknown }).__result = { error: String(e?.message ?? e) };
});
