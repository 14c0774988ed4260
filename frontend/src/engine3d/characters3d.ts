// The characters shown instead of the seated cat: rivad, made once on demand, and the plaza figure
// of the current skin. Which one is active, loading each module on first use, and the seated
// cat's state handed to it every frame.

import * as THREE from 'three';
import type { CatSkinConfig } from '../models/catModel';
import type { Side } from './catModel3d';
import {
  type CharacterAdapter,
  type CharacterFrameState,
  type CharacterHost,
  type PawMode,
  adapterReady,
  createFrameState,
} from './characterAdapter';
import type { Desk } from './desk3d';
import { clamp } from './motion';
import type { RenderStyle } from './palette';
import type { Paws3D } from './paws3d';
import { type PlazaCharacter, plazaSignature } from './plazaSignature';

const LOG = '[Purrlin-3D]';
/** The cover's closing above which a character's paws cover its eyes. */
const PRIVATE_PAWS = 0.1;

/** What the characters need of the engine. */
export interface CharacterStage {
  readonly scene: THREE.Scene;
  readonly camera: THREE.Camera;
  readonly desk: Desk;
  readonly renderer: Pick<
    THREE.WebGLRenderer,
    'initTexture' | 'compileAsync' | 'getRenderTarget' | 'setRenderTarget' | 'render'
  >;
  /** False once disposed or while the GL context is lost. */
  drawable(): boolean;
  disposed(): boolean;
  skin(): CatSkinConfig | null;
  style(): RenderStyle;
  pawKeyIds(): { left: string | null; right: string | null };
  /** The loudness of a character's own sounds, when the engine has a voice. */
  sfxVolume: (() => number) | null;
  showSeatedCat(on: boolean): void;
  /** A character became ready or went: the headwear moves and the picture is drawn again. */
  refit(): void;
  wake(): void;
  stopTreat(): void;
}

/** The seated cat's state this frame, as a character reads it. */
export interface SeatedFrame {
  elapsed: number;
  dt: number;
  tMs: number;
  root: THREE.Object3D;
  paws: Pick<Paws3D, 'bySide' | 'struck'>;
  desk: Pick<Desk, 'pawKeyTopWorld'>;
  /** How far the privacy cover has closed, 0..1. */
  privacyClosing: number;
  /** The mouse moved lately. */
  mouseActive: boolean;
  mouseDown: { left: boolean; right: boolean };
  look: { x: number; y: number };
  blink: number;
  mood: {
    squint: number;
    chin: number;
    petted: boolean;
    sleep: number;
    peekEdge: 'left' | 'right' | 'none';
    thinkingAmt: number;
    thinkPhase: number;
  };
  knit: { amount: number; phase: number; glance: number };
  style: RenderStyle;
  skin: CatSkinConfig | null;
}

/** Fills a character's frame record from the seated cat. */
export function fillFrameState(f: CharacterFrameState, s: SeatedFrame): void {
  f.elapsed = s.elapsed;
  f.dt = s.dt;
  f.rootPos.copy(s.root.position);
  f.rootRot.copy(s.root.rotation);
  f.rootScale = s.root.scale.x;
  const mousing = s.mouseDown.left || s.mouseDown.right || s.mouseActive;
  // The paws go to the eyes once the cover has begun to close, and stay until it is nearly open.
  const privacy = s.privacyClosing > PRIVATE_PAWS;
  for (const side of [-1, 1] as Side[]) {
    const p = s.paws.bySide[side];
    const struck = s.paws.struck(side, s.tMs);
    const world = side < 0 ? f.leftPawWorld : f.rightPawWorld;
    if (struck) s.desk.pawKeyTopWorld(p.key, side, world);
    else s.root.localToWorld(world.copy(p.spring.value));
    const onMouse = side < 0 && mousing;
    const mode: PawMode = privacy ? 'privacy' : struck ? 'key' : onMouse ? 'mouse' : 'rest';
    if (side < 0) {
      f.leftPawActive = struck || onMouse;
      f.leftPawDown = p.held;
      f.leftPawMode = mode;
    } else {
      f.rightPawActive = struck;
      f.rightPawDown = p.held;
      f.rightPawMode = mode;
    }
  }
  const m = s.mood;
  f.lookX = clamp(s.look.x, -1, 1);
  f.lookY = clamp(s.look.y, -1, 1);
  f.blinkAmt = s.blink;
  f.happyAmt = Math.max(m.squint, m.chin, m.petted ? 0.85 : 0);
  f.sleepAmt = m.sleep;
  f.privacyAmt = s.privacyClosing;
  f.mouseActive = s.mouseActive;
  f.mouseLeftDown = s.mouseDown.left;
  f.mouseRightDown = s.mouseDown.right;
  f.peekEdge = m.peekEdge;
  f.peekAmt = m.peekEdge === 'none' ? 0 : 1;
  f.thinkAmt = m.thinkingAmt;
  f.thinkPhase = m.thinkPhase;
  f.knitAmt = s.knit.amount;
  f.knitPhase = s.knit.phase;
  f.knitGlanceAmt = s.knit.glance;
  // Knitting takes the paws that have nothing else to do.
  if (s.knit.amount > 0.06 && !privacy) {
    if (!f.rightPawActive) f.rightPawMode = 'knit';
    if (!f.leftPawActive) f.leftPawMode = 'knit';
  }
  f.renderStyle = s.style;
  if (s.skin) f.skin = s.skin;
}

export class Characters3D {
  private rivad: CharacterAdapter | null = null;
  private rivadLoading = false;
  private current: CharacterAdapter | null = null;
  private plaza: CharacterAdapter | null = null;
  private plazaSig = '';
  private plazaToken = 0;
  private readonly frameState = createFrameState();

  constructor(private readonly stage: CharacterStage) {}

  /** The character shown instead of the cat, ready or not; none for the cat. */
  get active(): CharacterAdapter | null {
    return this.current;
  }

  /** rivad's character once made, shown or not. */
  get rivadCharacter(): CharacterAdapter | null {
    return this.rivad;
  }

  /** The current skin's plaza figure once made, shown or not. */
  get plazaCharacter(): CharacterAdapter | null {
    return this.plaza;
  }

  /** The active character once it is ready. */
  get ready(): CharacterAdapter | null {
    return adapterReady(this.current) ? this.current : null;
  }

  /** rivad replaces the seated cat in 3D; its module loads on first use. Else the plaza figure. */
  select(): void {
    const st = this.stage;
    const wantRivad = st.skin()?.id === 'rivad' && st.style() === '3d';
    if (wantRivad && !this.rivad && !this.rivadLoading) this.loadRivad();
    const next = wantRivad ? this.rivad : this.plaza;
    if (next !== this.current) this.current?.setVisible(false);
    this.current = next;
    if (next) {
      next.setVisible(true);
      next.preload();
    }
    st.showSeatedCat(!adapterReady(this.current));
    st.wake();
  }

  private loadRivad(): void {
    const st = this.stage;
    this.rivadLoading = true;
    import('./rivadCharacter3d')
      .then((m) => {
        this.rivadLoading = false;
        if (st.disposed()) return;
        const volume = st.sfxVolume;
        this.rivad = new m.RivadCharacter3D(
          this.host(),
          volume ? { getExternalSfxVolume: () => volume() } : null,
        );
        st.scene.add(this.rivad.root);
        this.select();
      })
      .catch((e) => {
        this.rivadLoading = false;
        console.warn(`${LOG} failed to lazy-load custom character adapter:`, e);
      });
  }

  /** What a built-in character is given: the desk, the paws' keys, a way to warm up the GPU. */
  private host(): CharacterHost {
    const st = this.stage;
    return {
      desk: st.desk,
      getPawKeyIds: () => st.pawKeyIds(),
      warmupGpu: (group, lights, textures) => this.warmupGpu(group, lights, textures),
      onLoaded: () => {
        if (st.disposed()) return;
        if (this.ready) st.showSeatedCat(false);
        st.refit();
      },
    };
  }

  /** Compiles and draws a character once off screen, so that its first shown frame does not stall. */
  private async warmupGpu(
    group: THREE.Object3D,
    lights: THREE.Object3D | null,
    textures: THREE.Texture[],
  ): Promise<void> {
    const st = this.stage;
    if (!st.drawable()) return;
    const r = st.renderer;
    const shown = [group.visible, lights?.visible ?? false];
    group.visible = true;
    if (lights) lights.visible = true;
    try {
      for (const t of textures) r.initTexture(t);
      await r.compileAsync(group, st.camera, st.scene);
      if (st.disposed()) return;
      const target = new THREE.WebGLRenderTarget(1, 1);
      const before = r.getRenderTarget();
      r.setRenderTarget(target);
      r.render(group, st.camera);
      r.setRenderTarget(before);
      target.dispose();
    } finally {
      group.visible = shown[0]!;
      if (lights) lights.visible = shown[1]!;
    }
  }

  /**
   * The plaza character of the current skin, or none. `siteBase` is the community site's address:
   * its own origin may serve models besides any https address.
   */
  setPlaza(character: unknown, siteBase = ''): void {
    const st = this.stage;
    if (st.disposed()) return;
    const c = (
      character && typeof character === 'object' ? character : null
    ) as PlazaCharacter | null;
    const sig = plazaSignature(c);
    const rivad = st.skin()?.id === 'rivad';
    if (sig === this.plazaSig && (this.plaza || !c)) {
      if (this.plaza && !rivad) this.activatePlaza(this.plaza);
      return;
    }
    this.plazaSig = sig;
    const token = ++this.plazaToken;
    if (this.plaza) {
      if (this.current === this.plaza) this.current = null;
      this.plaza.setVisible(false);
      this.plaza.dispose();
      this.plaza = null;
    }
    const usable = c?.kind === 'glb_3d' ? !!c.glb3d : c?.kind === 'procedural_3d';
    if (!c || !usable) {
      if (!rivad) st.showSeatedCat(!adapterReady(this.current));
      st.refit();
      return;
    }
    this.loadPlaza(c, token, siteBase);
  }

  private loadPlaza(c: PlazaCharacter, token: number, siteBase: string): void {
    const st = this.stage;
    const stale = () => st.disposed() || token !== this.plazaToken;
    import('./plazaCharacter3d')
      .then((m) => {
        if (stale()) return;
        const a: CharacterAdapter =
          c.kind === 'procedural_3d'
            ? new m.PlazaProcedural3DAdapter(c.id, c.procedural3d ?? {})
            : new m.PlazaGlb3DAdapter(
                c.id,
                c.glb3d!,
                () => {
                  if (stale()) return;
                  if (this.current === a) st.showSeatedCat(false);
                  st.refit();
                },
                siteBase,
              );
        this.plaza = a;
        st.scene.add(a.root);
        a.setVisible(false);
        if (st.skin()?.id !== 'rivad') {
          st.stopTreat();
          this.activatePlaza(a);
        }
      })
      .catch((e) => console.warn(`${LOG} failed to lazy-load Plaza 3D character:`, e));
  }

  private activatePlaza(a: CharacterAdapter): void {
    if (this.current && this.current !== a) this.current.setVisible(false);
    this.current = a;
    a.setVisible(true);
    a.preload();
    this.stage.showSeatedCat(!adapterReady(a));
    this.stage.refit();
  }

  /** Hands the seated cat's frame to the active character; the cat shows while it is not ready. */
  update(s: SeatedFrame, catShown: boolean): void {
    const a = this.current;
    if (!a) return;
    fillFrameState(this.frameState, s);
    a.update(this.frameState);
    if (adapterReady(a) === catShown) this.stage.showSeatedCat(!adapterReady(a));
  }

  /** A character that is not shown is rebuilt when it is next chosen. */
  releaseHidden(): void {
    if (this.rivad && this.rivad !== this.current) {
      this.rivad.dispose();
      this.rivad = null;
    }
  }

  dispose(): void {
    this.rivad?.dispose();
    this.plaza?.dispose();
    this.rivad = this.plaza = this.current = null;
  }
}
