// A wardrobe sprite skin's peripheral theme: the "foundation_rgb" keyboard, the "milktea_rgb" mouse
// and the badge picture on the mouse, loaded once per address. The themes glow on a clock of
// their own, which the drawn gamepad's lights share.

/** Radians a second the themes' glow drifts. */
const GLOW_PER_S = 0.85;

export class PeripheralTheme {
  keyboard = '';
  mouse = '';
  badge: HTMLImageElement | null = null;
  badgeUrl = '';
  /** Radians: the glow's drift. */
  phase = 0;

  /** `onBadge` is told when a badge picture has loaded. */
  constructor(private readonly onBadge: () => void) {}

  /** Seconds the glow has run. */
  get clock(): number {
    return this.phase / GLOW_PER_S;
  }

  /** A theme draws on its own clock. */
  get shown(): boolean {
    return !!(this.keyboard || this.mouse);
  }

  /** Takes a sprite record's theme; true when the keyboard's look changed. */
  set(record: unknown): boolean {
    const r = (record ?? {}) as { peripheralTheme?: Record<string, unknown> };
    const t = r.peripheralTheme ?? {};
    const keyboard = typeof t.keyboard === 'string' ? t.keyboard : '';
    const mouse = typeof t.mouse === 'string' ? t.mouse : '';
    const badgeUrl = typeof t.mouseBadgeDataUrl === 'string' ? t.mouseBadgeDataUrl : '';
    const keyboardChanged = keyboard !== this.keyboard;
    const oldUrl = this.badgeUrl;
    this.keyboard = keyboard;
    this.mouse = mouse;
    this.badgeUrl = badgeUrl;
    if (oldUrl !== badgeUrl) {
      this.badge = null;
      if (badgeUrl) this.load(badgeUrl);
    }
    return keyboardChanged;
  }

  step(dt: number): void {
    this.phase += GLOW_PER_S * dt;
  }

  private load(url: string): void {
    if (typeof Image === 'undefined') return;
    const img = new Image();
    img.decoding = 'async';
    img.onload = () => {
      // A newer record may have replaced this one while it loaded.
      if (this.badgeUrl !== url) return;
      this.badge = img;
      this.onBadge();
    };
    if (!url.startsWith('data:')) img.crossOrigin = 'anonymous';
    img.src = url;
  }
}
