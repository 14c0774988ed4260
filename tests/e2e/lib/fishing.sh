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
