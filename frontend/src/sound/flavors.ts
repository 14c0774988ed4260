// Treat flavours: names and the colours of the pouch, the tube and the purée.

export type TreatFlavorId = 'tuna' | 'chicken' | 'salmon' | 'bonito' | 'lobster';

export interface TreatFlavor {
  id: TreatFlavorId;
  name: string;
  shortName: string;
  labelEn: string;
  icon: string;
  pouchBase: string;
  tubePrimary: string;
  tubeDark: string;
  tubeLight: string;
  stripeColor: string;
  pureeColor: string;
  pureeSpeck: string;
  pureeHighlight: string;
}

const row = (
  id: TreatFlavorId,
  name: string,
  shortName: string,
  labelEn: string,
  icon: string,
  colours: readonly [string, string, string, string, string, string, string, string],
): TreatFlavor => {
  const [
    pouchBase,
    tubePrimary,
    tubeDark,
    tubeLight,
    stripeColor,
    pureeColor,
    pureeSpeck,
    pureeHighlight,
  ] = colours;
  return {
    id,
    name,
    shortName,
    labelEn,
    icon,
    pouchBase,
    tubePrimary,
    tubeDark,
    tubeLight,
    stripeColor,
    pureeColor,
    pureeSpeck,
    pureeHighlight,
  };
};

export const TREAT_FLAVORS: readonly TreatFlavor[] = [
  row('tuna', '金枪鱼猫条', '金枪鱼', 'MAGURO', '🐟', [
    '#f5efe4',
    '#bf4c54',
    '#872f37',
    '#e39ca0',
    '#d4b072',
    '#dbb592',
    '#be916c',
    '#f4dfc9',
  ]),
  row('chicken', '鲜鸡肉猫条', '鲜鸡肉', 'SASAMI', '🍗', [
    '#f7f2e7',
    '#cc853b',
    '#91571e',
    '#e9c08e',
    '#d8b97c',
    '#e6cca6',
    '#c8aa7f',
    '#faf0db',
  ]),
  row('salmon', '三文鱼猫条', '三文鱼', 'SALMON', '🍣', [
    '#f6efe9',
    '#cf776e',
    '#974a42',
    '#ebbcb6',
    '#dbb884',
    '#e4b79a',
    '#c79374',
    '#f9e4d4',
  ]),
  row('bonito', '海盐鲣鱼猫条', '海盐鲣鱼', 'KATSUO', '🌊', [
    '#f1f2ee',
    '#4d7c9e',
    '#2f5370',
    '#97bad4',
    '#c9b385',
    '#d8bc9a',
    '#b89874',
    '#f2e4d1',
  ]),
  row('lobster', '鲜龙虾猫条', '鲜龙虾', 'LOBSTER', '🦞', [
    '#fff5ec',
    '#d93829',
    '#8f1d14',
    '#f68d76',
    '#f2c14e',
    '#f2b895',
    '#d9855b',
    '#ffe8d6',
  ]),
];

/**
 * The flavour of a `treatFlavor` setting, read as the settings store reads it (trimmed, lower
 * case); an unknown value is tuna, the setting's default.
 */
export function treatFlavor(id: unknown): TreatFlavor {
  const key = typeof id === 'string' ? id.trim().toLowerCase() : '';
  return TREAT_FLAVORS.find((f) => f.id === key) ?? (TREAT_FLAVORS[0] as TreatFlavor);
}
