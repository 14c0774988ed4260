// Room for the bubbles above the cat: where the agent and knitting bubbles sit, and how much the
// native side should grow the window upwards (and sideways, for a narrow cat) while they show.
// The cat's stage keeps its size and place during a request, so the cat never jumps.

import { agentBubbleLayout, type Headwear } from '../agent';

const GAP_PX = 6;
/** Bubbles want a stage at least this wide. */
const MIN_STAGE_WIDTH_PX = 280;
const SHRUNK_MARGIN_PX = 32;
const RELEASE_MS = 260;

export interface HeadroomAnswer {
  top?: unknown;
  left?: unknown;
  right?: unknown;
  baseWidth?: unknown;
  baseHeight?: unknown;
  epoch?: unknown;
  stale?: unknown;
}

export interface HeadroomHost {
  doc: Document;
  win: Pick<Window, 'innerWidth' | 'innerHeight' | 'screenX' | 'requestAnimationFrame'> & {
    screen?: { availLeft?: number; availWidth?: number };
  };
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  /** What the layout rule needs of the page besides the stage height. */
  layoutInput(): {
    peekEdge: string;
    is3D: boolean;
    keyboardLayout: string;
    headphonesOn: boolean;
    catBreed: string;
    headwear: Headwear;
  };
  agentSessionCount(): number;
  resizeEngines(): void;
  log: Pick<Console, 'error'>;
}

const positive = (v: unknown): number =>
  typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : 0;
const px = (v: number): string => `${v}px`;

/**
 * Where the stage sits in a window widened by `extra`: the share of the extra on its left, 0..1.
 * Half each side, less where the screen has no room.
 */
export function screenRoomFraction(p: {
  extra: number;
  stageWidth: number;
  windowScreenX: number | null;
  grantedLeft: number;
  windowWidth: number;
  availLeft: number | null;
  availWidth: number | null;
}): number {
  const { extra } = p;
  if (extra <= 0 || p.windowScreenX === null || p.availLeft === null || p.availWidth === null)
    return 0.5;
  const availRight = p.availLeft + p.availWidth;
  const winRight = p.windowScreenX + p.windowWidth;
  if (winRight < p.availLeft - 2 || p.windowScreenX > availRight + 2) return 0.5;
  const stageLeft = p.windowScreenX + p.grantedLeft;
  const roomLeft = Math.max(0, stageLeft - p.availLeft);
  const roomRight = Math.max(0, availRight - (stageLeft + p.stageWidth));
  const usable = Math.min(extra, roomLeft + roomRight);
  if (usable === 0) return 0.5;
  let left = usable / 2;
  if (roomLeft < left) left = roomLeft;
  else if (roomRight < usable - left) left = Math.min(usable - roomRight, roomLeft);
  return Math.min(1, Math.max(0, left / usable));
}

/** The stage's left edge in a window widened around a stage of `stageWidth` px. */
export function padLeftText(fraction: number, stageWidth: number): string {
  if (fraction <= 0.001) return '0px';
  if (fraction >= 0.999) return `calc(100vw - ${stageWidth}px)`;
  return `calc((100vw - ${stageWidth}px) * ${fraction.toFixed(6)})`;
}

interface Request {
  top: number;
  horiz: number;
}

export class BubbleHeadroom {
  grantedTop = 0;
  grantedLeft = 0;
  grantedRight = 0;
  baseWidth = 0;
  baseHeight = 0;
  epoch = 0;
  private lastRequested: Request = { top: 0, horiz: 0 };
  private inFlight = false;
  private queued: Request | null = null;
  private resizedDuringRequest = false;
  private releaseTimer: ReturnType<typeof setTimeout> | undefined;
  private framePending = false;

  constructor(private readonly host: HeadroomHost) {}

  private get root(): HTMLElement {
    return this.host.doc.documentElement;
  }
  private el(id: string): HTMLElement | null {
    return this.host.doc.getElementById(id);
  }
  private stageWidthVarSet(): boolean {
    return this.root.style.getPropertyValue('--pet-stage-w') !== '';
  }
  private anyGranted(): boolean {
    return this.grantedTop > 0 || this.grantedLeft > 0 || this.grantedRight > 0;
  }

  /** The stage's size: measured while nothing is granted or asked, else the remembered base. */
  private stageSize(): { width: number; height: number } {
    const { win } = this.host;
    if (!this.anyGranted() && !this.inFlight) {
      const stage = this.el('pet-stage');
      const height = stage ? Math.min(stage.clientHeight, win.innerHeight) : win.innerHeight;
      const width = stage ? Math.min(stage.clientWidth, win.innerWidth) : win.innerWidth;
      this.baseHeight = win.innerHeight;
      if (!this.stageWidthVarSet()) this.baseWidth = win.innerWidth;
      return { width, height };
    }
    return {
      width: this.baseWidth || win.innerWidth - this.grantedLeft - this.grantedRight,
      height: this.baseHeight || win.innerHeight - this.grantedTop,
    };
  }

  /** Places the bubbles and says how much more room they need. */
  private computeLayout(): { visible: boolean; top: number; horiz: number } {
    const agent = this.el('agent-bubble');
    const knit = this.el('santa-hat-bubble');
    const rule = this.host.layoutInput();
    for (const el of [agent, knit]) el?.setAttribute('data-peek', rule.peekEdge);
    const stage = this.stageSize();
    const { desiredBottomPx, builtInHeadroomPx } = agentBubbleLayout({
      stageHeight: stage.height,
      ...rule,
      headphonesOn: rule.headphonesOn,
    });
    const agentShown =
      !!agent && !agent.classList.contains('hidden') && this.host.agentSessionCount() > 0;
    const knitShown = !!knit && !knit.classList.contains('hidden');
    const agentH = agentShown ? agent!.getBoundingClientRect().height : 0;
    const knitH = knitShown ? knit!.getBoundingClientRect().height : 0;
    const visible = agentShown || knitShown;
    const total = agentH + knitH + (knitShown ? GAP_PX : 0);
    const top = visible ? Math.max(0, Math.ceil(total - builtInHeadroomPx)) : 0;
    const horiz =
      visible && !this.stageWidthVarSet()
        ? Math.max(0, Math.ceil(MIN_STAGE_WIDTH_PX - stage.width))
        : 0;
    let bottom = desiredBottomPx;
    if (visible) {
      const tallest = Math.max(
        stage.height,
        this.host.win.innerHeight,
        stage.height + this.grantedTop,
      );
      bottom = Math.max(0, Math.min(bottom, Math.floor(tallest - total - GAP_PX)));
    }
    agent?.style.setProperty('--agent-bubble-bottom', px(bottom));
    if (knit) {
      knit.setAttribute('data-stacked', agentShown ? 'above' : 'solo');
      const knitBottom = agentShown ? bottom + agentH + GAP_PX : bottom + GAP_PX;
      knit.style.setProperty('--santa-bubble-bottom', px(knitBottom));
    }
    return { visible, top, horiz };
  }

  /** Lays the bubbles out and asks for room; at the next frame unless `now`. */
  layout(now = false): void {
    if (!now) {
      if (this.framePending) return;
      this.framePending = true;
      this.host.win.requestAnimationFrame(() => {
        this.framePending = false;
        this.layout(true);
      });
      return;
    }
    const need = this.computeLayout();
    if (need.visible) {
      clearTimeout(this.releaseTimer);
      this.releaseTimer = undefined;
      if (this.queued && this.queued.top === 0 && this.queued.horiz === 0) this.queued = null;
      const current = this.inFlight
        ? (this.queued ?? this.lastRequested)
        : { top: this.grantedTop, horiz: this.grantedLeft + this.grantedRight };
      const short = (need: number, cur: number) => need > cur + 1 || (cur === 0 && need > 0);
      const topShort = short(need.top, current.top);
      const horizShort = short(need.horiz, current.horiz);
      if (topShort || horizShort)
        this.request({
          top: topShort ? Math.max(need.top, current.top) : current.top,
          horiz: horizShort ? Math.max(need.horiz, current.horiz) : current.horiz,
        });
      return;
    }
    const asking = this.inFlight && (this.lastRequested.top > 0 || this.lastRequested.horiz > 0);
    if (this.anyGranted() || asking) {
      this.releaseTimer ??= setTimeout(() => {
        this.releaseTimer = undefined;
        if (!this.computeLayout().visible) this.request({ top: 0, horiz: 0 });
      }, RELEASE_MS);
    } else {
      clearTimeout(this.releaseTimer);
      this.releaseTimer = undefined;
    }
  }

  private request(wish: Request): void {
    const want = {
      top: Math.max(0, Math.round(wish.top)),
      horiz: Math.max(0, Math.round(wish.horiz)),
    };
    const grantedHoriz = this.grantedLeft + this.grantedRight;
    if (!this.inFlight) {
      const sameAsGranted = want.top === this.grantedTop && want.horiz === grantedHoriz;
      const sameAsAsked =
        want.top === this.lastRequested.top && want.horiz === this.lastRequested.horiz;
      if (sameAsGranted || sameAsAsked) return;
    } else {
      this.queued = want;
      return;
    }
    const stage = this.stageSize();
    if (want.top !== this.grantedTop)
      this.root.style.setProperty('--pet-stage-h', px(stage.height));
    if (want.horiz !== grantedHoriz) {
      this.root.style.setProperty('--bubble-stage-w', px(stage.width));
      this.root.style.setProperty(
        '--bubble-pad-left',
        padLeftText(this.stageFraction(want.horiz, stage.width), stage.width),
      );
    }
    const sentEpoch = this.epoch;
    this.lastRequested = want;
    this.inFlight = true;
    this.resizedDuringRequest = false;
    this.host
      .invoke('set_agent_bubble_headroom', {
        requestedLog: want.top,
        requestedHorizLog: want.horiz,
        expectedEpoch: sentEpoch,
      })
      .then(
        (answer) => this.onAnswer(sentEpoch, answer),
        () => {
          this.applySidePadding();
          this.unfreeze();
          this.host.resizeEngines();
          return false;
        },
      )
      .catch((e: unknown) => {
        // A failure while taking the answer must still end the request, or none would go out again.
        this.host.log.error('Failed to apply the bubble headroom answer:', e);
        return false;
      })
      .then((relayout) => {
        this.inFlight = false;
        const queued = this.queued;
        this.queued = null;
        if (relayout) this.layout(true);
        else if (queued && this.epoch === sentEpoch) this.request(queued);
      })
      .catch((e: unknown) => this.host.log.error('Failed to lay out the bubbles:', e));
  }

  /** Where the frozen stage goes in the widened window, as the share of the extra on its left. */
  private stageFraction(horiz: number, stageWidth: number): number {
    const sides = this.grantedLeft + this.grantedRight;
    if (sides <= 0) {
      const { win } = this.host;
      const known = (v: number | undefined) =>
        typeof v === 'number' && Number.isFinite(v) ? v : null;
      return screenRoomFraction({
        extra: horiz,
        stageWidth,
        windowScreenX: known(win.screenX),
        grantedLeft: this.grantedLeft,
        windowWidth: win.innerWidth,
        availLeft: known(win.screen?.availLeft),
        availWidth: known(win.screen?.availWidth),
      });
    }
    if (this.grantedLeft <= 0.5) return 0;
    if (this.grantedRight <= 0.5) return 1;
    return this.grantedLeft / sides;
  }

  /** Handles the native answer; true when the bubbles should be laid out again. */
  private onAnswer(sentEpoch: number, answer: unknown): boolean {
    if (this.epoch !== sentEpoch) {
      this.unfreeze();
      if (this.resizedDuringRequest) this.host.resizeEngines();
      return true;
    }
    if (answer && typeof answer === 'object' && (answer as HeadroomAnswer).stale) {
      this.takeEpochAndBase(answer as HeadroomAnswer);
      // Nothing was applied: the same wish must be able to go out again under the new epoch.
      this.lastRequested = {
        top: Math.round(this.grantedTop),
        horiz: Math.round(this.grantedLeft + this.grantedRight),
      };
      this.applySidePadding();
      this.unfreeze();
      if (this.resizedDuringRequest) this.host.resizeEngines();
      return true;
    }
    if (typeof answer === 'number') {
      this.grantedTop = positive(answer);
      this.grantedLeft = 0;
      this.grantedRight = 0;
    } else if (answer && typeof answer === 'object') {
      const a = answer as HeadroomAnswer;
      this.takeEpochAndBase(a);
      this.grantedTop = positive(a.top);
      this.grantedLeft = positive(a.left);
      this.grantedRight = positive(a.right);
    }
    this.root.style.setProperty('--bubble-headroom', px(this.grantedTop));
    this.applySidePadding();
    this.unfreeze();
    this.host.resizeEngines();
    return true;
  }

  private takeEpochAndBase(a: HeadroomAnswer): void {
    if (typeof a.epoch === 'number' && a.epoch > this.epoch) this.epoch = a.epoch;
    if (positive(a.baseWidth)) this.baseWidth = positive(a.baseWidth);
    if (positive(a.baseHeight)) this.baseHeight = positive(a.baseHeight);
  }

  private applySidePadding(): void {
    const s = this.root.style;
    if (this.grantedLeft > 0 || this.grantedRight > 0) {
      s.setProperty('--bubble-pad-left', px(this.grantedLeft));
      s.setProperty('--bubble-pad-right', px(this.grantedRight));
    } else {
      s.removeProperty('--bubble-pad-left');
      s.removeProperty('--bubble-pad-right');
    }
  }

  private unfreeze(): void {
    this.root.style.removeProperty('--pet-stage-h');
    this.root.style.removeProperty('--bubble-stage-w');
  }

  /** "nilo-bubble-headroom-sync": the native side re-fitted the headroom after a move. */
  onSync(payload: unknown): void {
    if (!payload || typeof payload !== 'object') return;
    const a = payload as HeadroomAnswer;
    if (a.stale || typeof a.epoch !== 'number' || a.epoch < this.epoch) return;
    if (a.epoch > this.epoch) {
      this.epoch = a.epoch;
      this.queued = null;
    }
    const before = [this.grantedTop, this.grantedLeft, this.grantedRight];
    this.grantedTop = positive(a.top);
    this.grantedLeft = positive(a.left);
    this.grantedRight = positive(a.right);
    this.lastRequested = {
      top: Math.round(this.grantedTop),
      horiz: Math.round(this.grantedLeft + this.grantedRight),
    };
    if (!this.anyGranted()) {
      clearTimeout(this.releaseTimer);
      this.releaseTimer = undefined;
    }
    this.takeEpochAndBase({ baseWidth: a.baseWidth, baseHeight: a.baseHeight });
    this.root.style.setProperty('--bubble-headroom', px(this.grantedTop));
    this.applySidePadding();
    this.unfreeze();
    const after = [this.grantedTop, this.grantedLeft, this.grantedRight];
    if (after.some((v, i) => Math.abs(v - before[i]!) > 0.01)) this.host.resizeEngines();
    this.layout(true);
  }

  /** "nilo-bubble-headroom-reset": the native side dropped the headroom. */
  onReset(payload: unknown): void {
    this.reset(typeof payload === 'number' && Number.isFinite(payload) ? payload : null);
    this.host.resizeEngines();
    this.layout(true);
  }

  private reset(epoch: number | null): void {
    this.epoch = epoch !== null && epoch > this.epoch ? epoch : this.epoch + 1;
    this.grantedTop = this.grantedLeft = this.grantedRight = 0;
    this.baseWidth = this.baseHeight = 0;
    this.lastRequested = { top: 0, horiz: 0 };
    this.queued = null;
    clearTimeout(this.releaseTimer);
    this.releaseTimer = undefined;
    const s = this.root.style;
    s.setProperty('--bubble-headroom', '0px');
    for (const name of [
      '--bubble-pad-left',
      '--bubble-pad-right',
      '--pet-stage-h',
      '--bubble-stage-w',
    ])
      s.removeProperty(name);
  }

  /** The window changed size. */
  onWindowResize(): void {
    if (this.inFlight) {
      this.resizedDuringRequest = true;
      return;
    }
    const { win } = this.host;
    if (this.anyGranted()) {
      const shrunk =
        win.innerHeight <= this.grantedTop + SHRUNK_MARGIN_PX ||
        win.innerWidth <= this.grantedLeft + this.grantedRight + SHRUNK_MARGIN_PX;
      if (shrunk) this.reset(null);
    } else {
      this.baseHeight = win.innerHeight;
      if (!this.stageWidthVarSet()) this.baseWidth = win.innerWidth;
    }
    this.host.resizeEngines();
    this.layout(true);
  }

  /** The stage element changed size. */
  onStageResize(): void {
    if (this.inFlight) this.resizedDuringRequest = true;
    else this.host.resizeEngines();
  }
}
