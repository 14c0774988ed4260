// A template-sized picture for a painted part: bold diagonal stripes in two colours, so the way a
// part is laid over the cat shows in a golden.
import { PART_TEMPLATES, type PartName } from "../../../frontend/src/wardrobe/partTemplates";

export function paintedPart(part: PartName, a: string, b: string): string {
  const t = PART_TEMPLATES[part];
  const c = document.createElement("canvas");
  c.width = t.w;
  c.height = t.h;
  const g = c.getContext("2d")!;
  g.fillStyle = a;
  g.fillRect(0, 0, t.w, t.h);
  g.fillStyle = b;
  for (let x = -t.h; x < t.w; x += 36) {
    g.beginPath();
    g.moveTo(x, 0);
    g.lineTo(x + 18, 0);
    g.lineTo(x + 18 + t.h, t.h);
    g.lineTo(x + t.h, t.h);
    g.fill();
  }
  return c.toDataURL("image/png");
}

/** Every part painted in its colour pair, as a skin's custom-parts record. */
export function paintedRecord(colours: Record<string, [string, string]>): Record<string, { croppedDataUrl: string }> {
  const parts: Record<string, { croppedDataUrl: string }> = {};
  for (const [part, [a, b]] of Object.entries(colours))
    parts[part] = { croppedDataUrl: paintedPart(part as PartName, a, b) };
  return parts;
}
