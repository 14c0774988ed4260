// Paints the hand-over scene at chosen film times and measures what was drawn, for the driver.
import { prepareActorScene } from '../../../frontend/src/handover/scene';

const W = 1536;
const H = 592;

function surface(): CanvasRenderingContext2D {
  const c = document.createElement('canvas');
  c.width = W;
  c.height = H;
  return c.getContext('2d', { willReadFrequently: true })!;
}

/** The box of painted pixels (alpha above 24) and their count. */
function painted(ctx: CanvasRenderingContext2D) {
  const d = ctx.getImageData(0, 0, W, H).data;
  let x0 = W,
    y0 = H,
    x1 = -1,
    y1 = -1,
    n = 0;
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      if (d[(y * W + x) * 4 + 3]! > 24) {
        n++;
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
      }
    }
  }
  return { x0, y0, x1, y1, n };
}

function same(a: CanvasRenderingContext2D, b: CanvasRenderingContext2D): boolean {
  const p = a.getImageData(0, 0, W, H).data;
  const q = b.getImageData(0, 0, W, H).data;
  for (let i = 0; i < p.length; i++) if (p[i] !== q[i]) return false;
  return true;
}

async function run() {
  const wear = () => ({ collar: 'red', headphones: true });
  const leave = await prepareActorScene('siamese', 'calico', wear, () => false);
  const back = await prepareActorScene('calico', 'siamese', wear, () => false);
  const out: Record<string, unknown> = {};
  for (const t of [0, 0.2, 0.72, 2.5, 4.6, 5]) {
    const r = surface();
    const rec = leave.drawResident(r, t);
    const g = surface();
    const grec = leave.drawGuest(g, t);
    out[`resident@${t}`] = { pose: rec.pose, ...painted(r) };
    out[`guest@${t}`] = { pose: grec.pose, ...painted(g) };
  }
  // The seated calico at the end of one film is the seated calico at the start of the other.
  const end = surface();
  leave.drawGuest(end, 5);
  const start = surface();
  back.drawResident(start, 0);
  out.sameSeat = same(end, start);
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
