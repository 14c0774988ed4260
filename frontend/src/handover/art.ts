// The hand-over art: every sheet and data file by its art path, and their loading. The files are
// generated at build time (tools/handover) into assets/handover and served from the page's store.
import { OnceLoader } from './cache';

export const CAST = ['black', 'siamese', 'ragdoll', 'orange-tabby', 'calico', 'tuxedo'] as const;
export type Breed = (typeof CAST)[number];

const files = import.meta.glob('../../assets/handover/**/*.{webp,json}', {
  query: '?url',
  import: 'default',
  eager: true,
}) as Record<string, string>;

const PREFIX = '../../assets/handover/';

/** Art path → address in the store. */
export const ART: ReadonlyMap<string, string> = new Map(
  Object.entries(files).map(([file, url]) => [file.slice(PREFIX.length), url]),
);

export function artUrl(path: string): string {
  const url = ART.get(path);
  if (url === undefined) throw new Error('Missing handover asset ' + path);
  return url;
}

const MIME: Record<string, string> = {
  webp: 'image/webp',
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
};

function mimeOf(path: string): string {
  const ext = path.slice(path.lastIndexOf('.') + 1).toLowerCase();
  return MIME[ext] ?? 'application/octet-stream';
}

/** Direct loads suit a Chromium-like page served over http(s); elsewhere a blob goes first. */
function loadsDirectly(): boolean {
  const loc = globalThis.location;
  const ua = globalThis.navigator?.userAgent ?? '';
  return !!loc && /^https?:$/.test(loc.protocol) && /Chrom(e|ium)\//.test(ua);
}

async function decoded(src: string, path: string, anonymous: boolean): Promise<HTMLImageElement> {
  const img = new Image();
  if (anonymous) img.crossOrigin = 'anonymous';
  img.src = src;
  try {
    await img.decode();
  } catch {
    throw new Error('Failed to load handover image: ' + path);
  }
  if (!img.naturalWidth || !img.naturalHeight) {
    throw new Error('Decoded handover image has zero dimensions: ' + path);
  }
  return img;
}

async function loadImage(path: string): Promise<HTMLImageElement> {
  const url = artUrl(path);
  if (loadsDirectly()) return decoded(url, path, true);
  let blobUrl: string | null = null;
  try {
    const res = await fetch(url);
    if (!res.ok) throw new Error('HTTP ' + res.status + ' fetching handover image ' + path);
    const blob = new Blob([await res.arrayBuffer()], { type: mimeOf(path) });
    blobUrl = URL.createObjectURL(blob);
    return await decoded(blobUrl, path, false);
  } catch (e) {
    if (e instanceof Error && e.message.startsWith('HTTP ')) throw e;
    return decoded(url, path, false);
  } finally {
    if (blobUrl) URL.revokeObjectURL(blobUrl);
  }
}

async function loadData(path: string): Promise<unknown> {
  const url = artUrl(path);
  try {
    const res = await fetch(url);
    if (!res.ok) throw new Error(String(res.status));
    return await res.json();
  } catch {
    throw new Error('Unavailable handover data ' + path);
  }
}

/** The art one studio has loaded: each file fetched once, and let go with the studio's caches. */
export class HandoverArt {
  private readonly images = new OnceLoader(loadImage);
  private readonly data = new OnceLoader(loadData);

  image(path: string): Promise<HTMLImageElement> {
    return this.images.get(path);
  }

  json<T>(path: string): Promise<T> {
    return this.data.get(path) as Promise<T>;
  }

  /** Lets go of decoded images, except those `keep` names. */
  releaseImages(keep: (path: string) => boolean): void {
    for (const p of this.images.keys()) if (!keep(p)) this.images.forget(p);
  }

  drop(): void {
    this.images.clear();
    this.data.clear();
  }
}

/** Whether an art image serves only while preparing and may be let go afterwards. */
export function isTransientSourceImage(path: string): boolean {
  if (path === 'seats/tucked.webp') return false;
  if (path.startsWith('seats/')) return true;
  if (path === 'cast-guest/head-coverage.webp' || path === 'cast-resident/coverage.webp') {
    return true;
  }
  if (path.startsWith('cast-resident/') && path.endsWith('.webp'))
    return path !== 'cast-resident/ruff.webp';
  // A derived guest's face views and the neck mask are cut and tinted into canvases.
  if (path === 'cast-guest/neck.webp') return true;
  return (
    path.startsWith('cast-guest/') &&
    (path.endsWith('/coat-keys.webp') || path.endsWith('/face.webp'))
  );
}
