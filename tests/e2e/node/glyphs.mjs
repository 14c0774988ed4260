// In-page check that text renders with real glyphs: each character is drawn on a canvas with the
// page's own font stack and compared with the drawing of a code point that no font carries (the
// empty box) and with nothing at all. Emoji are left out: they are not a script of the locales.
export function missingGlyphs(text, fontFamily) {
  const skip = /[\p{Extended_Pictographic}\p{White_Space}\u200d\ufe0f\u20e3]/u;
  const chars = [...new Set([...text])].filter((ch) => !skip.test(ch));
  const canvas = document.createElement('canvas');
  canvas.width = 40;
  canvas.height = 40;
  const g = canvas.getContext('2d', { willReadFrequently: true });
  const draw = (ch) => {
    g.clearRect(0, 0, 40, 40);
    g.fillStyle = '#000';
    g.font = `28px ${fontFamily}`;
    g.textBaseline = 'middle';
    g.fillText(ch, 4, 20);
    return g.getImageData(0, 0, 40, 40).data.join(',');
  };
  const empty = new Set([draw('\u{10fffd}'), draw('\u{10fffe}'), draw('')]);
  return chars.filter((ch) => empty.has(draw(ch)));
}
