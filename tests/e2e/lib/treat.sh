# Treat feeding in the running app (source after xsession.sh; needs X Y W H from pet_geometry).

# hold_pouch_at_mouth "ROWS" "COLS": presses the button at points over the cat (window percentages,
# nearest first) until the treat pill says the cat licks; the button stays held. Fails otherwise.
hold_pouch_at_mouth() {
  local fx fy
  phase() { page 'return document.getElementById("treat-hud-pill").dataset.phase || ""' | tr -d '"'; }
  licking() { [ "$(phase)" = licking ] || [ "$(phase)" = afterglow ]; }
  for fy in $1; do
    for fx in $2; do
      xdotool mousemove $((X + W * fx / 100)) $((Y + H * fy / 100)) mousedown 1
      if WAIT_LIMIT=2 eventually licking; then return 0; fi
      xdotool mouseup 1
    done
  done
  fail "the cat never licked the pouch"
}
