// Treat feeding and the fishing relay on the pet page, with a fake page and engine.

import { beforeEach, describe, expect, it } from 'vitest';
import { PetActivities } from '../../../frontend/src/pet/activities';
import type { PetController } from '../../../frontend/src/pet/controller';
import { normalizeFishingSnapshot } from '../../../frontend/src/activities/fishingState';

interface Status {
  active: boolean;
  flavor: string;
  fedCount: number;
  autoDemo?: boolean;
  amount?: number;
  phase?: string;
}

function fakeEngine() {
  const engine = {
    started: [] as string[],
    status: { active: false, flavor: 'chicken', fedCount: 0 } as Status,
    onTreatUpdate: null as ((s: Status) => void) | null,
    startTreatMode(f: string) {
      this.started.push(f);
      this.status = { ...this.status, active: true, flavor: f };
    },
    stopTreatMode() {
      this.status = { ...this.status, active: false };
    },
    getTreatStatus() {
      return this.status;
    },
    report(s: Partial<Status>) {
      this.status = { ...this.status, ...s };
      this.onTreatUpdate?.(this.status);
    },
  };
  return engine;
}

function setup(fishing: unknown = {}) {
  const calls: { command: string; args: Record<string, unknown> }[] = [];
  const engine = fakeEngine();
  const page = {
    settings: { treatFlavor: 'tuna', catBreed: 'black' },
    privacy: false,
    loaded: true,
    peekEdge: 'none',
    bridge: {
      invoke(command: string, args: Record<string, unknown> = {}) {
        calls.push({ command, args });
        return Promise.resolve(null);
      },
    },
    parts: {
      menu: { isOpen: () => false, close: () => {} },
      activities: { closeTailPicker: () => {} },
      bubbles: { syncExternalActivityState: () => {} },
    },
    activeEngine: () => engine,
    bothEngines: () => [engine],
  } as unknown as PetController;
  const acts = new PetActivities({
    page: () => page,
    document,
    window,
    storage: null,
    translate: (k) => k,
    playFishing: () => {},
  });
  acts.fishing = normalizeFishingSnapshot(fishing);
  const sent = (command: string) => calls.filter((c) => c.command === command);
  return { acts, engine, page, calls, sent };
}

describe('treat feeding', () => {
  beforeEach(() => {
    document.body.innerHTML =
      '<canvas id="pet-canvas"></canvas><div id="treat-hud-pill" class="hidden"><span id="treat-hud-text"></span></div>';
  });

  it('a tuna setting feeds chicken', () => {
    const { acts, engine, sent } = setup();
    acts.startTreat(undefined);
    expect(engine.started).toEqual(['chicken']);
    expect(sent('set_treat_active').at(-1)?.args).toEqual({ active: true });
    expect(document.getElementById('pet-canvas')?.classList.contains('treat-mode')).toBe(true);
    expect(document.getElementById('treat-hud-pill')?.classList.contains('hidden')).toBe(false);
  });

  it('without that treat in the bag nothing starts', () => {
    const { acts, engine, sent } = setup({ treatBag: { chicken: 0 } });
    acts.startTreat('chicken');
    expect(engine.started).toEqual([]);
    expect(sent('set_treat_active').map((c) => c.args)).toEqual([{ active: false }]);
  });

  it('one fed treat is recorded once, uses the bag and brings lucky casts', () => {
    const { acts, engine, sent } = setup();
    acts.startTreat('salmon');
    engine.report({ fedCount: 1, flavor: 'salmon' });
    engine.report({ fedCount: 1, flavor: 'salmon', phase: 'afterglow' });
    expect(sent('record_treat_fed').map((c) => c.args)).toEqual([{ flavor: 'salmon' }]);
    expect(acts.fishing.treatBag.salmon).toBe(1);
    expect(acts.fishing.luckyCastsLeft).toBe(3);
    expect(sent('sync_fishing_state').length).toBeGreaterThan(0);
  });

  it('the demonstration feeds nothing', () => {
    const { acts, engine, sent } = setup();
    acts.startTreat('chicken');
    engine.report({ fedCount: 1, autoDemo: true });
    expect(sent('record_treat_fed')).toEqual([]);
  });

  it('the engine ending the treat ends treat mode', () => {
    const { acts, engine, sent } = setup();
    acts.startTreat('chicken');
    engine.report({ active: false });
    expect(acts.treatMode()).toBe(false);
    expect(sent('set_treat_active').at(-1)?.args).toEqual({ active: false });
  });
});

describe('menu fishing commands on the page', () => {
  it.each([
    [{ action: 'set-rule-mode', mode: 'anti-slack' }, 'ruleMode', 'focus'],
    [{ action: 'set-typing-count', enabled: false }, 'ruleMode', 'casual'],
    [{ action: 'set-play-mode', mode: 'sideways' }, 'playMode', 'companion'],
    [{ action: 'set-play-mode', mode: 'manual' }, 'playMode', 'manual'],
    [{ action: 'toggle-crown', wear: true }, 'wearCrown', false],
  ])('%o sets %s to %s', (cmd, key, value) => {
    const { acts } = setup({ ruleMode: 'focus' });
    acts.fishingCommand(cmd);
    expect((acts.fishing as unknown as Record<string, unknown>)[key]).toBe(value);
  });

  it('counts typing towards casts only in focus mode and syncs an earned cast at once', () => {
    const { acts, sent } = setup({ ruleMode: 'focus', typingProgress: 498 });
    acts.countFishingKey(65);
    expect(sent('sync_fishing_state')).toEqual([]);
    acts.countFishingKey(65);
    expect(acts.fishing.fishingCasts).toBe(6);
    expect(sent('sync_fishing_state').length).toBe(1);
  });
});

describe('start-up', () => {
  it('takes the native records, merged with what the page stored', () => {
    const { acts } = setup();
    const start = acts.adoptStartState(
      { caughtCount: 3, ruleMode: 'focus' },
      { totalSeconds: 700, sessionsCount: 2 },
    );
    expect(start.fishing).toMatchObject({ caughtCount: 3, ruleMode: 'focus', active: false });
    expect(start.knitting).toMatchObject({ totalSeconds: 700, sessionsCount: 2, enabled: true });
    expect(acts.adoptStartState(null, null).knitting).toMatchObject({ totalSeconds: 0 });
  });
});
