// Share codes: a pasted text becomes a skin package or an accessory import payload, offline (the
// code carries the package, or names a seed or a built-in accessory) or by asking the community
// site. The native side never sees a code, only what this module makes of it.

import { parseBoundedJson } from '../models/boundedJson';
import { SEED_SKINS, ACCESSORY_CODES } from './seeds';

export type Json = Record<string, unknown>;
export type Mode = '2d' | '3d';
export type SkinResolution =
  { ok: true; pkg: Json; source: 'offline' | 'plaza' | 'seed' } | { ok: false; error: string };
export type AccessoryResolution = { ok: true; payload: Json } | { ok: false; error: string };

/** The community site; the same value as the native default of the wardrobe's address. */
export const DEFAULT_PLAZA_BASE_URL = 'https://purrlin.app/skins';

const SKIN_TIMEOUT_MS = 5000;
const ACCESSORY_TIMEOUT_MS = 10000;
const ASSET_TIMEOUT_MS = 10000;
const GLB_TIMEOUT_MS = 15000;
/** Site answers and fetched assets larger than these are refused. */
export const MAX_ANSWER_BYTES = 8 * 1024 * 1024;
export const MAX_ASSET_BYTES = 4 * 1024 * 1024;
export const MAX_GLB_BYTES = 16 * 1024 * 1024;

const SLOTS = ['headTop', 'face', 'neck', 'headset'];
const SPEC_SLOTS = ['headTop', 'face', 'neck'];

const isObj = (v: unknown): v is Json => !!v && typeof v === 'object' && !Array.isArray(v);
const text = (v: unknown): string => (typeof v === 'string' ? v : '');
const firstText = (...vs: unknown[]): string => {
  for (const v of vs) if (typeof v === 'string' && v.trim() !== '') return v;
  return '';
};
const chars = (s: string, n: number): string => Array.from(s).slice(0, n).join('');
const clone = <T>(v: T): T => JSON.parse(JSON.stringify(v)) as T;

// ---------- addresses ----------

export function normalizePlazaBaseUrl(url: unknown): string {
  const u = text(url).trim().replace(/\/+$/, '');
  if (!u) return DEFAULT_PLAZA_BASE_URL;
  const low = u.toLowerCase();
  if (low === 'http://127.0.0.1:5179' || low === 'http://localhost:5179')
    return DEFAULT_PLAZA_BASE_URL;
  return u;
}

export function plazaOrigin(base: string): string {
  try {
    return new URL(normalizePlazaBaseUrl(base)).origin;
  } catch {
    return new URL(DEFAULT_PLAZA_BASE_URL).origin;
  }
}

/**
 * Addresses named by site answers may only point back at the site itself or at an https host:
 * a package must not make the page reach plain-http hosts of the user's network.
 */
export function fetchTargetAllowed(url: string, base: string): boolean {
  let u: URL;
  try {
    u = new URL(url);
  } catch {
    return false;
  }
  if (u.username || u.password) return false;
  return u.origin === plazaOrigin(base) || u.protocol === 'https:';
}

export function resolveAssetUrl(url: unknown, assetId: unknown, base: string): string | null {
  const u = text(url).trim();
  if (u.startsWith('data:')) return u;
  if (/^https?:\/\//i.test(u)) return u;
  if (u.startsWith('/')) return plazaOrigin(base) + u;
  const id = text(assetId).trim();
  if (id) return `${plazaOrigin(base)}/api/v1/assets/${encodeURIComponent(id)}`;
  return null;
}

// ---------- network ----------

export type Fetcher = typeof fetch;
let fetcher: Fetcher = (...a) => fetch(...a);
/** Replaces the page's fetch (tests and the preview page). */
export function setFetcher(f: Fetcher | null): void {
  fetcher = f ?? ((...a) => fetch(...a));
}

/** Reads at most `cap` bytes of a body; a larger body is refused. */
async function readCapped(res: Response, cap: number): Promise<Uint8Array> {
  const declared = Number(res.headers.get('content-length'));
  if (Number.isFinite(declared) && declared > cap)
    throw new Error(`answer larger than ${cap} bytes`);
  if (!res.body) {
    const buf = new Uint8Array(await res.arrayBuffer());
    if (buf.length > cap) throw new Error(`answer larger than ${cap} bytes`);
    return buf;
  }
  const reader = res.body.getReader();
  const parts: Uint8Array[] = [];
  let n = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    n += value.length;
    if (n > cap) {
      void reader.cancel().catch(() => {});
      throw new Error(`answer larger than ${cap} bytes`);
    }
    parts.push(value);
  }
  const out = new Uint8Array(n);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

interface Answer {
  status: number;
  ok: boolean;
  json: unknown;
}

async function request(
  url: string,
  timeoutMs: number,
  init: RequestInit = {},
  cap = MAX_ANSWER_BYTES,
): Promise<Answer> {
  const ctl = new AbortController();
  const timer = setTimeout(() => ctl.abort(), timeoutMs);
  try {
    const res = await fetcher(url, { ...init, signal: ctl.signal });
    if (!res.ok) return { status: res.status, ok: false, json: null };
    const body = await readCapped(res, cap);
    return { status: res.status, ok: true, json: parseBoundedJson(new TextDecoder().decode(body)) };
  } finally {
    clearTimeout(timer);
  }
}

function bytesToBase64(bytes: Uint8Array): string {
  let bin = '';
  for (let i = 0; i < bytes.length; i += 32768)
    bin += String.fromCharCode(...bytes.subarray(i, i + 32768));
  return btoa(bin);
}

export async function fetchAsDataUrl(
  url: string | null | undefined,
  base: string,
  timeoutMs = ASSET_TIMEOUT_MS,
): Promise<string | null> {
  if (!url) return null;
  if (url.startsWith('data:')) return url;
  if (!fetchTargetAllowed(url, base)) {
    console.warn('Wardrobe asset refused (only the community site or https):', url);
    return null;
  }
  const glb = /\.glb(\?|#|$)/i.test(url);
  const ctl = new AbortController();
  const timer = setTimeout(() => ctl.abort(), timeoutMs);
  try {
    const res = await fetcher(url, { signal: ctl.signal });
    if (!res.ok) return null;
    const cap = timeoutMs >= GLB_TIMEOUT_MS ? MAX_GLB_BYTES : MAX_ASSET_BYTES;
    const body = await readCapped(res, cap);
    const type =
      (res.headers.get('content-type') || '').split(';')[0]?.trim() ||
      (glb ? 'model/gltf-binary' : 'image/png');
    return `data:${type};base64,${bytesToBase64(body)}`;
  } catch (e) {
    console.warn('Wardrobe asset not fetched:', url, e);
    return null;
  } finally {
    clearTimeout(timer);
  }
}

// ---------- base64url and offline codes ----------

export function base64UrlEncode(bytes: Uint8Array): string {
  return bytesToBase64(bytes).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

export function base64UrlDecode(s: string): Uint8Array {
  if (!/^[A-Za-z0-9_-]*$/.test(s) || s.length % 4 === 1) throw new Error('not base64url');
  const b64 = s.replace(/-/g, '+').replace(/_/g, '/');
  const bin = atob(b64 + '='.repeat((4 - (b64.length % 4)) % 4));
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

async function throughStream(
  bytes: Uint8Array,
  stream: GenericTransformStream,
): Promise<Uint8Array> {
  const piped = new Blob([bytes as BlobPart]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(piped).arrayBuffer());
}

export async function decodeOfflineCode(input: string): Promise<Json | null> {
  const t = input.trim();
  try {
    let value: unknown;
    if (t.startsWith('PLAT1-')) {
      const raw = await throughStream(
        base64UrlDecode(t.slice(6)),
        new DecompressionStream('deflate-raw'),
      );
      value = parseBoundedJson(new TextDecoder('utf-8', { fatal: true }).decode(raw));
    } else if (t.startsWith('PLAT0-')) {
      value = parseBoundedJson(
        new TextDecoder('utf-8', { fatal: true }).decode(base64UrlDecode(t.slice(6))),
      );
    } else if (t.startsWith('{')) {
      value = parseBoundedJson(t);
    } else return null;
    return normalizePackage(value, DEFAULT_PLAZA_BASE_URL);
  } catch {
    return null;
  }
}

export async function encodeShareCode(pkg: Json): Promise<string> {
  const copy = clone(pkg);
  if (isObj(copy.accessories)) {
    copy.accessories.customSticker = null;
    delete copy.accessories.customSlotAccessories;
  }
  delete copy.customParts2D;
  delete copy.customParts3D;
  const bytes = new TextEncoder().encode(JSON.stringify(copy));
  try {
    if (typeof CompressionStream === 'function') {
      const packed = await throughStream(bytes, new CompressionStream('deflate-raw'));
      return 'PLAT1-' + base64UrlEncode(packed);
    }
  } catch {
    // fall through to the plain form
  }
  return 'PLAT0-' + base64UrlEncode(bytes);
}

// ---------- packages ----------

function modeHint(code: string): Mode | null {
  const u = code.toUpperCase();
  if (u.startsWith('PL2D-')) return '2d';
  if (u.startsWith('PL3D-')) return '3d';
  return null;
}

function keptLayers(sprite: unknown, base: string): Json | null {
  if (!isObj(sprite) || !isObj(sprite.layers)) return null;
  const layers: Json = {};
  for (const [k, v] of Object.entries(sprite.layers)) {
    if (!isObj(v)) continue;
    const layer = { ...v };
    const url = resolveAssetUrl(layer.url, layer.assetId, base);
    if (url) layer.url = url;
    layers[k] = layer;
  }
  return Object.keys(layers).length ? { ...sprite, layers } : null;
}

export function normalizePackage(value: unknown, base: string): Json | null {
  if (!isObj(value) || !isObj(value.skin) || text(value.skin.furColor).trim() === '') return null;
  const meta = isObj(value.meta) ? value.meta : {};
  const skin = value.skin;
  // A package without a code keeps it empty: the import gives it a share code of its own.
  const shortCode = firstText(value.shortCode, meta.shortCode).trim().toUpperCase();
  const title = chars(firstText(value.title, meta.title, skin.name, '导入小猫').trim(), 32);
  const id = firstText(
    value.id,
    meta.id,
    skin.id,
    'plaza-' + (shortCode ? shortCode.toLowerCase() : 'custom'),
  ).trim();
  const accessories = isObj(value.accessories)
    ? value.accessories
    : { headTop: null, face: null, neck: null };
  const parts2d = isObj(value.customParts2D) ? value.customParts2D : null;
  const parts3d = isObj(value.customParts3D) ? value.customParts3D : null;
  const sprite2d = keptLayers(value.sprite2d, base);
  const proc =
    isObj(value.procedural3d) &&
    Array.isArray(value.procedural3d.primitives) &&
    value.procedural3d.primitives.length > 0
      ? value.procedural3d
      : null;
  let glb: Json | null = null;
  if (isObj(value.glb3d) && (value.glb3d.assetId || value.glb3d.url || value.glb3d.dataUrl)) {
    glb = { ...value.glb3d };
    const url = resolveAssetUrl(glb.url, glb.assetId, base);
    if (url) glb.url = url;
  }
  const kindText = firstText(value.characterKind, value.kind).trim();
  const characterKind =
    kindText === 'sprite_2d' || sprite2d
      ? 'sprite_2d'
      : kindText === 'procedural_3d' || proc
        ? 'procedural_3d'
        : kindText === 'glb_3d' || glb
          ? 'glb_3d'
          : 'parametric_cat';
  const has2d = !!parts2d && Object.keys(parts2d).length > 0;
  const has3d = !!parts3d && Object.keys(parts3d).length > 0;
  const hint = modeHint(shortCode);
  const dims = Array.isArray(value.dimensions)
    ? value.dimensions.filter((d): d is Mode => d === '2d' || d === '3d')
    : [];
  const pref = value.preferredMode;
  const sprite = characterKind === 'sprite_2d';
  const model = characterKind === 'procedural_3d' || characterKind === 'glb_3d';
  const preferredMode: Mode = sprite
    ? '2d'
    : model
      ? '3d'
      : pref === '2d' || pref === '3d'
        ? pref
        : hint
          ? hint
          : has3d && !has2d
            ? '3d'
            : (has2d && !has3d) || (dims.includes('2d') && !dims.includes('3d'))
              ? '2d'
              : '3d';
  const dimensions: Mode[] = sprite
    ? ['2d']
    : model
      ? ['3d']
      : dims.length
        ? dims
        : hint
          ? [hint]
          : has3d && !has2d
            ? ['3d']
            : has2d && !has3d
              ? ['2d']
              : ['3d', '2d'];
  const out: Json = {
    schemaVersion: 1,
    kind: 'purrlin_skin_package',
    characterKind,
    shortCode,
    id,
    title,
    author: chars(firstText(value.author, meta.author, '社区创作者').trim(), 24),
    description: chars(firstText(value.description, meta.description).trim(), 160),
    dimensions,
    preferredMode,
    skin: { ...skin, id, name: title, builtin: false },
    accessories,
  };
  if (parts2d) out.customParts2D = parts2d;
  if (parts3d) out.customParts3D = parts3d;
  if (sprite2d) out.sprite2d = sprite2d;
  if (proc) out.procedural3d = proc;
  if (glb) out.glb3d = glb;
  return out;
}

export async function inlineAssets(pkg: Json, base: string): Promise<Json> {
  const jobs: Promise<void>[] = [];
  const fill = (rec: Json, timeout: number, from: unknown) => {
    jobs.push(
      fetchAsDataUrl(text(from) || null, base, timeout).then((d) => {
        if (d) rec.dataUrl = d;
      }),
    );
  };
  if (isObj(pkg.sprite2d) && isObj(pkg.sprite2d.layers)) {
    for (const layer of Object.values(pkg.sprite2d.layers)) {
      if (!isObj(layer)) continue;
      const url = resolveAssetUrl(layer.url, layer.assetId, base);
      if (url) layer.url = url;
      if (!text(layer.dataUrl).startsWith('data:')) fill(layer, ASSET_TIMEOUT_MS, url);
    }
  }
  if (isObj(pkg.glb3d) && !text(pkg.glb3d.dataUrl).startsWith('data:')) {
    const url = resolveAssetUrl(pkg.glb3d.url, pkg.glb3d.assetId, base);
    if (url) pkg.glb3d.url = url;
    fill(pkg.glb3d, GLB_TIMEOUT_MS, url);
  }
  const acc = isObj(pkg.accessories) ? pkg.accessories : null;
  const fillImage = (rec: Json) => {
    if (text(rec.dataUrl).startsWith('data:')) return;
    const url = resolveAssetUrl(rec.url || rec.dataUrl, rec.assetId, base);
    fill(rec, ASSET_TIMEOUT_MS, url);
  };
  if (acc && isObj(acc.customSlotAccessories))
    for (const e of Object.values(acc.customSlotAccessories)) if (isObj(e)) fillImage(e);
  if (acc && isObj(acc.customSticker)) fillImage(acc.customSticker);
  if (acc && isObj(acc.communitySlotAccessories))
    for (const e of Object.values(acc.communitySlotAccessories))
      if (isObj(e) && isObj(e.spec)) jobs.push(inlineSpecAssets(e.spec, base).then(() => {}));
  await Promise.all(jobs);
  return pkg;
}

// ---------- seeds ----------

export function lookupSeed(code: string): Json | null {
  const up = code.trim().toUpperCase();
  const given = modeHint(up);
  const strip = (c: string) => c.replace(/^(PL-|PL2D-|PL3D-)/, '');
  const rest = strip(up);
  if (!rest) return null;
  const seed = SEED_SKINS.find(
    (s) =>
      strip(text(s.shortCode).toUpperCase()) === rest &&
      (!given || (s.dimensions as string[]).includes(given)),
  );
  if (!seed) return null;
  const out = clone(seed) as Json;
  const m: Mode = given ?? ((seed.dimensions as string[]).includes('3d') ? '3d' : '2d');
  const id = text(seed.id).replace(/-(2d|3d)$/i, '') + '-' + m;
  out.shortCode = (m === '2d' ? 'PL2D-' : 'PL3D-') + rest;
  out.id = id;
  (out.skin as Json).id = id;
  out.dimensions = [m];
  out.preferredMode = m;
  return out;
}

export async function resolveSkinCode(input: string, base: string): Promise<SkinResolution> {
  const t = input.trim();
  if (!t) return { ok: false, error: '请先粘贴导出码或领养码' };
  const offline = await decodeOfflineCode(t);
  if (offline) return { ok: true, pkg: offline, source: 'offline' };
  const up = t.toUpperCase();
  const b = normalizePlazaBaseUrl(base);
  try {
    const a = await request(`${b}/api/skins/code/${encodeURIComponent(up)}`, SKIN_TIMEOUT_MS);
    if (a.ok && isObj(a.json) && a.json.ok === true) {
      const pkg = normalizePackage(a.json.item, b);
      if (pkg) return { ok: true, pkg: await inlineAssets(pkg, b), source: 'plaza' };
    }
  } catch {
    // the site is out of reach: the seeds still answer
  }
  const seed = lookupSeed(up);
  if (seed) return { ok: true, pkg: seed, source: 'seed' };
  return {
    ok: false,
    error: `未找到导出码「${chars(up, 18)}」。请确认导出码拼写无误，或检查网络连接（${b}）。`,
  };
}

// ---------- accessories ----------

function builtinByAccessoryId(id: string): Json | undefined {
  return Object.values(ACCESSORY_CODES).find((e) => e.accessoryId === id);
}

export function parseAccessoryCode(input: string): AccessoryResolution | null {
  const t = input.trim();
  if (!t) return null;
  const up = t.toUpperCase();
  if (up.startsWith('PLA1-')) {
    let c: unknown;
    try {
      c = parseBoundedJson(
        new TextDecoder('utf-8', { fatal: true }).decode(base64UrlDecode(t.slice(5))),
      );
    } catch {
      return { ok: false, error: 'PLA1 饰品码解析失败，请确认已完整复制' };
    }
    if (!isObj(c)) return { ok: false, error: 'PLA1 饰品码解析失败，请确认已完整复制' };
    if (!SLOTS.includes(text(c.slot))) return { ok: false, error: '饰品码槽位无效' };
    const id = firstText(c.accessoryId, c.id).trim();
    if (!id) return { ok: false, error: '饰品码缺少饰品 ID' };
    const entry = builtinByAccessoryId(id);
    const dims = Array.isArray(c.dimensions)
      ? c.dimensions.filter((d) => d === '3d' || d === '2d')
      : ((entry?.dimensions as string[] | undefined) ?? ['3d', '2d']);
    const payload: Json = {
      slot: c.slot,
      accessoryId: id,
      name: firstText(c.name, entry?.name, id).trim(),
      color: c.color ?? entry?.color,
      accent: c.accent ?? entry?.accent,
      dimensions: dims.length ? dims : ['3d', '2d'],
      transform: c.transform,
    };
    return { ok: true, payload };
  }
  if (!up.startsWith('PLA-')) return null;
  const byCode = ACCESSORY_CODES[up];
  const entry = byCode ?? builtinByAccessoryId(t.slice(4).trim().toLowerCase());
  if (entry) return { ok: true, payload: clone(entry) };
  return {
    ok: false,
    error: `未识别的饰品码「${chars(up, 18)}」，请在皮肤广场饰品库复制最新饰品码`,
  };
}

export async function resolveAccessoryCode(
  input: string,
  base: string,
): Promise<AccessoryResolution | null> {
  const t = input.trim();
  if (!t) return null;
  const parsed = parseAccessoryCode(t);
  if (!parsed) return null;
  if (parsed.ok || t.toUpperCase().startsWith('PLA1-')) return parsed;
  const up = t.toUpperCase();
  const b = normalizePlazaBaseUrl(base);
  const origin = plazaOrigin(b);
  let unreachable = false;
  for (const url of [
    `${origin}/api/v1/accessories/code/${encodeURIComponent(up)}`,
    `${origin}/api/skins/code/${encodeURIComponent(up)}`,
  ]) {
    try {
      const a = await request(url, ACCESSORY_TIMEOUT_MS);
      if (!a.ok) {
        if (a.status !== 404) unreachable = true;
        continue;
      }
      const payload = await buildAccessoryPayload(a.json, up, b);
      if (payload) return { ok: true, payload };
    } catch {
      unreachable = true;
    }
  }
  const code = chars(up, 18);
  return unreachable
    ? { ok: false, error: `无法连接皮肤广场拉取饰品「${code}」，请检查网络后重试` }
    : { ok: false, error: `未找到饰品码「${code}」，请确认已在皮肤广场饰品库复制最新饰品码` };
}

export function normalizeAccessorySpec(value: unknown, base: string): Json | null {
  if (!isObj(value)) return null;
  const slot = text(value.slot);
  const mode = text(value.mode);
  if (!SPEC_SLOTS.includes(slot)) return null;
  if (!['procedural_3d', 'sticker_2d', 'glb_3d'].includes(mode)) return null;
  const spec: Json = { slot, mode };
  if (['none', 'float', 'sway', 'spin'].includes(text(value.anim))) spec.anim = value.anim;
  if (text(value.defaultColor).trim()) spec.defaultColor = text(value.defaultColor).trim();
  if (text(value.defaultAccent).trim()) spec.defaultAccent = text(value.defaultAccent).trim();
  const tf = value.transform;
  if (isObj(tf) && [tf.x, tf.y, tf.scale].every((n) => typeof n === 'number'))
    spec.transform = { x: tf.x, y: tf.y, scale: tf.scale };
  const media = (v: unknown): Json | null => {
    if (!isObj(v) || !(v.assetId || v.url || v.dataUrl)) return null;
    const m = { ...v };
    const url = resolveAssetUrl(m.url, m.assetId, base);
    if (url) m.url = url;
    return m;
  };
  if (mode === 'procedural_3d') {
    const p = value.procedural3d;
    if (!isObj(p) || !Array.isArray(p.primitives) || p.primitives.length === 0) return null;
    spec.procedural3d = { primitives: p.primitives };
  } else if (mode === 'sticker_2d') {
    const s = media(value.sticker);
    if (!s) return null;
    spec.sticker = s;
  } else {
    const g = media(value.glb);
    if (!g) return null;
    spec.glb = g;
  }
  return spec;
}

export async function inlineSpecAssets(spec: Json, base: string): Promise<Json> {
  const rec = isObj(spec.sticker) ? spec.sticker : isObj(spec.glb) ? spec.glb : null;
  if (rec && !text(rec.dataUrl).startsWith('data:')) {
    const d = await fetchAsDataUrl(
      text(rec.url) || null,
      base,
      spec.glb ? GLB_TIMEOUT_MS : ASSET_TIMEOUT_MS,
    );
    if (d) rec.dataUrl = d;
  }
  return spec;
}

export async function buildAccessoryPayload(
  answer: unknown,
  code: string,
  base: string,
): Promise<Json | null> {
  const obj =
    isObj(answer) && isObj(answer.item)
      ? answer.item
      : isObj(answer) && 'accessory' in answer
        ? answer
        : null;
  if (!obj) return null;
  const spec = normalizeAccessorySpec(obj.accessory, base);
  if (!spec) return null;
  await inlineSpecAssets(spec, base);
  const media = (
    isObj(spec.sticker) ? spec.sticker : isObj(spec.glb) ? spec.glb : null
  ) as Json | null;
  if (spec.mode !== 'procedural_3d' && !(media && (media.dataUrl || media.url))) return null;
  const c = firstText(obj.shortCode, code).trim().toUpperCase();
  let id = firstText(obj.id, c.toLowerCase())
    .trim()
    .replace(/[^A-Za-z0-9_-]/g, '-')
    .slice(0, 64);
  if (!id) id = c.toLowerCase();
  const name = chars(firstText(obj.title, obj.name, c).trim(), 32) || c;
  return {
    slot: spec.slot,
    accessoryId: 'community:' + id,
    shortCode: c,
    name,
    color: spec.defaultColor,
    accent: spec.defaultAccent,
    dimensions: spec.mode === 'sticker_2d' ? ['3d', '2d'] : ['3d'],
    transform: spec.transform,
    communitySpec: spec,
  };
}

// ---------- the site's editor ----------

export async function openPlazaEditor(
  pkg: Json,
  base: string,
  options: { tab?: string; slot?: string } = {},
  open: (url: string) => Promise<unknown> | void = (url) => void window.open(url, '_blank'),
): Promise<{ ok: true; viaSession: boolean }> {
  const b = normalizePlazaBaseUrl(base);
  const acc = options.tab === 'acc';
  const slotPart = acc && options.slot ? '&slot=' + encodeURIComponent(options.slot) : '';
  try {
    const a = await request(`${b}/api/studio/edit-session`, SKIN_TIMEOUT_MS, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(pkg),
    });
    if (a.ok && isObj(a.json) && a.json.ok && text(a.json.editId)) {
      await open(
        `${b}/?edit=${encodeURIComponent(text(a.json.editId))}${acc ? '&tab=acc' + slotPart : ''}`,
      );
      return { ok: true, viaSession: true };
    }
  } catch {
    // the site is out of reach: the package travels in the address instead
  }
  const code = await encodeShareCode(pkg);
  await open(`${b}/${acc ? '?tab=acc' + slotPart : ''}#edit-b64=${encodeURIComponent(code)}`);
  return { ok: true, viaSession: false };
}
