# shellcheck shell=bash
# The pet page's clock in the script's hands (source after xsession.sh; needs the test build's page
# eval). performance.now and the animation frames' time stand still while held and move only as
# far as the script sets them, so what a film shows at a given moment can be photographed however
# slowly the machine draws it.

# install_page_clock: wraps the page's clock, running as before until held.
install_page_clock() {
  page 'if (!window.__testClock) {
      const real = performance.now.bind(performance), raf = window.requestAnimationFrame.bind(window);
      const c = { held: null, shift: 0 };
      c.now = () => c.held ?? real() + c.shift;
      c.hold = () => { c.held = c.now(); };
      c.release = () => { if (c.held !== null) { c.shift = c.held - real(); c.held = null; } };
      performance.now = c.now;
      window.requestAnimationFrame = (cb) => raf(() => cb(c.now()));
      window.__testClock = c;
    }
    return 0' >/dev/null
}
# release_page_clock: the clock runs on from where it was held.
release_page_clock() { page 'window.__testClock.release(); return 0' >/dev/null; }
