#!/usr/bin/env bash
# The 2D cat's moods in the running app: each expression hotkey (Alt+Shift+0..6) pressed in another
# window changes the cat's face. The page reads its own canvas back (the app's scheme allows it), so
# a busy machine is not slowed further by copying whole screens.
set -euo pipefail
BIN=${PURRLIN_TEST_BIN:?}  # the test build runs scripts in the page
ROOT=${PURRLIN_ROOT:?}
source "$(dirname "$0")/lib/xsession.sh"

start_x_session
xmessage -name other -geometry 300x100+50+50 "type here" >/dev/null 2>&1 & PIDS+=($!)
OTHER=$(wait_window --name '^other$')
xdotool windowactivate --sync "$OTHER" >/dev/null 2>&1 || true
mkdir -p "$WORK/data/purrlin-pet"
printf '{"scale":1.0,"alwaysOnTop":true,"clickThroughLocked":false,"showKeyBubbles":true,"soundEnabled":false,"language":"en-US","keyboardLayout":"65","expressionHotkeys":true,"renderMode":"2d","catBreed":"black"}' \
  >"$WORK/data/purrlin-pet/settings.json"
enable_page_eval
start_app
wait_page_loaded
until_page "typeof window.__niloDispatchCursor === 'function'"
until_page 'document.documentElement.dataset.petEngine === "2d"'
pet_geometry
xdotool mousemove 200 700

# In the page: the drawn cat's head (a share of the canvas), how much of it differs between two
# looks, the idle change (the middle of five looks 0.4 s apart, so a blink does not count), and
# waiting for the head to change no more than when idle.
page 'const c = document.getElementById("pet-canvas");
  const head = () => c.getContext("2d").getImageData(Math.round(0.30 * c.width), Math.round(0.17 * c.height),
    Math.round(0.34 * c.width), Math.round(0.26 * c.height)).data;
  const differ = (a, b) => {
    let n = 0;
    for (let i = 0; i < a.length; i += 4)
      if (Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]),
          Math.abs(a[i + 3] - b[i + 3])) > 24) n++;
    return n / (a.length / 4);
  };
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  window.__head = { idle: 0, before: null,
    async measure() {
      const d = []; let last = head();
      for (let i = 0; i < 5; i++) { await pause(400); const now = head(); d.push(differ(last, now)); last = now; }
      this.idle = d.sort((a, b) => a - b)[2];
      return this.idle;
    },
    async settle() {
      let last = head();
      for (let i = 0; i < 50; i++) {
        await pause(400);
        const now = head();
        if (differ(last, now) <= Math.max(0.01, 1.5 * this.idle)) return true;
        last = now;
      }
      return false;
    },
    // A reaction can be over before the next look from outside (each one a round trip through the
    // app), so the page itself watches the head from the mark on and keeps the largest change.
    mark() {
      clearInterval(this.watch);
      this.before = head(); this.most = 0;
      this.watch = setInterval(() => { this.most = Math.max(this.most, differ(this.before, head())); }, 100);
      return 0;
    },
    changed() { return this.most > Math.max(0.02, 3 * this.idle); },
  };
  return 0' >/dev/null
page 'return window.__head.measure()' >/dev/null
settled() { [ "$(page 'return window.__head.settle()')" = true ]; }
settled || settled || fail "the 2D cat never settled"
# The cat dozes off after a while without input (sooner at night), and on a busy machine the start
# takes that long: the wake hotkey, a key like any other, gives the sleep hotkey an awake cat.
xdotool key --clearmodifiers alt+shift+0
settled || settled || fail "the 2D cat never settled after waking"
# Once more now that it is calm: the first look may have caught the greeting after the start. The
# smaller of two looks, as a groom or a glance during one would raise the bar for every reaction.
IDLE=$(page 'const h = window.__head; h.idle = Math.min(await h.measure(), await h.measure()); return h.idle')
echo "# idle change $IDLE"

# Sleep first so that the wake hotkey has something to change; the others start from a calm cat.
for pair in 6:sleep 0:wake 1:happy 2:angry 3:boop 4:chin 5:dizzy; do
  digit=${pair%%:*} name=${pair#*:}
  page 'return window.__head.mark()' >/dev/null
  xdotool key --clearmodifiers alt+shift+"$digit"
  eventually page_true 'window.__head.changed()' ||
    fail "Alt+Shift+$digit ($name) did not change the 2D cat (idle change $IDLE, largest change $(page 'return window.__head.most'))"
  echo "ok - Alt+Shift+$digit ($name) changes the 2D cat (largest change $(page 'return window.__head.most'))"
  if [ "$name" != sleep ]; then
    xdotool key --clearmodifiers alt+shift+0
    # A second try: on a busy machine one look can come back without a value.
    settled || settled || fail "the cat never settled after $name"
  fi
done
