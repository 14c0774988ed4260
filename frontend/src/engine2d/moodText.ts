// The line naming the cat's mood on the page: what holds the cat most, in order.

import type { Vignette } from '../shared/vignettes';

/** What of the moods the line reads. */
export interface MoodTextView {
  readonly dizzy: number;
  readonly scruff: number;
  readonly peek: number;
  readonly visualEdge: 'left' | 'right';
  readonly boop: number;
  readonly boopEnd: number;
  readonly isCross: boolean;
  readonly glance: number;
  readonly chin: number;
  readonly asleep: boolean;
  readonly sleepAmount: number;
  readonly vignette: Vignette | null;
  readonly curious: number;
  readonly curiousUntil: number;
  readonly petEnergy: number;
  isLifted(): boolean;
}

export interface MoodTextWorld {
  privacy: boolean;
  peekPreview: string;
  now: number;
}

const MOOD_TEXT = {
  privacy: '隐私输入中 🙈',
  previewLeft: '松手贴左边偷看 👀',
  previewRight: '松手贴右边偷看 👀',
  dizzy: '被晃晕啦 😵💫',
  scruff: '被拎起后颈皮 🫳',
  peekLeft: '左侧贴边偷看 👀',
  peekRight: '右侧贴边偷看 👀',
  boop: '戳鼻头斗鸡眼 🤧',
  cross: '生气飞机耳 💢',
  tail: '被戳尾巴警惕 ⚡',
  chin: '挠下巴超享受 💛',
  sleep: '打瞌睡 Zzz',
  doze: '点头钓鱼犯困 😵💫',
  yawn: '打哈欠 🥱',
  stretch: '伸大懒腰 🐱',
  groom: '舔爪洗脸 🐾',
  knead: '键盘踩奶 🍞',
  curious: '好奇大圆瞳 ✨',
  petted: '被摸头呼噜中 💛',
  calm: '平静待机 🐾',
} as const;

export function moodText(mood: MoodTextView, w: MoodTextWorld): string {
  const now = w.now;
  if (w.privacy) return MOOD_TEXT.privacy;
  if (w.peekPreview === 'left') return MOOD_TEXT.previewLeft;
  if (w.peekPreview === 'right') return MOOD_TEXT.previewRight;
  if (mood.dizzy > 0.15) return MOOD_TEXT.dizzy;
  if (mood.isLifted() && mood.scruff > 0.14) return MOOD_TEXT.scruff;
  if (mood.peek > 0.45)
    return mood.visualEdge === 'left' ? MOOD_TEXT.peekLeft : MOOD_TEXT.peekRight;
  if (mood.boop > 0.15 || now < mood.boopEnd) return MOOD_TEXT.boop;
  if (mood.isCross) return MOOD_TEXT.cross;
  if (mood.glance > 0.25) return MOOD_TEXT.tail;
  if (mood.chin > 0.25) return MOOD_TEXT.chin;
  if (mood.asleep || mood.sleepAmount > 0.5) return MOOD_TEXT.sleep;
  const v = mood.vignette?.kind;
  if (v === 'doze' || v === 'yawn' || v === 'stretch' || v === 'groom' || v === 'knead')
    return MOOD_TEXT[v];
  if (mood.curious > 0.25 || now < mood.curiousUntil) return MOOD_TEXT.curious;
  if (mood.petEnergy > 0.3) return MOOD_TEXT.petted;
  return MOOD_TEXT.calm;
}
