// Speech bubbles for coding agents above the cat: one bubble per agent session, sessions that
// say the same thing shown as one bubble with ×N, and the cat's reaction to what the agent does
// (typing along, thinking, curious, happy, cross). Used by the pet page and the overlay page.
//
// Every text here comes from whatever local process posted the event, so it only ever reaches
// the page through textContent.

import { type AgentCatTarget, playDemo } from './interaction';
import {
  type AgentUsage,
  formatAgentMeta,
  localizeAgentText,
  sessionKeyOf,
  sessionLabelOf,
  type Translate,
} from './texts';
import {
  type Burst,
  delayWithinBurstMs,
  type Hand,
  newBurst,
  pauseAfterBurstMs,
  pickNextCodingVk,
  type Random,
  randomBelow,
} from './typing';

export const MAX_BUBBLES = 4;
export const MAX_SESSIONS = 12;
const MAX_GUARDS = 64;

const LATE_TOOL_AFTER_DONE_MS = 1500;
const REAL_INPUT_HOLD_MS = 2400;
const RECHECK_AFTER_MS = 20;
const TYPING_RETRY_MS = 260;
const NOTICE_GAP_MS = 1200;
const LEAVE_MS = 180;
const TAIL_PAT_KEY_MS = 140;
const THINK_DEMO_MS = 3500;
const DEFAULT_TTL_MS = 6500;

export type Tone = 'working' | 'thinking' | 'waiting' | 'done' | 'error' | 'info';
export type BubbleStatus = 'working' | 'thinking' | 'waiting' | 'done' | 'error' | 'idle';
export type NoticeKind = 'waiting' | 'done' | 'error';

const TONE_EMOJI: Readonly<Record<Tone, string>> = {
  working: '💻',
  thinking: '🧠',
  waiting: '⏳',
  done: '✅',
  error: '❌',
  info: '🐾',
};

/** An `AgentCompanionEvent` as it arrives: any field may be missing or of the wrong type. */
export interface AgentEventLike extends AgentUsage {
  kind?: unknown;
  status?: unknown;
  action?: unknown;
  source?: unknown;
  session?: unknown;
  text?: unknown;
  tool?: unknown;
  autoType?: unknown;
  sound?: unknown;
  ttlMs?: unknown;
  ts?: unknown;
}

export interface AgentBubbleOptions {
  /** The container; without it no bubble is ever shown. */
  bubbleEl: HTMLElement | null;
  getTarget(): AgentCatTarget | null;
  /** The 3D engine takes durations in seconds, the 2D engine in milliseconds. */
  is3DTarget(): boolean;
  allowSound(): boolean;
  /** An activity owns the paws: no typing along and no reactions. */
  isTypingBlocked(): boolean;
  /** The bubbles' size or number may have changed. */
  onLayoutChange(): void;
  translate: Translate;
  playNotice(kind: NoticeKind): void;
  random?: Random;
  /** The page clock in milliseconds. */
  now?: () => number;
}

interface Bubble {
  key: string;
  label: string;
  text: string;
  meta: string;
  tone: Tone;
  status: BubbleStatus;
  autoType: boolean;
  ttlTimer: ReturnType<typeof setTimeout> | undefined;
}

interface SessionGuard {
  lastTs: number;
  doneAt: number;
}

interface Group {
  first: Bubble;
  count: number;
}

interface HeldKey {
  target: AgentCatTarget;
  timer: ReturnType<typeof setTimeout>;
}

const str = (v: unknown): string => (typeof v === 'string' ? v : '');
const finite = (v: unknown): number | null =>
  typeof v === 'number' && Number.isFinite(v) ? v : null;
const clamp = (v: number, lo: number, hi: number): number => Math.min(hi, Math.max(lo, v));

export class AgentBubbleController {
  private readonly bubbles = new Map<string, Bubble>();
  private readonly sessionGuards = new Map<string, SessionGuard>();
  /** The element of each shown group, by the key of the group's first session. */
  private readonly groupEls = new Map<string, HTMLElement>();
  private readonly leaveTimers = new Set<ReturnType<typeof setTimeout>>();
  private activeStatus: string = 'idle';
  private privacyPaused = false;

  private autoTyping = false;
  private burst: Burst = { remaining: 0, minDelayMs: 75, spanDelayMs: 90 };
  private lastHand: Hand = 'left';
  private lastVirtualVk = 0;
  private readonly heldKeys = new Map<number, HeldKey>();
  private typingTimer: ReturnType<typeof setTimeout> | undefined;
  private tailPatTimer: ReturnType<typeof setTimeout> | undefined;

  private thinkingActive = false;
  private thinkingDemoUntil = 0;
  private thinkingDemoTimer: ReturnType<typeof setTimeout> | undefined;
  private lastThinkingTarget: AgentCatTarget | null = null;
  private realUserInputUntil = 0;
  private realInputTimer: ReturnType<typeof setTimeout> | undefined;
  private lastSoundAt = Number.NEGATIVE_INFINITY;

  private readonly random: Random;
  private readonly now: () => number;

  constructor(private readonly opts: AgentBubbleOptions) {
    this.random = opts.random ?? Math.random;
    this.now = opts.now ?? (() => performance.now());
  }

  // ---- events ----

  handleEvent(event: unknown): void {
    if (!event || typeof event !== 'object' || Array.isArray(event)) return;
    const e = event as AgentEventLike;
    const key = sessionKeyOf(e);
    const label = sessionLabelOf(e, key);
    const guard = this.guardFor(key);
    const now = this.now();

    const ts = finite(e.ts) ?? 0;
    if (ts > 0 && guard.lastTs > 0 && ts < guard.lastTs) return;
    const kind = str(e.kind);
    let status = 'idle';
    if (kind === 'status') {
      status = str(e.status).toLowerCase() || 'idle';
      const lateToolReport =
        status === 'working' &&
        str(e.tool) !== '' &&
        guard.doneAt > 0 &&
        now - guard.doneAt < LATE_TOOL_AFTER_DONE_MS;
      if (lateToolReport) return;
    }
    if (ts !== 0) guard.lastTs = ts;

    const target = this.privacyPaused || this.opts.isTypingBlocked() ? null : this.opts.getTarget();
    const is3D = this.opts.is3DTarget();
    const ttl = finite(e.ttlMs);
    const lifeMs = clamp(ttl ?? DEFAULT_TTL_MS, 1200, 300_000);
    const meta = formatAgentMeta(e, this.opts.translate);
    const text = str(e.text).trim() !== '' ? str(e.text) : '';
    const soundOn = (flag: boolean) => !this.privacyPaused && flag && this.opts.allowSound();

    const action = str(e.action);
    if (kind === 'action' && action) {
      this.activeStatus = 'idle';
      this.dispatchAction(action, target, is3D);
      if (text) this.showBubble(key, label, text, meta, 'info', 'idle', false, lifeMs);
      if (soundOn(e.sound === true))
        this.playNoticeThrottled(action.toLowerCase() === 'angry' ? 'error' : 'done');
    } else if (kind === 'bubble') {
      const current = this.bubbles.get(key);
      if (text)
        this.showBubble(
          key,
          label,
          text,
          meta,
          'info',
          current?.status ?? 'idle',
          current?.autoType ?? false,
          lifeMs,
        );
      else this.hideBubble(key);
    } else {
      this.activeStatus = status;
      this.cancelThinkingDemo();
      const row = this.statusRow(status, e, target, is3D, guard, now);
      if (text || row.textKey)
        this.showBubble(
          key,
          label,
          text || this.opts.translate(row.textKey!),
          meta,
          row.tone,
          row.status,
          row.autoType,
          ttl ?? row.lifeMs,
        );
      else this.hideBubble(key);
      if (row.notice && soundOn(e.sound !== false)) this.playNoticeThrottled(row.notice);
    }
    this.syncTyping();
    this.syncThinking();
  }

  /** The cat's reaction to a status and how its bubble looks. */
  private statusRow(
    status: string,
    e: AgentEventLike,
    target: AgentCatTarget | null,
    is3D: boolean,
    guard: SessionGuard,
    now: number,
  ): {
    textKey: string | null;
    tone: Tone;
    status: BubbleStatus;
    autoType: boolean;
    lifeMs: number;
    notice: NoticeKind | null;
  } {
    const running = { lifeMs: 180_000, notice: null };
    switch (status) {
      case 'working':
        guard.doneAt = 0;
        return {
          ...running,
          textKey: 'agent.status.writing_code',
          tone: 'working',
          status: 'working',
          autoType: e.autoType !== false,
        };
      case 'thinking':
        guard.doneAt = 0;
        if (target && typeof target.setThinkingMode !== 'function')
          playDemo(target, is3D, ['triggerWakeDemo']);
        return {
          ...running,
          textKey: 'agent.status.thinking',
          tone: 'thinking',
          status: 'thinking',
          autoType: e.autoType === true,
        };
      case 'waiting':
        guard.doneAt = 0;
        if (target) playDemo(target, is3D, ['triggerCuriousDemo', 4200]);
        return {
          textKey: 'agent.status.awaiting_confirm',
          tone: 'waiting',
          status: 'waiting',
          autoType: false,
          lifeMs: 180_000,
          notice: 'waiting',
        };
      case 'done':
        guard.doneAt = now;
        if (target)
          playDemo(target, is3D, ['triggerHappyDemo', 2800], ['triggerCuriousDemo', 2200]);
        return {
          textKey: 'agent.status.done',
          tone: 'done',
          status: 'done',
          autoType: false,
          lifeMs: 6500,
          notice: 'done',
        };
      case 'error':
        if (target) playDemo(target, is3D, ['triggerCrossDemo']);
        return {
          textKey: 'agent.status.error',
          tone: 'error',
          status: 'error',
          autoType: false,
          lifeMs: 8500,
          notice: 'error',
        };
      default:
        guard.doneAt = now;
        return {
          textKey: null,
          tone: 'info',
          status: 'idle',
          autoType: false,
          lifeMs: 3200,
          notice: null,
        };
    }
  }

  private guardFor(key: string): SessionGuard {
    let guard = this.sessionGuards.get(key);
    if (guard) return guard;
    guard = { lastTs: 0, doneAt: 0 };
    this.sessionGuards.set(key, guard);
    if (this.sessionGuards.size > MAX_GUARDS) {
      for (const old of this.sessionGuards.keys()) {
        if (old === key || this.bubbles.has(old)) continue;
        this.sessionGuards.delete(old);
        break;
      }
    }
    return guard;
  }

  /** Real keys, clicks and moves of the user: the paws are theirs for a moment. */
  notifyRealUserInput(): void {
    const now = this.now();
    if (!this.autoTyping && !this.thinkingActive && !this.thinkingSought(now)) return;
    this.realUserInputUntil = now + REAL_INPUT_HOLD_MS;
    this.releaseVirtualKeys();
    this.syncThinking();
    clearTimeout(this.realInputTimer);
    this.realInputTimer = setTimeout(
      () => this.syncThinking(),
      REAL_INPUT_HOLD_MS + RECHECK_AFTER_MS,
    );
  }

  setPrivacyMode(on: boolean): void {
    const flag = on === true;
    if (flag === this.privacyPaused) return;
    this.privacyPaused = flag;
    if (flag) {
      this.stopAutoTyping();
      this.opts.bubbleEl?.classList.add('hidden');
    } else {
      if (this.bubbles.size > 0) this.opts.bubbleEl?.classList.remove('hidden');
      this.syncTyping();
    }
    this.syncThinking();
    this.opts.onLayoutChange();
  }

  /** An activity started or ended: it may own the paws now, or give them back. */
  syncExternalActivityState(): void {
    this.syncTyping();
    this.syncThinking();
  }

  getStatus(): string {
    const all = [...this.bubbles.values()];
    for (const s of ['working', 'waiting', 'thinking'] as const)
      if (all.some((b) => b.status === s)) return s;
    return this.activeStatus;
  }

  getActiveSessionCount(): number {
    return this.bubbles.size;
  }

  dispose(): void {
    this.stopAutoTyping();
    clearTimeout(this.tailPatTimer);
    clearTimeout(this.realInputTimer);
    clearTimeout(this.thinkingDemoTimer);
    this.thinkingDemoUntil = 0;
    for (const t of this.leaveTimers) clearTimeout(t);
    this.leaveTimers.clear();
    for (const b of this.bubbles.values()) clearTimeout(b.ttlTimer);
    this.bubbles.clear();
    this.sessionGuards.clear();
    if (this.thinkingActive) this.lastThinkingTarget?.setThinkingMode?.(false);
    this.thinkingActive = false;
    this.lastThinkingTarget = null;
    for (const el of this.groupEls.values()) el.remove();
    this.groupEls.clear();
    this.opts.bubbleEl?.querySelectorAll('.agent-bubble').forEach((el) => el.remove());
    this.opts.bubbleEl?.classList.add('hidden');
  }

  // ---- bubbles ----

  private showBubble(
    key: string,
    label: string,
    text: string,
    meta: string,
    tone: Tone,
    status: BubbleStatus,
    autoType: boolean,
    lifeMs: number,
  ): void {
    if (!this.opts.bubbleEl) return;
    const localized = localizeAgentText(text, this.opts.translate);
    let bubble = this.bubbles.get(key);
    if (bubble) Object.assign(bubble, { label, text: localized, meta, tone, status, autoType });
    else {
      bubble = { key, label, text: localized, meta, tone, status, autoType, ttlTimer: undefined };
      this.bubbles.set(key, bubble);
      while (this.bubbles.size > MAX_SESSIONS) {
        const oldest = [...this.bubbles.keys()].find((k) => k !== key);
        if (oldest === undefined) break;
        this.removeBubble(oldest, false);
      }
    }
    this.armTtl(bubble, lifeMs);
    this.renderGroupedBubbles(false);
  }

  private armTtl(bubble: Bubble, lifeMs: number): void {
    clearTimeout(bubble.ttlTimer);
    bubble.ttlTimer = setTimeout(
      () => {
        if (this.bubbles.get(bubble.key) === bubble) this.removeBubble(bubble.key, true);
      },
      clamp(lifeMs, 600, 300_000),
    );
  }

  private removeBubble(key: string, animate: boolean): void {
    const bubble = this.bubbles.get(key);
    if (bubble) {
      clearTimeout(bubble.ttlTimer);
      this.bubbles.delete(key);
    }
    if (this.bubbles.size === 0) this.activeStatus = 'idle';
    this.syncTyping();
    this.syncThinking();
    this.renderGroupedBubbles(animate);
  }

  private hideBubble(key: string): void {
    if (this.bubbles.has(key)) this.removeBubble(key, true);
  }

  private groups(): Group[] {
    const byLook = new Map<string, Group>();
    for (const b of this.bubbles.values()) {
      const look = JSON.stringify([b.tone, b.label, b.text, b.meta]);
      const group = byLook.get(look);
      if (group) group.count++;
      else byLook.set(look, { first: b, count: 1 });
    }
    return [...byLook.values()].slice(-MAX_BUBBLES);
  }

  private renderGroupedBubbles(animate: boolean): void {
    const stack = this.opts.bubbleEl;
    if (!stack) return;
    let changed = false;
    const owned = new Set(this.groupEls.values());
    for (const el of stack.querySelectorAll<HTMLElement>('.agent-bubble')) {
      if (!owned.has(el) && !el.classList.contains('leaving')) {
        el.remove();
        changed = true;
      }
    }

    const shown = this.groups();
    const wanted = new Set(shown.map((g) => g.first.key));
    const spare: HTMLElement[] = [];
    for (const [groupKey, el] of [...this.groupEls]) {
      if (wanted.has(groupKey)) continue;
      this.groupEls.delete(groupKey);
      changed = true;
      if (animate) this.leave(el);
      else spare.push(el);
    }

    const ordered: HTMLElement[] = [];
    for (const group of shown) {
      let el = this.groupEls.get(group.first.key);
      if (!el) {
        el = spare.shift() ?? bubbleElement(stack.ownerDocument);
        this.groupEls.set(group.first.key, el);
        changed = true;
      }
      if (fillBubbleElement(el, group)) changed = true;
      ordered.push(el);
    }
    for (const el of spare) el.remove();

    // Moving a node restarts its entry animation, so the order is only rewritten when it changed.
    const current = [...stack.querySelectorAll<HTMLElement>('.agent-bubble:not(.leaving)')];
    if (current.length !== ordered.length || current.some((el, i) => el !== ordered[i])) {
      for (const el of ordered) stack.appendChild(el);
      changed = true;
    }

    if (this.updateStackVisibility()) changed = true;
    if (changed) this.opts.onLayoutChange();
  }

  private leave(el: HTMLElement): void {
    el.classList.add('leaving');
    const timer = setTimeout(() => {
      this.leaveTimers.delete(timer);
      el.remove();
      this.updateStackVisibility();
      this.opts.onLayoutChange();
    }, LEAVE_MS);
    this.leaveTimers.add(timer);
  }

  /**
   * Hidden with no bubbles or in privacy mode. A bubble still playing its way out keeps the
   * stack shown until it is gone, or the way out would never be seen. True when it changed.
   */
  private updateStackVisibility(): boolean {
    const stack = this.opts.bubbleEl;
    if (!stack) return false;
    const leaving = stack.querySelector('.agent-bubble.leaving') !== null;
    const hide = this.privacyPaused || (this.bubbles.size === 0 && !leaving);
    if (stack.classList.contains('hidden') === hide) return false;
    stack.classList.toggle('hidden', hide);
    return true;
  }

  // ---- the cat ----

  private dispatchAction(action: string, target: AgentCatTarget | null, is3D: boolean): void {
    const a = action.toLowerCase();
    if (a === 'think' || a === 'thinking') {
      if (target) this.startThinkingDemo(THINK_DEMO_MS);
      return;
    }
    this.cancelThinkingDemo();
    if (!target) return;
    switch (a) {
      case 'happy':
      case 'pet':
        playDemo(target, is3D, ['triggerHappyDemo', 2800], ['triggerCuriousDemo', 2400]);
        break;
      case 'angry':
        playDemo(target, is3D, ['triggerCrossDemo']);
        break;
      case 'boop':
        playDemo(target, is3D, ['triggerBoopDemo']);
        break;
      case 'chin':
        playDemo(target, is3D, ['triggerChinScratchDemo', 2800], ['triggerHappyDemo', 2800]);
        break;
      case 'dizzy':
        playDemo(target, is3D, ['triggerDizzyDemo', 3800]);
        break;
      case 'curious':
        playDemo(target, is3D, ['triggerCuriousDemo', 3500]);
        break;
      case 'sleep':
        playDemo(target, is3D, ['triggerSleepDemo']);
        break;
      case 'wake':
        playDemo(target, is3D, ['triggerWakeDemo'], ['triggerCuriousDemo', 1500]);
        break;
      case 'tail_pat':
        if (!playDemo(target, is3D, ['triggerTailPatDemo']) && target.onKeyDown) {
          target.onKeyDown(13, false);
          clearTimeout(this.tailPatTimer);
          this.tailPatTimer = setTimeout(() => target.onKeyUp?.(13), TAIL_PAT_KEY_MS);
        }
        break;
    }
  }

  private playNoticeThrottled(kind: NoticeKind): void {
    const now = this.now();
    if (now - this.lastSoundAt < NOTICE_GAP_MS) return;
    this.lastSoundAt = now;
    this.opts.playNotice(kind);
  }

  private syncTyping(): void {
    const wanted =
      !this.privacyPaused &&
      !this.opts.isTypingBlocked() &&
      [...this.bubbles.values()].some(
        (b) => b.autoType && (b.status === 'working' || b.status === 'thinking'),
      );
    if (wanted) this.startAutoTyping();
    else this.stopAutoTyping();
    this.syncThinking();
  }

  private startAutoTyping(): void {
    if (this.autoTyping) return;
    this.autoTyping = true;
    this.lastHand = this.random() < 0.5 ? 'left' : 'right';
    this.burst = newBurst(this.random);
    this.scheduleNextVirtualKey(40 + randomBelow(this.random, 80));
  }

  private stopAutoTyping(): void {
    this.autoTyping = false;
    clearTimeout(this.typingTimer);
    this.typingTimer = undefined;
    this.releaseVirtualKeys();
  }

  private scheduleNextVirtualKey(delayMs: number): void {
    clearTimeout(this.typingTimer);
    this.typingTimer = setTimeout(() => this.typeOneKey(), delayMs);
  }

  private typeOneKey(): void {
    if (!this.autoTyping) return;
    const paused =
      this.privacyPaused || this.opts.isTypingBlocked() || this.now() < this.realUserInputUntil;
    if (paused) {
      this.scheduleNextVirtualKey(TYPING_RETRY_MS);
      return;
    }
    const vk = this.pickNextCodingVk();
    const target = this.opts.getTarget();
    if (target?.onKeyDown) {
      target.onKeyDown(vk, false, false, true);
      this.holdVirtualKey(target, vk, 42 + randomBelow(this.random, 73));
    }
    this.lastVirtualVk = vk;
    this.burst.remaining--;
    if (this.burst.remaining <= 0) {
      this.burst = newBurst(this.random);
      this.scheduleNextVirtualKey(pauseAfterBurstMs(this.random));
    } else this.scheduleNextVirtualKey(delayWithinBurstMs(this.burst, this.random));
  }

  private pickNextCodingVk(): number {
    const state = { hand: this.lastHand, previousVk: this.lastVirtualVk, held: this.heldSet() };
    const vk = pickNextCodingVk(state, this.burst.remaining <= 1, this.random);
    this.lastHand = state.hand;
    return vk;
  }

  private heldSet(): Set<number> {
    return new Set(this.heldKeys.keys());
  }

  private holdVirtualKey(target: AgentCatTarget, vk: number, ms: number): void {
    const old = this.heldKeys.get(vk);
    if (old) clearTimeout(old.timer);
    const timer = setTimeout(() => {
      this.heldKeys.delete(vk);
      target.onKeyUp?.(vk);
    }, ms);
    this.heldKeys.set(vk, { target, timer });
  }

  private releaseVirtualKeys(): void {
    for (const [vk, held] of this.heldKeys) {
      clearTimeout(held.timer);
      held.target.onKeyUp?.(vk);
    }
    this.heldKeys.clear();
  }

  /** A thinking demonstration runs, or an agent is thinking. */
  private thinkingSought(now: number): boolean {
    return (
      now < this.thinkingDemoUntil ||
      [...this.bubbles.values()].some((b) => b.status === 'thinking')
    );
  }

  private syncThinking(): void {
    const target = this.opts.getTarget();
    if (this.lastThinkingTarget && this.lastThinkingTarget !== target) {
      if (this.thinkingActive) this.lastThinkingTarget.setThinkingMode?.(false);
      this.thinkingActive = false;
    }
    this.lastThinkingTarget = target;
    const now = this.now();
    const wanted =
      target !== null &&
      !this.privacyPaused &&
      !this.opts.isTypingBlocked() &&
      !this.autoTyping &&
      now >= this.realUserInputUntil &&
      this.thinkingSought(now);
    if (wanted === this.thinkingActive) return;
    this.thinkingActive = wanted;
    target?.setThinkingMode?.(wanted);
  }

  private startThinkingDemo(ms: number): void {
    this.thinkingDemoUntil = this.now() + ms;
    clearTimeout(this.thinkingDemoTimer);
    this.thinkingDemoTimer = setTimeout(() => {
      this.thinkingDemoTimer = undefined;
      this.syncThinking();
    }, ms + RECHECK_AFTER_MS);
    this.syncThinking();
  }

  private cancelThinkingDemo(): void {
    if (this.thinkingDemoTimer === undefined) return;
    clearTimeout(this.thinkingDemoTimer);
    this.thinkingDemoTimer = undefined;
    this.thinkingDemoUntil = 0;
    this.syncThinking();
  }
}

function bubbleElement(doc: Document): HTMLElement {
  const el = doc.createElement('div');
  el.className = 'agent-bubble';
  const text = doc.createElement('span');
  text.className = 'agent-bubble-text';
  const meta = doc.createElement('span');
  meta.className = 'agent-bubble-meta hidden';
  el.append(text, meta);
  return el;
}

/** The line a group shows: emoji, then the label and ×N when it names something, then the text. */
export function bubbleLine(tone: Tone, label: string, text: string, count: number): string {
  const times = count > 1 ? `×${count}` : '';
  const named = label !== '' && label !== 'AI' && label !== 'MCP';
  const body = named
    ? `${label}${times ? ` ${times}` : ''} · ${text}`
    : `${times ? `${times} ` : ''}${text}`;
  return `${TONE_EMOJI[tone]} ${body}`;
}

/** Writes a group into its element; true when anything changed. */
function fillBubbleElement(el: HTMLElement, group: Group): boolean {
  const b = group.first;
  const line = bubbleLine(b.tone, b.label, b.text, group.count);
  const hasMeta = b.meta !== '' ? '1' : '0';
  const textEl = el.querySelector<HTMLElement>('.agent-bubble-text')!;
  const metaEl = el.querySelector<HTMLElement>('.agent-bubble-meta')!;
  const same =
    el.dataset.tone === b.tone &&
    el.dataset.session === b.key &&
    el.dataset.hasMeta === hasMeta &&
    textEl.textContent === line &&
    metaEl.textContent === b.meta;
  if (same) return false;
  el.dataset.tone = b.tone;
  el.dataset.session = b.key;
  el.dataset.hasMeta = hasMeta;
  textEl.textContent = line;
  metaEl.textContent = b.meta;
  metaEl.classList.toggle('hidden', b.meta === '');
  return true;
}
