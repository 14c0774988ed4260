// Colour texts as the drawing uses them: parsed to channels, mixed, faded.

export interface Rgba {
  r: number;
  g: number;
  b: number;
  a: number;
}

/** "#RGB", "#RRGGBB", rgb(...) or rgba(...); null for anything else. */
export function parseColour(text: string): Rgba | null {
  const c = text.trim();
  let m = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(c);
  if (m) {
    let h = m[1]!;
    if (h.length === 3) h = [...h].map((x) => x + x).join('');
    const n = parseInt(h, 16);
    return { r: (n >> 16) & 255, g: (n >> 8) & 255, b: n & 255, a: 1 };
  }
  m = /^rgba?\(\s*([\d.]+)\s*,\s*([\d.]+)\s*,\s*([\d.]+)\s*(?:,\s*([\d.]+)\s*)?\)$/i.exec(c);
  if (m) return { r: +m[1]!, g: +m[2]!, b: +m[3]!, a: m[4] === undefined ? 1 : +m[4] };
  return null;
}

const css = (c: Rgba) =>
  `rgba(${Math.round(c.r)}, ${Math.round(c.g)}, ${Math.round(c.b)}, ${+c.a.toFixed(3)})`;

/** The colour with its alpha multiplied by a; unreadable colours stay as they are. */
export function withAlpha(colour: string, a: number): string {
  const c = parseColour(colour);
  return c ? css({ ...c, a: c.a * a }) : colour;
}

/** a blended toward b by t; when either cannot be read, the nearer one. */
export function mixColour(a: string, b: string, t: number): string {
  const x = parseColour(a),
    y = parseColour(b);
  if (!x || !y) return t < 0.5 ? a : b;
  const k = Math.min(1, Math.max(0, t));
  return css({
    r: x.r + (y.r - x.r) * k,
    g: x.g + (y.g - x.g) * k,
    b: x.b + (y.b - x.b) * k,
    a: x.a + (y.a - x.a) * k,
  });
}

/** The colour at t of a list of stops sorted by position. */
export function colourAt(stops: readonly [number, string][], t: number): string {
  if (t <= stops[0]![0]) return stops[0]![1];
  for (let i = 1; i < stops.length; i++) {
    const [p1, c1] = stops[i]!;
    if (t <= p1) {
      const [p0, c0] = stops[i - 1]!;
      if (c0.toLowerCase() === c1.toLowerCase()) return c0;
      return p1 - p0 < 1e-6 ? c1 : mixColour(c0, c1, (t - p0) / (p1 - p0));
    }
  }
  return stops[stops.length - 1]![1];
}
