# Shared steps of the fishing scripts (source after xsession.sh, once the page is loaded).

# hud KEY: a value the fishing scene publishes on its canvas (phase, stage, card, cardAt, banner).
hud() { page "return document.getElementById('fishing-hud-canvas').dataset.$1 || ''" | tr -d '"'; }
# fishing_command CMD: a command as the menu relays it ({ action: ... }).
fishing_command() { page "await window.__purrlinIpc.invoke('fishing_command_from_menu', { cmd: $1 }); return 0" >/dev/null; }
# choose_breed ID: the cat the menu would choose.
choose_breed() {
  page "const s = await window.__purrlinIpc.invoke('get_settings');
    return (await window.__purrlinIpc.invoke('update_settings', { patch: { ...s, catBreed: '$1' } })).catBreed" >/dev/null
}
# record_hud: the page keeps each change of the scene's phase and banner in window.__hud
# ({ phase, banner }), so that a state shorter than a look from outside is still seen.
record_hud() {
  page 'const c = document.getElementById("fishing-hud-canvas"); window.__hud = [];
    const note = () => {
      const h = { phase: c.dataset.phase || "", banner: c.dataset.banner || "" }, l = window.__hud.at(-1);
      if (!l || l.phase !== h.phase || l.banner !== h.banner) window.__hud.push(h);
    };
    note();
    new MutationObserver(note).observe(c, { attributes: true, attributeFilter: ["data-phase", "data-banner"] });
    return 0' >/dev/null
}
# hud_mark: how many changes the page has kept, to look at those after it.
hud_mark() { page 'return window.__hud.length'; }
# seen_since MARK EXPR / until_seen MARK EXPR: a change after MARK had EXPR true of it (h).
seen_since() { page_true "window.__hud.slice($1).some((h) => $2)"; }
until_seen() { wait_for "never seen in the game since change $1: $2" seen_since "$1" "$2"; }
# arm_bite_hold: the next bite holds the page's clock (install_page_clock, lib/page_clock.sh) the
# frame it shows, so that it waits for the press however long a busy machine takes to deliver it;
# release_page_clock lets the game go on.
arm_bite_hold() {
  page 'const c = document.getElementById("fishing-hud-canvas");
    const o = new MutationObserver(() => {
      if (c.dataset.phase !== "bite") return;
      o.disconnect();
      window.__testClock.hold();
    });
    o.observe(c, { attributes: true, attributeFilter: ["data-phase"] });
    return 0' >/dev/null
}
