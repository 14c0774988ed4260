# The menu window of the running app, driven with real pointer clicks. Source after xsession.sh,
# once the pet page's scripts can be run (enable_page_eval, start_app).

menu() { page "$1" 0 menu; }
menu_true() { [ "$(menu "return !!($1)")" = true ]; }
until_menu() { wait_for "never true in the menu: $1" menu_true "$1"; }

# Opens the menu beside the cat; MENU is its window.
open_menu() {
  page 'await window.__purrlinIpc.invoke("open_context_menu", {}); return 0' >/dev/null
  MENU=$(wait_window --onlyvisible --name '^Purrlin Menu$')
  until_menu 'document.getElementById("tab-btn-interact") && !document.getElementById("tab-btn-interact").classList.contains("hidden")'
}

# menu_click SELECTOR: a real click in the middle of a menu element, once the pointer is over it.
menu_click() {
  local at g mx my x y
  at=$(menu "const e = document.querySelector('$1');
    if (!e) throw new Error('no $1');
    e.scrollIntoView({ block: 'center' });
    const r = e.getBoundingClientRect();
    return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]")
  g=$(xwininfo -id "$MENU")
  mx=$(awk '/Absolute upper-left X:/{print $4}' <<<"$g"); my=$(awk '/Absolute upper-left Y:/{print $4}' <<<"$g")
  read -r x y < <(python3 -c 'import json,sys; print(*json.loads(sys.argv[1]))' "$at")
  xdotool mousemove $((mx + x)) $((my + y))
  until_menu "document.querySelector('$1').matches(':hover')"
  xdotool click 1
}

# menu_tab NAME: shows a tab of the menu.
menu_tab() {
  menu_click ".menu-tab[data-tab=\"$1\"]"
  until_menu "!document.querySelector('[data-tab-panel=$1]').classList.contains('hidden')"
}

# wait_menu_closed: waits until no menu window is shown.
wait_menu_closed() {
  wait_for "the menu did not close" bash -c "! xdotool search --onlyvisible --name '^Purrlin Menu\$' >/dev/null"
}
