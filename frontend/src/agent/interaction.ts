// The cat's side of agent events and of pet interactions from other pages: which reaction to
// play and for how long. The 3D engine counts in seconds, the 2D engine in milliseconds.

/** The parts of a cat engine the bubbles drive; every one may be missing. */
export interface AgentCatTarget {
  triggerHappyDemo?(duration?: number): void;
  triggerCuriousDemo?(duration?: number): void;
  triggerCrossDemo?(duration?: number): void;
  triggerBoopDemo?(duration?: number): void;
  triggerChinScratchDemo?(duration?: number): void;
  triggerDizzyDemo?(duration?: number): void;
  triggerSleepDemo?(duration?: number): void;
  triggerWakeDemo?(duration?: number): void;
  triggerTailPatDemo?(duration?: number): void;
  onKeyDown?(vk: number, repeat?: boolean, fromPointer?: boolean, synthetic?: boolean): void;
  onKeyUp?(vk: number): void;
  setThinkingMode?(on: boolean): void;
  applyRemotePet?(zone: string, petX: number): void;
  applyRemoteTap?(zone: string): void;
  setDragging?(on: boolean, vx?: number): void;
  updateDragVelocity?(vx: number, vy: number): void;
  callCatByName?(): void;
}

type Demo = Exclude<
  {
    [K in keyof AgentCatTarget]-?: K extends `trigger${string}Demo` ? K : never;
  }[keyof AgentCatTarget],
  undefined
>;

export const duration = (ms: number, is3D: boolean): number => (is3D ? ms / 1000 : ms);

/** Plays the first of the demos the engine has; false when it has none of them. */
export function playDemo(
  target: AgentCatTarget,
  is3D: boolean,
  ...choices: (readonly [Demo, number?])[]
): boolean {
  for (const [name, ms] of choices) {
    const fn = target[name];
    if (typeof fn !== 'function') continue;
    if (ms === undefined) fn.call(target);
    else fn.call(target, duration(ms, is3D));
    return true;
  }
  return false;
}

const TAP_ZONES = new Set(['nose', 'tail', 'head', 'chin', 'body']);

const num = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) ? v : null);

function applyEmotion(target: AgentCatTarget, is3D: boolean, p: Record<string, unknown>): void {
  const ms = num(p.durationMs) ?? 2800;
  const emotion = typeof p.emotion === 'string' ? p.emotion.toLowerCase() : '';
  switch (emotion) {
    case 'happy':
    case 'pet':
      playDemo(target, is3D, ['triggerHappyDemo', ms]);
      break;
    case 'angry':
    case 'cross':
      playDemo(target, is3D, ['triggerCrossDemo']);
      break;
    case 'boop':
    case 'sneeze':
      playDemo(target, is3D, ['triggerBoopDemo']);
      break;
    case 'chin':
    case 'heart':
    case 'hearts':
      playDemo(target, is3D, ['triggerChinScratchDemo', ms]);
      break;
    case 'dizzy':
      playDemo(target, is3D, ['triggerDizzyDemo', 3800]);
      break;
    case 'sleep':
    case 'nap':
      playDemo(target, is3D, ['triggerSleepDemo']);
      break;
    case 'curious':
      playDemo(target, is3D, ['triggerCuriousDemo', 3400]);
      break;
    case 'wake':
    case 'reset':
      playDemo(target, is3D, ['triggerWakeDemo']);
      break;
  }
}

/** A "nilo-pet-interaction" payload, played on the cat that is shown. */
export function applyPetInteraction(
  target: AgentCatTarget | null,
  is3D: boolean,
  payload: unknown,
): void {
  if (!target || !payload || typeof payload !== 'object') return;
  const p = payload as Record<string, unknown>;
  switch (p.kind) {
    case 'emotion':
      applyEmotion(target, is3D, p);
      break;
    case 'pet':
      target.applyRemotePet?.(p.zone === 'chin' ? 'chin' : 'head', num(p.petX) ?? 0);
      break;
    case 'tap':
      if (typeof p.zone === 'string' && TAP_ZONES.has(p.zone)) target.applyRemoteTap?.(p.zone);
      break;
    case 'drag': {
      const vx = num(p.vx);
      const vy = num(p.vy);
      if (typeof p.vx === 'number' || typeof p.vy === 'number') {
        target.setDragging?.(true, vx ?? 0);
        target.updateDragVelocity?.(vx ?? 0, vy ?? 0);
      } else target.setDragging?.(p.active === true);
      break;
    }
    case 'callName':
      target.callCatByName?.();
      break;
  }
}
