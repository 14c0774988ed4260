// Which plaza character an imported skin brings for the 3D cat's place, read from its side file;
// the pet page and the wardrobe's thumbnails both draw it.

type Json = Record<string, unknown>;
const isObj = (v: unknown): v is Json => !!v && typeof v === 'object' && !Array.isArray(v);

export const claimsProcedural = (skin: Json) =>
  skin.hasProcedural3D === true || skin.characterKind === 'procedural_3d';
export const claimsGlb = (skin: Json) => skin.hasGlb3D === true || skin.characterKind === 'glb_3d';

/**
 * The plaza character of a skin: a figure of primitives when the skin says it has one and its
 * side file lists them, else a GLB figure when it says so and the side file gives its model.
 */
export function plazaCharacterOf(assets: Json, skin: Json): Json | null {
  const id = skin.id;
  const proc = assets.procedural3d;
  if (
    claimsProcedural(skin) &&
    isObj(proc) &&
    Array.isArray(proc.primitives) &&
    proc.primitives.length
  )
    return { kind: 'procedural_3d', id, procedural3d: proc };
  const glb = assets.glb3d;
  if (claimsGlb(skin) && isObj(glb) && (glb.dataUrl || glb.url))
    return { kind: 'glb_3d', id, glb3d: glb };
  return null;
}
