// Private typing as both engines show it: the cover over the keys closes and opens at one rate,
// the paws over the eyes flinch at each hidden key, and the cover's text names the cat it is on.

import { follow } from './easing';

type Translator = (key: string) => string;
let translator: Translator = (key) => key;

/** The page's translation function, for the texts the engines draw themselves. */
export function setEngineTranslator(fn: Translator): void {
  translator = fn;
}

/** The cover's text for a cat: the whale has its own. */
export function privacyLabel(catId: string | null | undefined): string {
  return translator(catId === 'fintoro' ? 'privacy.keys_hidden_fintoro' : 'privacy.keys_hidden');
}

/** The ink of the cover's text. */
export const PRIVACY_TEXT_COLOUR = '#fbcfe8';

const CLOSE_RATE = 14;

/** How far the cover has closed, 0 open to 1 closed, eased towards whether privacy is on. */
export class PrivacyClosing {
  on = false;
  amount = 0;

  step(dtSeconds: number): void {
    this.amount = follow(this.amount, this.on ? 1 : 0, CLOSE_RATE, dtSeconds);
    // The tail of the opening would otherwise keep the cat drawing every frame.
    if (!this.on && this.amount < 0.002) this.amount = 0;
  }

  /** On its way in or out. */
  get moving(): boolean {
    return this.amount > 0.01 && this.amount < 0.99;
  }

  /** Any of the cover shows. */
  get showing(): boolean {
    return this.on || this.amount > 0.01;
  }
}

/**
 * The covering paws' flinch `since` a hidden key (the engine's time unit): up to 1 and back to 0
 * over `span`, nothing after it.
 */
export function privacyFlinch(since: number, span: number): number {
  if (!(since >= 0) || since >= span) return 0;
  return Math.sin(Math.PI * (1 - since / span));
}
