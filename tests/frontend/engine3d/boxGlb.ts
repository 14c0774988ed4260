import { Document, NodeIO } from '@gltf-transform/core';

/**
 * A GLB file of one quad `w` wide and `h` tall, `depth` deep at one corner, its lowest point at
 * height 3, in a node called `name`.
 */
export async function boxGlb(w: number, h: number, depth = 0.2, name = 'fig'): Promise<Uint8Array> {
  const doc = new Document();
  const buf = doc.createBuffer();
  const p = new Float32Array([0, 3, 0, w, 3, 0, 0, 3 + h, 0, w, 3 + h, depth]);
  const prim = doc
    .createPrimitive()
    .setAttribute('POSITION', doc.createAccessor().setType('VEC3').setArray(p).setBuffer(buf))
    .setIndices(
      doc
        .createAccessor()
        .setType('SCALAR')
        .setArray(new Uint16Array([0, 1, 2, 1, 3, 2]))
        .setBuffer(buf),
    );
  doc.createScene().addChild(doc.createNode(name).setMesh(doc.createMesh(name).addPrimitive(prim)));
  return new NodeIO().writeBinary(doc);
}
