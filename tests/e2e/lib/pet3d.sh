# Shared steps of the scripts that watch the 3D cat in the running app (source after xsession.sh).

# start_pet_3d SETTINGS-JSON: another window with the keyboard focus, then the app with these
# settings, once its pet page shows the 3D engine; sets WIN X Y W H (pet_geometry).
start_pet_3d() {
  start_x_session
  xmessage -name other -geometry 300x100+50+50 "type here" >/dev/null 2>&1 & PIDS+=($!)
  OTHER=$(wait_window --name '^other$')
  xdotool windowactivate --sync "$OTHER" >/dev/null 2>&1 || true
  mkdir -p "$WORK/data/purrlin-pet"
  printf '%s' "$1" >"$WORK/data/purrlin-pet/settings.json"
  enable_page_eval
  start_app
  wait_page_loaded
  until_page "typeof window.__niloDispatchInput === 'function'"
  until_page 'document.documentElement.dataset.petEngine === "3d"'
  pet_geometry
}

# wait_screen CMD...: polls screen copies until CMD (given the copy) succeeds, for up to 20 s.
wait_screen() {
  for _ in $(seq 200); do
    cp "$FB" "$WORK/screen.xwd"
    "$@" "$WORK/screen.xwd" && return 0
    sleep 0.1
  done
  return 1
}
# The cat's dark body fills the middle of the window once a frame is on screen.
body_share() { $XWD stats "$1" $((X + W * 2 / 5)) $((Y + H * 2 / 5)) $((W / 5)) $((H / 6)) 13 13 15 24; }
drawn() { python3 -c "import sys; sys.exit(0 if $(body_share "$1") > 0.8 else 1)"; }
