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

# wait_screen CMD...: polls screen copies until CMD (given the copy) succeeds; status 1 when the
# wait's bound passes first. The last copy is $WORK/screen.xwd.
wait_screen() { eventually screen_passes "$@"; }
screen_passes() {
  cp "$FB" "$WORK/screen.xwd"
  "$@" "$WORK/screen.xwd"
}
# The cat's dark body fills the middle of the window once a frame is on screen.
body_share() { $XWD stats "$1" $((X + W * 2 / 5)) $((Y + H * 2 / 5)) $((W / 5)) $((H / 6)) 13 13 15 24; }
drawn() { python3 -c "import sys; sys.exit(0 if $(body_share "$1") > 0.8 else 1)"; }

# measure_idle [X Y W H]: sets HX HY HW HH to that part of the screen, by default the pet's head and
# neck, where the props sit and the reactions show (a smaller crop is also quicker to compare), and
# IDLE to how much of it changes by itself (breathing, the gaze) between two copies 0.4 s apart: the
# third smallest of nine, so a blink or an idle act that starts meanwhile does not count.
measure_idle() {
  if [ $# -eq 4 ]; then
    HX=$1 HY=$2 HW=$3 HH=$4
  else
    HX=$((X + W / 4)) HY=$Y HW=$((W / 2)) HH=$((H / 2))
  fi
  local diffs=()
  cp "$FB" "$WORK/last.xwd"
  for _ in 1 2 3 4 5 6 7 8 9; do
    sleep 0.4
    cp "$FB" "$WORK/now.xwd"
    diffs+=("$($XWD diff "$WORK/last.xwd" "$WORK/now.xwd" "$HX" "$HY" "$HW" "$HH" 24)")
    cp "$WORK/now.xwd" "$WORK/last.xwd"
  done
  IDLE=$(printf '%s\n' "${diffs[@]}" | sort -g | sed -n 3p)
  # Breathing and the gaze never change more of the head than this; more means the cat was busy.
  IDLE=$(python3 -c "print(min($IDLE, 0.02))")
}
# settle: waits until the head changes no more than when idle; the calm copy is $WORK/last.xwd.
settle() {
  cp "$FB" "$WORK/last.xwd"
  eventually calm_since_last
}
calm_since_last() {
  local d
  sleep 0.4
  cp "$FB" "$WORK/now.xwd"
  d=$($XWD diff "$WORK/last.xwd" "$WORK/now.xwd" "$HX" "$HY" "$HW" "$HH" 24)
  cp "$WORK/now.xwd" "$WORK/last.xwd"
  python3 -c "import sys; sys.exit(0 if $d <= max(0.01, 1.5 * $IDLE) else 1)"
}
# changed COPY: the head differs from $WORK/before.xwd well beyond its idle change.
changed() {
  python3 -c "import sys; sys.exit(0 if $($XWD diff "$WORK/before.xwd" "$1" "$HX" "$HY" "$HW" "$HH" 24) > max(0.02, 3 * $IDLE) else 1)"
}
