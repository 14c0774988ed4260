// The style card's crown and Santa-hat rows: shown once won, never both worn, the hat written to
// storage and the channel for the pet page, the crown asked of the pet page.
import { describe, expect, it } from 'vitest';
import {
  KNITTING_STORAGE_KEY,
  normalizeKnitting,
} from '../../../frontend/src/models/knittingState';
import {
  type FishingSnapshot,
  defaultFishingSnapshot,
} from '../../../frontend/src/activities/fishingState';
import { HeadwearRows } from '../../../frontend/src/menu/headwearRows';

class MemoryStorage {
  private m = new Map<string, string>();
  getItem = (k: string) => this.m.get(k) ?? null;
  setItem = (k: string, v: string) => void this.m.set(k, String(v));
}

function rows(fish: Partial<FishingSnapshot>, knit: object) {
  const doc = document.implementation.createHTMLDocument('menu');
  doc.body.innerHTML = `
    <button id="crown-row" data-action="toggle-wear-crown"><span id="sw-wear-crown"></span></button>
    <button id="santa-hat-row" data-action="toggle-wear-santa-hat"><span id="sw-wear-santa-hat"></span></button>`;
  const storage = new MemoryStorage() as unknown as Storage;
  storage.setItem(KNITTING_STORAGE_KEY, JSON.stringify(knit));
  const fishing = { ...defaultFishingSnapshot(), ...fish };
  const sent: Record<string, unknown>[] = [];
  const r = new HeadwearRows({
    document: doc,
    storage,
    fishing: () => fishing,
    send: (cmd) => sent.push(cmd),
    changed: () => r.render(),
  });
  r.start();
  r.render();
  const shown = (id: string) => !doc.getElementById(id)!.classList.contains('hidden');
  const on = (id: string) => doc.getElementById(id)!.classList.contains('is-on');
  const click = (id: string) => doc.getElementById(id)!.click();
  const stored = () => normalizeKnitting(JSON.parse(storage.getItem(KNITTING_STORAGE_KEY)!));
  return { r, shown, on, click, sent, stored, fishing };
}

describe('crown and Santa-hat rows', () => {
  it.each([
    [false, false, false, false],
    [true, false, true, false],
    [false, true, false, true],
    [true, true, true, true],
  ])('crown won %s, hat won %s: rows %s / %s', (crown, hat, crownRow, hatRow) => {
    const t = rows({ crownUnlocked: crown }, { santaHatUnlocked: hat });
    expect(t.shown('crown-row')).toBe(crownRow);
    expect(t.shown('santa-hat-row')).toBe(hatRow);
    expect(t.r.anyUnlocked()).toBe(crown || hat);
  });

  it('putting the hat on takes the crown off through the pet page and stores the hat', () => {
    const t = rows({ crownUnlocked: true, wearCrown: true }, { totalSeconds: 6000 });
    expect(t.on('sw-wear-crown')).toBe(true);
    t.click('santa-hat-row');
    expect(t.stored().wearSantaHat).toBe(true);
    expect(t.sent).toEqual([{ action: 'toggle-crown', wear: false }]);
    expect(t.on('sw-wear-santa-hat')).toBe(true);
    expect(t.on('sw-wear-crown')).toBe(false);
  });

  it('putting the crown on takes the hat off in storage', () => {
    const t = rows({ crownUnlocked: true }, { totalSeconds: 6000, wearSantaHat: true });
    t.click('crown-row');
    expect(t.sent).toEqual([{ action: 'toggle-crown', wear: true }]);
    expect(t.stored().wearSantaHat).toBe(false);
    expect(t.on('sw-wear-crown')).toBe(true);
    expect(t.on('sw-wear-santa-hat')).toBe(false);
  });

  it('a row not won does nothing', () => {
    const t = rows({}, {});
    t.click('santa-hat-row');
    t.click('crown-row');
    expect(t.sent).toEqual([]);
    expect(t.stored().wearSantaHat).toBe(false);
  });
});
