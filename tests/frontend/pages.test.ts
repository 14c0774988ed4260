import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

const root = resolve(import.meta.dirname, '../../frontend');
const read = (file: string) => readFileSync(resolve(root, file), 'utf8');
const parse = (file: string) => new DOMParser().parseFromString(read(file), 'text/html');
const words = (s: string) => s.trim().split(/\s+/);

const pages = {
  'index.html': { title: 'Purrlin', style: 'link' },
  'menu.html': { title: 'Purrlin Menu', style: 'link' },
  'wardrobe.html': { title: 'Purrlin Wardrobe', style: 'link' },
  'obs.html': { title: 'Purrlin OBS Browser Source', style: 'inline' },
  'skill-host.html': { title: 'Purrlin Skill', style: 'inline' },
} as const;
type Page = keyof typeof pages;

const PET_TEMPLATE_IDS =
  words(`menu-header chk-switch-animation breed-pills render-mode-row collar-row
  nametag-row nametag-input nametag-clear-btn nametag-enabled nametag-mat-row headphone-row tablet-row
  gamepad-row eye-gaze-row btn-legacy-feed-treat chk-privacy chk-bubbles chk-lock hover-fade-row chk-sound
  chk-idle-purr chk-typing-sound chk-mute chk-top chk-yield-fullscreen chk-autostart btn-autostart-admin
  chk-autostart-admin chk-mcp btn-copy-mcp mcp-copy-hint btn-copy-hooks hooks-copy-hint tail-mode-badge
  btn-open-tail-picker tail-keys-count scale-value scale-slider opacity-value opacity-slider btn-volume-mute
  volume-value volume-slider btn-restart-admin admin-restart-label btn-desktop-shortcut shortcut-hint
  btn-check-update update-btn-label update-hint`);

// Ids the page scripts look up, per page (the template's are checked inside the template).
const IDS: Record<Page, string[]> = {
  'index.html': words(`pet-stage pet-canvas pet-canvas-3d fishing-hud-canvas fishing-top-bar
    fishing-crown-choice cafe-hud-canvas cafe-top-bar cafe-latte-studio agent-bubble santa-hat-bubble
    santa-hat-bubble-text btn-santa-hat-bubble-close update-toast update-toast-text btn-toast-install
    btn-toast-details btn-toast-unlock btn-toast-admin btn-toast-open btn-toast-close update-toast-drawer
    update-toast-notes btn-toast-changelog-link treat-hud-pill treat-hud-dot treat-hud-text treat-hud-bar-fill
    tail-picker-bar btn-tail-cancel tail-picker-title btn-tail-done context-menu-tpl`),
  'menu.html':
    words(`context-menu menu-header btn-header-admin btn-header-mute btn-header-lock btn-close-menu
    tab-btn-interact tab-label-interact tab-fishing-live-dot pet-status-banner pet-status-text
    btn-pet-status-restore menu-tab-body btn-footer-admin footer-admin-label btn-check-update update-hint
    btn-update-changelog menu-save-error
    breed-card btn-breed-collapse breed-count breed-active-preview sw-switch-animation builtin-breeds-wrap
    btn-builtin-breeds-collapse builtin-breeds-count builtin-breeds-summary breed-pills
    inline-imported-skins-wrap btn-inline-skins-collapse inline-imported-skins-count
    inline-imported-skins-summary inline-imported-skins-list
    inline-plaza-acc-section btn-inline-acc-collapse inline-acc-count inline-acc-worn-summary
    btn-inline-acc-clear inline-acc-collapsible-body inline-acc-list inline-acc-adjust-dock m-adj-name
    btn-m-adj-unequip btn-m-adj-reset-tf m-adj-slot-pills m-adj-color-row m-adj-primary-color
    m-adj-accent-color btn-m-adj-reset-color m-adj-x m-adj-y m-adj-x-val m-adj-y-val m-adj-scale m-adj-scale-val
    style-card style-summary-pill menu-noncat-gear-note collar-row nametag-row nametag-input nametag-clear-btn
    nametag-enabled nametag-mat-row headphone-row crown-row crown-row-label crown-lock-badge sw-wear-crown
    santa-hat-row santa-hat-emoji santa-hat-row-label sw-wear-santa-hat
    sliders-card render-mode-row render-mode-divider scale-value scale-slider opacity-value opacity-slider
    inline-wardrobe-strip inline-skin-import-drawer inline-skin-code-input btn-inline-skin-import
    inline-skin-status inline-wardrobe-bar btn-inline-open-plaza btn-inline-skin-import-toggle
    interact-mode-grid tile-mode-fishing btn-tile-fishing tile-fishing-title tile-fishing-sub tile-mode-treat
    btn-tile-treat tile-treat-title tile-treat-sub fintoro-fishing-note fishing-card fishing-card-title
    fishing-casts-badge fish-rule-label btn-fishrule-casual btn-fishrule-focus fishing-mode-hint
    fishing-progress-box menu-typing-fill menu-typing-text menu-typing-privacy btn-toggle-fishing
    btn-toggle-fishing-label fish-play-label btn-fishplay-companion btn-fishplay-manual gold-rod-fishing-row
    gold-rod-fishing-label sw-use-gold-rod-fishing menu-fish-dex-strip dex-pill-drumstick dex-pill-salmon
    dex-pill-lobster dex-pill-crown treat-card treat-card-title treat-summary-pill treat-fed-badge
    treat-meta-chicken treat-meta-salmon treat-label-lobster treat-meta-lobster btn-feed-treat
    btn-feed-treat-label
    inline-skills-section inline-skills-count inline-skills-list inline-skills-strip inline-skill-import-drawer
    inline-skill-code-input btn-inline-skill-import inline-skill-status inline-skills-bar btn-inline-open-skills
    btn-inline-skill-import-toggle
    sys-admin-banner btn-restart-admin admin-restart-label btn-mac-input-diag mac-input-diag-label
    mcp-card sw-mcp mcp-card-body btn-copy-mcp mcp-copy-hint btn-copy-hooks hooks-copy-hint mcp-guide-hint
    sys-display-card sys-display-title sw-pet-visible sw-top sw-yield-fullscreen display-select-row
    display-select lang-select sys-action-row btn-desktop-shortcut shortcut-hint
    emotions-card emotions-summary-pill sw-emotion-hotkeys emotion-hotkeys-kbd keyboard-card kb-summary-pill
    peripherals-card peripherals-summary-pill tablet-row gamepad-row tail-mode-badge btn-open-tail-picker
    tail-keys-count audio-card audio-card-title audio-summary-pill btn-volume-mute volume-value volume-slider
    sw-typing-sound sw-sound sw-idle-purr companion-card companion-card-title companion-summary-pill
    eye-gaze-row eye-gaze-divider sw-privacy sw-bubbles sw-lock lock-kbd hover-fade-row
    sys-startup-card sys-startup-title startup-summary-pill sw-autostart autostart-admin-wrap
    sw-autostart-admin sw-pause-guard btn-pause-hotkey btn-pause-hotkey-clear pause-hotkey-hint
    obs-card sw-obs obs-port-pill obs-card-body btn-copy-obs obs-copy-hint sw-obs-hide obs-eye-anchor-select
    obs-sync-hint live-card sw-live live-card-body sw-live-hide live-eye-anchor-select`),
  'wardrobe.html': words(`wardrobe-panel wardrobe-header btn-wardrobe-open-plaza btn-close-wardrobe
    wtab-presets-count wtab-acc-count wardrobe-tab-body btn-go-studio wardrobe-code-input btn-wardrobe-import
    wardrobe-import-status wardrobe-presets-card wardrobe-presets-total-count sw-wardrobe-handover
    wardrobe-builtin-count wardrobe-builtin-pills wardrobe-imported-label wardrobe-imported-count
    btn-add-preset-focus wardrobe-imported-list wardrobe-imported-empty wardrobe-accessories-card
    wardrobe-acc-total-count btn-acc-clear-all btn-acc-add-toggle wardrobe-acc-import-drawer
    wardrobe-acc-code-input btn-wardrobe-acc-import wardrobe-acc-status wardrobe-noncat-note w-native-acc-head
    w-collar-row w-thumb-collar w-nametag-row w-thumb-nametag w-nametag-input w-nametag-clear-btn
    w-nametag-mat-row w-headphone-row w-thumb-headphone wardrobe-acc-imported-label wardrobe-acc-count
    wardrobe-acc-list wardrobe-acc-empty wardrobe-acc-adjust-dock w-adj-name btn-w-adj-unequip
    btn-w-adj-reset-tf w-adj-slot-pills w-adj-color-row w-adj-primary-color w-adj-accent-color
    btn-w-adj-reset-color w-adj-x w-adj-x-val w-adj-y w-adj-y-val w-adj-scale w-adj-scale-val`),
  'obs.html': words('obs-canvas obs-canvas-3d live-toolbar agent-bubble live-close-btn'),
  'skill-host.html': words('skill-frame skill-error skill-error-title skill-error-msg'),
};

// Hidden at load (by the class "hidden").
const HIDDEN: Record<Page, string[]> = {
  'index.html':
    words(`pet-canvas-3d fishing-hud-canvas fishing-top-bar fishing-crown-choice cafe-hud-canvas
    cafe-top-bar cafe-latte-studio agent-bubble santa-hat-bubble update-toast btn-toast-install
    btn-toast-details btn-toast-unlock btn-toast-admin btn-toast-open update-toast-drawer treat-hud-pill
    tail-picker-bar`),
  'menu.html':
    words(`btn-header-admin tab-fishing-live-dot pet-status-banner inline-imported-skins-wrap
    inline-plaza-acc-section inline-skills-section inline-skill-import-drawer sys-admin-banner
    display-select-row btn-open-tail-picker autostart-admin-wrap obs-port-pill obs-card-body
    live-card-body btn-footer-admin btn-update-changelog menu-save-error`),
  'wardrobe.html': [],
  'obs.html': words('obs-canvas-3d live-toolbar agent-bubble'),
  'skill-host.html': [],
};

// data-* value attributes and the values each page offers.
const VALUES: [attr: string, values: string, on: Page[]][] = [
  ['breed', 'black ragdoll fintoro', ['index.html']],
  ['rendermode', '3d 2d', ['index.html', 'menu.html']],
  ['collar', 'none red blue pink green', ['index.html', 'menu.html', 'wardrobe.html']],
  [
    'tagmat',
    'silver gold rose cobalt obsidian cream crimson',
    ['index.html', 'menu.html', 'wardrobe.html'],
  ],
  ['headphonemode', 'off auto on', ['index.html', 'menu.html', 'wardrobe.html']],
  ['tabletmode', 'auto mouse tablet', ['index.html', 'menu.html']],
  ['gamepadmode', 'auto off on', ['index.html', 'menu.html']],
  ['eyegazemode', 'screen window', ['index.html', 'menu.html']],
  ['hoverfade', 'off ctrl locked', ['index.html', 'menu.html']],
  ['kblayout', '65 98 108 macbook', ['index.html', 'menu.html']],
  ['finish', 'black white', ['index.html', 'menu.html']],
  ['kborient', 'cat viewer', ['index.html', 'menu.html']],
  ['pointer', 'mouse trackpad', ['index.html', 'menu.html']],
  ['tailmode', 'smart custom edge off', ['index.html', 'menu.html']],
  ['fpscap', '0 60 30', ['index.html', 'menu.html']],
  ['lang', 'auto zh-CN zh-TW en-US ja-JP ko-KR es-ES pt-BR ru-RU de-DE', ['index.html']],
  ['fishrule', 'casual focus', ['menu.html']],
  ['fishplay', 'companion manual', ['menu.html']],
  ['treatflavor', 'chicken salmon lobster', ['menu.html']],
  ['emotion', 'happy angry boop chin dizzy sleep', ['menu.html']],
  ['livechroma', 'blue green magenta', ['menu.html']],
  ['wdim', '3d 2d', ['wardrobe.html']],
];

const TEMPLATE_ACTIONS =
  words(`check-update copy-hooks copy-mcp desktop-shortcut feed-treat open-tail-picker
  quit reset-pos restart-admin toggle-autostart toggle-autostart-admin toggle-bubbles toggle-idle-purr
  toggle-lock toggle-mcp toggle-mute toggle-privacy toggle-sound toggle-switch-animation toggle-top
  toggle-typing-sound toggle-yield-fullscreen`);
const MENU_ONLY_ACTIONS = words(`copy-obs mac-input-diag open-update-changelog restore-pet-status
  toggle-expression-hotkeys toggle-fishing toggle-gold-rod toggle-live-capture toggle-live-hide toggle-obs
  toggle-obs-hide toggle-pause-guard toggle-pet-visible toggle-wear-crown toggle-wear-santa-hat`);

const petTemplate = () =>
  (parse('index.html').getElementById('context-menu-tpl') as HTMLTemplateElement).content;
const sorted = (xs: Iterable<string>) => [...new Set(xs)].sort();
const valuesOf = (scope: ParentNode, attr: string) =>
  sorted(
    [...scope.querySelectorAll(`[data-${attr}]`)].map((el) => el.getAttribute(`data-${attr}`)!),
  );
const allIds = (scope: ParentNode) => [...scope.querySelectorAll('[id]')].map((el) => el.id);

describe.each(Object.entries(pages) as [Page, (typeof pages)[Page]][])('%s', (file, want) => {
  const doc = parse(file);
  const html = read(file);

  it('has the shared document shape', () => {
    expect(doc.documentElement.lang).toBe('zh-CN');
    expect(doc.querySelector('meta[charset]')?.getAttribute('charset')).toBe('UTF-8');
    expect(doc.querySelector('meta[name=viewport]')?.getAttribute('content')).toBe(
      'width=device-width, initial-scale=1.0',
    );
    expect(doc.title).toBe(want.title);
    const scripts = [...doc.querySelectorAll('script')];
    expect(scripts).toHaveLength(1);
    expect(scripts[0]!.type).toBe('module');
    expect(scripts[0]!.textContent).toBe('');
    expect(doc.querySelectorAll('link[rel=stylesheet]').length).toBe(want.style === 'link' ? 1 : 0);
    expect(doc.querySelectorAll('style').length).toBe(want.style === 'inline' ? 1 : 0);
  });

  it('has every id the scripts look up, each once', () => {
    const ids = allIds(doc);
    expect(ids.length).toBe(new Set(ids).size);
    expect(IDS[file].filter((id) => !ids.includes(id))).toEqual([]);
  });

  it('hides what must be hidden at load, and nothing the page shows', () => {
    const hidden = allIds(doc).filter((id) => doc.getElementById(id)!.classList.contains('hidden'));
    expect(sorted(hidden)).toEqual(sorted(HIDDEN[file]));
  });

  it('names no outside address in the markup or its stylesheet', () => {
    const css =
      want.style === 'link'
        ? read(doc.querySelector('link[rel=stylesheet]')!.getAttribute('href')!.slice(1))
        : '';
    for (const text of [html, css.replace(/xmlns='http:\/\/www\.w3\.org\/2000\/svg'/g, '')]) {
      expect(text).not.toMatch(/(https?:)?\/\/[a-z0-9.-]+\.[a-z]{2,}/i);
      expect(text).not.toMatch(/@import\s+(url\()?['"]?(https?:)?\/\//i);
    }
  });

  it.each(VALUES)('offers data-%s values %s where used', (attr, values, on) => {
    const scope = file === 'index.html' ? petTemplate() : doc;
    expect(valuesOf(scope, attr)).toEqual(on.includes(file) ? sorted(words(values)) : []);
  });
});

describe('pet page', () => {
  const doc = parse('index.html');

  it('keeps the in-window menu inside its template until a script copies it out', () => {
    expect(doc.getElementById('context-menu')).toBeNull();
    const template = petTemplate();
    const menu = template.getElementById('context-menu')!;
    expect(menu.classList.contains('hidden')).toBe(true);
    expect(PET_TEMPLATE_IDS.filter((id) => !template.getElementById(id))).toEqual([]);
    expect(valuesOf(template, 'action')).toEqual(sorted(TEMPLATE_ACTIONS));
  });

  it('shows only the 2D canvas at load', () => {
    const visible = [...doc.body.children, ...doc.getElementById('pet-stage')!.children]
      .filter((el) => el.tagName !== 'TEMPLATE' && !el.classList.contains('hidden'))
      .map((el) => el.id);
    expect(visible).toEqual(['pet-stage', 'pet-canvas']);
  });

  it('starts the sliders at 100 within their ranges', () => {
    const t = petTemplate();
    for (const [id, min, max] of [
      ['scale-slider', '20', '150'],
      ['opacity-slider', '20', '100'],
      ['volume-slider', '0', '100'],
    ] as const) {
      const el = t.getElementById(id) as HTMLInputElement;
      expect([el.min, el.max, el.step, el.getAttribute('value')]).toEqual([min, max, '1', '100']);
    }
  });

  it('offers the tail presets', () => {
    expect(valuesOf(doc, 'tailpreset')).toEqual(sorted(words('office rightFn edgeMods clear')));
  });
});

describe('menu page', () => {
  const doc = parse('menu.html');

  it('carries the window classes and the panel classes', () => {
    expect(doc.documentElement.className).toBe('menu-window-mode');
    expect(doc.body.className).toBe('menu-window-body');
    expect(doc.getElementById('context-menu')!.className).toBe(
      'context-menu floating-side-menu tab-menu-layout scheme-a-menu',
    );
  });

  it('opens on the appearance tab with the other panels hidden', () => {
    const tabs = [...doc.querySelectorAll('[data-tab]')];
    expect(tabs.map((t) => t.getAttribute('data-tab'))).toEqual([
      'appearance',
      'interact',
      'system',
    ]);
    expect(
      tabs.filter((t) => t.classList.contains('active')).map((t) => t.getAttribute('data-tab')),
    ).toEqual(['appearance']);
    const panels = [...doc.querySelectorAll('[data-tab-panel]')];
    expect(
      panels.map((p) => [p.getAttribute('data-tab-panel'), p.classList.contains('hidden')]),
    ).toEqual([
      ['appearance', false],
      ['interact', true],
      ['system', true],
    ]);
  });

  it('folds the six cards of the system panel at load', () => {
    const cards = [...doc.querySelectorAll('[data-collapse-card]')];
    const names = cards.map((c) => c.getAttribute('data-collapse-card')!);
    expect(names).toEqual(
      words('style fishing treat emotions keyboard peripherals audio companion startup'),
    );
    for (const card of cards) {
      const name = card.getAttribute('data-collapse-card');
      expect(card.querySelector(`[data-collapse-toggle="${name}"]`)).not.toBeNull();
      const inSystem =
        card.closest('[data-tab-panel]')!.getAttribute('data-tab-panel') === 'system';
      expect(card.classList.contains('collapsed')).toBe(inSystem);
    }
  });

  it('offers the 37 actions', () => {
    expect(valuesOf(doc, 'action')).toEqual(sorted([...TEMPLATE_ACTIONS, ...MENU_ONLY_ACTIONS]));
  });

  it.each([
    ['lang-select', 'auto zh-CN zh-TW en-US ja-JP ko-KR es-ES pt-BR ru-RU de-DE'],
    ['obs-eye-anchor-select', 'center bottom-left bottom-right top-left top-right left right'],
    ['live-eye-anchor-select', 'center bottom-left bottom-right top-left top-right left right'],
  ])('lists the options of %s in order', (id, values) => {
    const options = [...(doc.getElementById(id) as HTMLSelectElement).options].map((o) => o.value);
    expect(options).toEqual(words(values));
  });

  it('pairs each emotion with its hotkey', () => {
    const pairs = [...doc.querySelectorAll('[data-emotion]')].map(
      (el) => `${el.getAttribute('data-emotion')}=${el.getAttribute('data-hotkey')}`,
    );
    expect(pairs).toEqual(words('happy=1 angry=2 boop=3 chin=4 dizzy=5 sleep=6'));
  });
});

describe('wardrobe page', () => {
  const doc = parse('wardrobe.html');

  it('opens on the 3D presets with the accessories panel hidden', () => {
    const active = (attr: string) =>
      [...doc.querySelectorAll(`[data-${attr}].active`)].map((el) =>
        el.getAttribute(`data-${attr}`),
      );
    expect(active('wdim')).toEqual(['3d']);
    expect(active('wtab')).toEqual(['presets']);
    const panels = [...doc.querySelectorAll('[data-wpanel]')];
    expect(
      panels.map((p) => [p.getAttribute('data-wpanel'), p.classList.contains('hidden')]),
    ).toEqual([
      ['presets', false],
      ['accessories', true],
    ]);
    expect(doc.getElementById('wardrobe-panel')!.classList.contains('wardrobe-panel')).toBe(true);
  });

  it('starts the adjustment dock like the menu page', () => {
    const menu = parse('menu.html');
    for (const ctl of words('primary-color accent-color x y scale')) {
      const w = doc.getElementById(`w-adj-${ctl}`) as HTMLInputElement;
      const m = menu.getElementById(`m-adj-${ctl}`) as HTMLInputElement;
      expect([w.type, w.min, w.max, w.step, w.getAttribute('value')]).toEqual([
        m.type,
        m.min,
        m.max,
        m.step,
        m.getAttribute('value'),
      ]);
    }
  });
});

describe('overlay and skill pages', () => {
  it('paints the three chroma swatches', () => {
    const doc = parse('obs.html');
    const swatches = [...doc.querySelectorAll('[data-chroma]')].map((el) => [
      el.getAttribute('data-chroma'),
      el.getAttribute('title'),
    ]);
    expect(swatches).toEqual([
      ['blue', '蓝幕 #0047FF'],
      ['green', '绿幕 #00B140'],
      ['magenta', '品红幕 #FF00FF'],
    ]);
    const css = doc.querySelector('style')!.textContent!;
    for (const [name, colour] of [
      ['blue', '#0047ff'],
      ['green', '#00b140'],
      ['magenta', '#ff00ff'],
    ]) {
      expect(css).toContain(`[data-chroma="${name}"] { background: ${colour}; }`);
    }
  });

  it('sandboxes the skill frame to scripts only, without a referrer', () => {
    const frame = parse('skill-host.html').getElementById('skill-frame') as HTMLIFrameElement;
    expect(frame.getAttribute('sandbox')).toBe('allow-scripts');
    expect(frame.getAttribute('referrerpolicy')).toBe('no-referrer');
    expect(frame.title).toBe('Purrlin Sandboxed Skill');
  });

  it('shows a skill that cannot load in a centred box: rose heading, muted message', () => {
    document.documentElement.innerHTML = parse('skill-host.html').documentElement.innerHTML;
    document.getElementById('skill-error')!.classList.add('visible');
    const style = (id: string) => getComputedStyle(document.getElementById(id)!);
    expect(style('skill-error')).toMatchObject({
      display: 'flex',
      flexDirection: 'column',
      gap: '10px',
      paddingTop: '28px',
      paddingBottom: '28px',
      paddingLeft: '24px',
      paddingRight: '24px',
    });
    expect(style('skill-error-title')).toMatchObject({
      fontSize: '16px',
      color: 'rgb(248, 215, 218)',
    });
    expect(style('skill-error-msg')).toMatchObject({
      fontSize: '13px',
      color: 'rgb(180, 172, 200)',
      maxWidth: '360px',
      lineHeight: '1.5',
    });
  });
});
