// What the engine knows of a plaza character before its module loads: its shape and signature.

export interface PlazaGlbSpec {
  assetId?: string;
  dataUrl?: string;
  url?: string;
  scale?: number;
  offsetY?: number;
  facingYaw?: number;
}

export interface PlazaCharacter {
  kind: 'procedural_3d' | 'glb_3d';
  id: string;
  procedural3d?: { primitives?: unknown[]; accentColor?: string };
  glb3d?: PlazaGlbSpec;
}

/** Tells an unchanged character from a new one; the adapter is rebuilt only when it changes. */
export function plazaSignature(c: PlazaCharacter | null | undefined): string {
  if (!c) return '';
  if (c.kind === 'procedural_3d') {
    const p = c.procedural3d?.primitives ?? [];
    const first = p.length ? JSON.stringify(p[0]) : 'null';
    const last = p.length ? JSON.stringify(p[p.length - 1]) : 'null';
    return ['proc', c.id, p.length, c.procedural3d?.accentColor ?? '', first, last].join(':');
  }
  const g = c.glb3d ?? {};
  return [
    'glb',
    c.id,
    g.assetId ?? '',
    g.dataUrl ? g.dataUrl.length : (g.url ?? ''),
    g.scale ?? 1,
    g.offsetY ?? 0,
    g.facingYaw ?? 0,
  ].join(':');
}
