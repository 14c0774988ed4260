// The café's fixed drink list and its stored progress: the load rules, the day roll-over and the
// choice of the next drink.

export type LattePattern = 'paw' | 'purrlin' | 'heart' | 'tulip' | 'moon';
export type Rarity = 'common' | 'rare' | 'secret';
export type AmbientMode = 'off' | 'rain' | 'purr' | 'fire';

export interface Drink {
  id: string;
  emoji: string;
  name: string;
  nameEn: string;
  liquid: string;
  foam: string;
  rarity: Rarity;
  art: LattePattern | null;
  artName: string;
}

const drink = (
  id: string,
  emoji: string,
  name: string,
  nameEn: string,
  liquid: string,
  foam: string,
  rarity: Rarity,
  art: LattePattern | null = null,
  artName = '',
): Drink => ({ id, emoji, name, nameEn, liquid, foam, rarity, art, artName });

/** In menu order; the first stands in for an id that is not listed. */
export const DRINKS: readonly Drink[] = [
  drink(
    'paw_latte',
    '🐾',
    '猫爪厚乳拿铁',
    'Cat-Paw Latte',
    '#b37142',
    '#fff5e6',
    'common',
    'paw',
    '肉垫猫爪',
  ),
  drink(
    'strawberry_cloud',
    '🍓',
    '草莓云朵奶盖',
    'Strawberry Cloud',
    '#f287a4',
    '#fff6f9',
    'common',
    'heart',
    '双层甜心',
  ),
  drink(
    'nilo_matcha',
    '🍵',
    '帕林抹茶',
    'Purrlin Matcha',
    '#6da665',
    '#f4fced',
    'common',
    'purrlin',
    '帕林',
  ),
  drink('morning_iced', '🧊', '早八冰美式', '8AM Iced Americano', '#593722', '#d8b494', 'common'),
  drink(
    'caramel_cocoa',
    '🍫',
    '焦糖布丁热可可',
    'Caramel Hot Cocoa',
    '#6e3d26',
    '#fcebd6',
    'common',
  ),
  drink(
    'osmanthus_oat',
    '🌼',
    '桂花燕麦拿铁',
    'Osmanthus Oat Latte',
    '#c98c4b',
    '#fff8e6',
    'common',
    'tulip',
    '金桂郁金香',
  ),
  drink('sea_salt_cold', '🌊', '海盐芝士冷萃', 'Sea-Salt Cold Brew', '#664533', '#e6f4ff', 'rare'),
  drink('peach_fizz', '🍑', '蜜桃乌龙气泡', 'Peach Oolong Fizz', '#f7a283', '#fff5ef', 'rare'),
  drink('coconut_latte', '🥥', '生椰冰拿铁', 'Coconut Iced Latte', '#a87650', '#ffffff', 'rare'),
  drink('tiramisu_mocha', '🍰', '提拉米苏摩卡', 'Tiramisu Mocha', '#7d4b31', '#faedd9', 'rare'),
  drink('boba_milk', '🧋', '黑糖珍珠鲜奶', 'Brown Sugar Boba', '#c88e58', '#fff4e3', 'rare'),
  drink(
    'midnight_special',
    '🌙',
    '星夜限定猫猫特调',
    'Midnight Cat Special',
    '#6c5699',
    '#f5edff',
    'secret',
    'moon',
    '星月猫咪',
  ),
];

const BY_ID = new Map(DRINKS.map((d) => [d.id, d]));
export const drinkById = (id: unknown): Drink =>
  (typeof id === 'string' ? BY_ID.get(id) : undefined) ?? DRINKS[0]!;
export const isDrinkId = (id: unknown): id is string => typeof id === 'string' && BY_ID.has(id);

export const AMBIENT_MODES: readonly { mode: AmbientMode; icon: string; label: string }[] = [
  { mode: 'off', icon: '🔇', label: '静音' },
  { mode: 'rain', icon: '🌧️', label: '细雨' },
  { mode: 'purr', icon: '🐱', label: '呼噜' },
  { mode: 'fire', icon: '🔥', label: '壁炉' },
];
export const nextAmbient = (m: AmbientMode): AmbientMode => {
  const i = AMBIENT_MODES.findIndex((a) => a.mode === m);
  return AMBIENT_MODES[(i + 1) % AMBIENT_MODES.length]!.mode;
};

export const CAFE_STORAGE_KEY = 'purrlin_desktop_cafe_v1';
export const TRAY_SIZE = 3;
export const TODAY_LOG_MAX = 24;

export interface CafeStore {
  todayDate: string;
  todayCups: number;
  totalCups: number;
  typingBoostKeys: number;
  selectedDrinkId: string;
  ambientMode: AmbientMode;
  drinkCounts: Record<string, number>;
  todayLog: { drinkId: string; time: string }[];
  traySlots: (string | null)[];
}

const pad = (n: number) => String(n).padStart(2, '0');
export const localDate = (d: Date): string =>
  `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
export const localTime = (d: Date): string => `${pad(d.getHours())}:${pad(d.getMinutes())}`;

const count = (v: unknown): number =>
  typeof v === 'number' && Number.isFinite(v) && v > 0 ? Math.floor(v) : 0;
const isObj = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

export function defaultCafeStore(today: string): CafeStore {
  return {
    todayDate: today,
    todayCups: 0,
    totalCups: 0,
    typingBoostKeys: 0,
    selectedDrinkId: 'auto',
    ambientMode: 'off',
    drinkCounts: {},
    todayLog: [],
    traySlots: [null, null, null],
  };
}

export function normalizeCafeStore(raw: unknown, today: string): CafeStore {
  const s = defaultCafeStore(today);
  if (!isObj(raw)) return s;
  const sameDay = raw.todayDate === today;
  s.totalCups = count(raw.totalCups);
  if (sameDay) {
    s.todayCups = count(raw.todayCups);
    s.typingBoostKeys = count(raw.typingBoostKeys);
    if (Array.isArray(raw.todayLog))
      s.todayLog = raw.todayLog
        .filter(
          (e): e is { drinkId: string; time: string } =>
            isObj(e) && typeof e.drinkId === 'string' && typeof e.time === 'string',
        )
        .slice(0, TODAY_LOG_MAX)
        .map((e) => ({ drinkId: e.drinkId, time: e.time }));
  }
  if (isDrinkId(raw.selectedDrinkId)) s.selectedDrinkId = raw.selectedDrinkId;
  if (AMBIENT_MODES.some((a) => a.mode === raw.ambientMode))
    s.ambientMode = raw.ambientMode as AmbientMode;
  if (isObj(raw.drinkCounts))
    for (const [id, n] of Object.entries(raw.drinkCounts))
      if (count(n) > 0) s.drinkCounts[id] = count(n);
  const tray = raw.traySlots;
  if (Array.isArray(tray))
    s.traySlots = [0, 1, 2].map((i) => (isDrinkId(tray[i]) ? tray[i] : null));
  return s;
}

export function loadCafeStore(storage: Storage | null, today: string): CafeStore {
  try {
    const text = storage?.getItem(CAFE_STORAGE_KEY);
    return normalizeCafeStore(text ? JSON.parse(text) : null, today);
  } catch {
    return defaultCafeStore(today);
  }
}

export function saveCafeStore(storage: Storage | null, store: CafeStore): void {
  try {
    storage?.setItem(CAFE_STORAGE_KEY, JSON.stringify(store));
  } catch {
    // a full or refused storage only costs the progress
  }
}

/** A new day clears today's counters; true when it did. */
export function rollDay(store: CafeStore, today: string): boolean {
  if (store.todayDate === today) return false;
  store.todayDate = today;
  store.todayCups = 0;
  store.typingBoostKeys = 0;
  store.todayLog = [];
  return true;
}

const pick = <T>(list: readonly T[], random: () => number): T =>
  list[Math.min(list.length - 1, Math.floor(random() * list.length))]!;

export function chooseNextDrink(store: CafeStore, random: () => number): Drink {
  if (store.selectedDrinkId !== 'auto') return drinkById(store.selectedDrinkId);
  if (store.todayCups === 0)
    return pick(
      DRINKS.filter((d) => d.art && d.rarity !== 'secret'),
      random,
    );
  const unseen = DRINKS.filter((d) => !store.drinkCounts[d.id]);
  if (unseen.length === 0) return pick(DRINKS, random);
  const plain = unseen.filter((d) => d.rarity !== 'secret');
  return random() < 0.85 && plain.length > 0 ? pick(plain, random) : pick(unseen, random);
}
