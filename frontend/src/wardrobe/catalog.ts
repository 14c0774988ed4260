// The built-in accessories: where each is worn, in which modes, its colours and how it is offered.

import type { AccessorySlot } from '../models/catModel';

export interface AccessoryMeta {
  id: string;
  slot: AccessorySlot;
  /** Absent when the accessory is offered in both modes. */
  dimensions?: readonly ('2d' | '3d')[];
  name: string;
  color: string;
  accent: string;
  recolorable: boolean;
  emoji: string;
  credit: string;
  description: string;
  tags: readonly string[];
  adoptions: number;
}

const m = (
  id: string,
  slot: AccessorySlot,
  dimensions: readonly ('2d' | '3d')[] | undefined,
  name: string,
  color: string,
  accent: string,
  recolorable: boolean,
  emoji: string,
  description: string,
  tags: readonly string[],
  adoptions: number,
): AccessoryMeta => ({
  id,
  slot,
  ...(dimensions ? { dimensions } : {}),
  name,
  color,
  accent,
  recolorable,
  emoji,
  credit: 'Purrlin',
  description,
  tags,
  adoptions,
});

export const ACCESSORY_CATALOG: readonly AccessoryMeta[] = [
  m(
    'witch-hat',
    'headTop',
    undefined,
    '星夜小巫师帽',
    '#2d214a',
    '#f5c842',
    true,
    '🧙',
    '尖顶帽配金色星星扣。',
    ['帽子', '魔法'],
    1280,
  ),
  m(
    'beret',
    'headTop',
    undefined,
    '法式奶油贝雷帽',
    '#c44552',
    '#f5d27a',
    true,
    '🎨',
    '软塌塌的画家贝雷帽。',
    ['帽子', '文艺'],
    960,
  ),
  m(
    'sprout',
    'headTop',
    undefined,
    '幸运小发芽',
    '#66cc52',
    '#b4f06c',
    true,
    '🌱',
    '会跟着脑袋摇晃的小嫩芽。',
    ['植物', '元气'],
    1530,
  ),
  m(
    'halo',
    'headTop',
    ['3d'],
    '浮空天使光环',
    '#ffe066',
    '#fff6c2',
    true,
    '😇',
    '漂浮在头顶的发光圆环。',
    ['发光', '天使'],
    870,
  ),
  m(
    'straw-hat',
    'headTop',
    undefined,
    '夏日海风草帽',
    '#e9c87b',
    '#d9483b',
    true,
    '👒',
    '宽檐草帽系着红丝带。',
    ['帽子', '夏天'],
    640,
  ),
  m(
    'fish-clip',
    'headTop',
    ['2d'],
    '招财小鱼发卡',
    '#48b8e8',
    '#ffe27a',
    true,
    '🐟',
    '别在耳边的小鱼发卡。',
    ['发饰'],
    720,
  ),
  m(
    'chef-hat',
    'headTop',
    undefined,
    '小主厨高帽',
    '#f8f9fc',
    '#e2e6f0',
    true,
    '👨‍🍳',
    '蓬松的主厨高帽。',
    ['帽子', '美食'],
    580,
  ),
  m(
    'bucket-hat',
    'headTop',
    undefined,
    '软萌奶酪渔夫帽',
    '#f0d89c',
    '#c45b47',
    true,
    '🧢',
    '奶酪色的渔夫帽。',
    ['帽子'],
    690,
  ),
  m(
    'pixel-shades',
    'face',
    undefined,
    '大佬像素黑超墨镜',
    '#111218',
    '#ffffff',
    false,
    '🕶️',
    '像素风黑超墨镜。',
    ['眼镜', '酷'],
    1710,
  ),
  m(
    'round-glasses',
    'face',
    undefined,
    '学霸金丝圆框眼镜',
    '#e6be5a',
    '#9fdcff',
    false,
    '👓',
    '金丝细框的圆眼镜。',
    ['眼镜', '学霸'],
    1120,
  ),
  m(
    'heart-blush',
    'face',
    ['2d'],
    '星光爱心腮红贴',
    '#ff7fa8',
    '#ffe27a',
    false,
    '💖',
    '脸颊上的爱心腮红和小星星。',
    ['贴纸'],
    830,
  ),
  m(
    'red-bowtie',
    'neck',
    undefined,
    '绅士丝绒蝴蝶领结',
    '#d93b48',
    '#f5c842',
    true,
    '🎀',
    '丝绒蝴蝶结配金色结扣。',
    ['领结', '绅士'],
    1400,
  ),
];

export function getAccessoryMeta(id: unknown): AccessoryMeta | null {
  return ACCESSORY_CATALOG.find((e) => e.id === id) ?? null;
}
