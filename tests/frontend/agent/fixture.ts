// A bubble controller on a fake cat and a fake sound, with the English texts and a scripted
// random source.

import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { vi, type Mock } from 'vitest';
import {
  AgentBubbleController,
  type AgentBubbleOptions,
  type AgentCatTarget,
} from '../../../frontend/src/agent';
import { fillPlaceholders, flattenLocaleDocument } from '../../../frontend/src/i18n/core';

const english = flattenLocaleDocument(
  JSON.parse(
    readFileSync(
      resolve(import.meta.dirname, '../../../frontend/src/i18n/locales/en-US.json'),
      'utf8',
    ),
  ),
);

export function translateEnglish(key: string, values?: Record<string, string | number>): string {
  const text = english.get(key) ?? key;
  return values ? fillPlaceholders(text, values) : text;
}

const CAT_CALLS = [
  'triggerHappyDemo',
  'triggerCuriousDemo',
  'triggerCrossDemo',
  'triggerBoopDemo',
  'triggerChinScratchDemo',
  'triggerDizzyDemo',
  'triggerSleepDemo',
  'triggerWakeDemo',
  'triggerTailPatDemo',
  'onKeyDown',
  'onKeyUp',
  'setThinkingMode',
  'applyRemotePet',
  'applyRemoteTap',
  'setDragging',
  'updateDragVelocity',
  'callCatByName',
] as const;
export type CatCall = (typeof CAT_CALLS)[number];
export type FakeCat = Record<CatCall, Mock>;

/** A cat with every operation, or without the ones named. */
export function fakeCat(without: CatCall[] = []): FakeCat {
  const cat = Object.fromEntries(CAT_CALLS.map((n) => [n, vi.fn()])) as FakeCat;
  for (const n of without) delete (cat as Partial<FakeCat>)[n];
  return cat;
}

/** The calls the cat received, other than key presses, in order. */
export function reactions(cat: FakeCat): [string, ...unknown[]][] {
  const all: [string, number, unknown[]][] = [];
  for (const [name, fn] of Object.entries(cat) as [string, Mock][]) {
    if (name === 'onKeyDown' || name === 'onKeyUp') continue;
    fn.mock.calls.forEach((args, i) => all.push([name, fn.mock.invocationCallOrder[i]!, args]));
  }
  return all.sort((a, b) => a[1] - b[1]).map(([name, , args]) => [name, ...args]);
}

export interface Rig {
  ctl: AgentBubbleController;
  stack: HTMLElement;
  cat: FakeCat;
  flags: { blocked: boolean; sound: boolean; is3D: boolean; target: boolean };
  notices: string[];
  layoutChanges: { count: number };
  /** The lines on screen, bottom first (leaving ones left out). */
  lines(): string[];
  metas(): string[];
  /** Keys pressed as virtual keys. */
  typed(): number[];
}

export function rig(options: Partial<AgentBubbleOptions> & { cat?: FakeCat } = {}): Rig {
  document.body.innerHTML =
    '<div id="agent-bubble" class="agent-bubble-stack hidden" role="status"></div>';
  const stack = document.getElementById('agent-bubble')!;
  const cat = options.cat ?? fakeCat();
  const flags = { blocked: false, sound: true, is3D: false, target: true };
  const notices: string[] = [];
  const layoutChanges = { count: 0 };
  const ctl = new AgentBubbleController({
    bubbleEl: stack,
    getTarget: () => (flags.target ? (cat as AgentCatTarget) : null),
    is3DTarget: () => flags.is3D,
    allowSound: () => flags.sound,
    isTypingBlocked: () => flags.blocked,
    onLayoutChange: () => void layoutChanges.count++,
    translate: translateEnglish,
    playNotice: (kind) => void notices.push(kind),
    random: seeded(7),
    now: () => Date.now(),
    ...options,
  });
  const shown = () => [...stack.querySelectorAll<HTMLElement>('.agent-bubble:not(.leaving)')];
  return {
    ctl,
    stack,
    cat,
    flags,
    notices,
    layoutChanges,
    lines: () => shown().map((el) => el.querySelector('.agent-bubble-text')!.textContent ?? ''),
    metas: () => shown().map((el) => el.querySelector('.agent-bubble-meta')!.textContent ?? ''),
    typed: () => cat.onKeyDown.mock.calls.filter((c) => c[3] === true).map((c) => c[0] as number),
  };
}

/** A small repeatable pseudo-random source (mulberry32). */
export function seeded(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** A random source that replays the given values, then repeats the last. */
export function scripted(values: number[]): () => number {
  let i = 0;
  return () => values[Math.min(i++, values.length - 1)]!;
}
