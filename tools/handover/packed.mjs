// The packed forms the film's data files carry: stroke steps and run-length alpha edits.

export function encodeStrokeSteps(steps) {
  const values = steps.flat();
  let out = '';
  for (let i = 0; i < values.length; i++) {
    const v = i >= 2 ? values[i - 2] : 0;
    const d = (((values[i] - v) % 256) + 256) % 256;
    const signed = d >= 128 ? d - 256 : d;
    if (signed >= -30 && signed <= 29) out += String.fromCharCode(64 + signed);
    else out += '!' + String.fromCharCode(65 + (d >> 4), 65 + (d & 15));
  }
  return out;
}

/** An ellipse outline as a packed stroke from its leftmost point. */
export function ellipseStroke(rx, ry, n = 24) {
  const pts = [];
  for (let i = 0; i <= n; i++) {
    const a = Math.PI + (i / n) * 2 * Math.PI;
    pts.push([Math.round(rx * Math.cos(a)), Math.round(ry * Math.sin(a))]);
  }
  const steps = [];
  for (let i = 1; i < pts.length - 1; i++)
    steps.push([pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1]]);
  return encodeStrokeSteps(steps);
}

export function varintEdits(edits) {
  const bytes = [];
  let last = 0;
  for (const [index, alpha] of edits) {
    let adv = index - last;
    last = index;
    while (adv >= 0x80) {
      bytes.push((adv & 0x7f) | 0x80);
      adv = Math.floor(adv / 0x80);
    }
    bytes.push(adv, alpha);
  }
  return Buffer.from(bytes).toString('base64');
}
