// Compares two PNG images in a browser page: the share of pixels that differ by more than 48 in
// any channel (`size` when their sizes differ).
export async function pngDiff(page, a, b) {
  return page.evaluate(async ([a64, b64]) => {
    const load = async (b64) => {
      const img = await createImageBitmap(await (await fetch(`data:image/png;base64,${b64}`)).blob());
      const c = new OffscreenCanvas(img.width, img.height);
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, img.width, img.height);
    };
    const [x, y] = await Promise.all([load(a64), load(b64)]);
    if (x.width !== y.width || x.height !== y.height) return { size: true, ratio: 1 };
    let bad = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      for (let k = 0; k < 4; k++) {
        if (Math.abs(x.data[i + k] - y.data[i + k]) > 48) { bad++; break; }
      }
    }
    return { size: false, ratio: bad / (x.width * x.height) };
  }, [a.toString("base64"), b.toString("base64")]);
}
