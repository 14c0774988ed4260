// The page side of the bridge, injected at document start into every page of every window. The
// modules of frontend/src/shell wrap it; pages never talk to the message handler directly.
#pragma once

#include <string_view>

namespace purrlin::platform::gtk {

inline constexpr std::string_view BRIDGE_SCRIPT = R"js((() => {
  if (window.__purrlinIpc) return;
  const handler = window.webkit.messageHandlers.purrlin;
  const token = __PURRLIN_TOKEN__;
  const listeners = new Map();
  let nextId = 1;
  const fromB64 = (s) => Uint8Array.from(atob(s), (c) => c.charCodeAt(0));
  const decode = (r) => (r[0] === "b" ? fromB64(r.slice(1)) : JSON.parse(r.slice(1)));
  const reason = (e) => (typeof e === "string" ? e : e && e.message !== undefined ? e.message : String(e));
  const ipc = {
    label: __PURRLIN_LABEL__,
    softwareGl: __PURRLIN_SOFTWARE_GL__,
    invoke(cmd, args) {
      if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) return ipc.invokeBytes(cmd, args, {});
      const msg = JSON.stringify({ c: cmd, a: args === undefined ? {} : args, t: token });
      return handler.postMessage(msg).then(decode, (e) => { throw reason(e); });
    },
    async invokeBytes(cmd, body, headers) {
      const r = await fetch("purrlin://localhost/__ipc/" + encodeURIComponent(cmd),
                            { method: "POST", body, headers: { ...(headers || {}), "x-purrlin-token": token } });
      if (!r.ok) throw await r.text();
      const type = r.headers.get("content-type") || "";
      return type.startsWith("application/json") ? r.json() : new Uint8Array(await r.arrayBuffer());
    },
    listen(event, fn) {
      const id = nextId++;
      listeners.set(id, { event, fn });
      return id;
    },
    unlisten(id) { listeners.delete(id); },
    event(event, payload) {
      for (const [id, l] of [...listeners]) {
        if (l.event !== event) continue;
        try { l.fn({ event, id, payload }); } catch (e) { console.error(e); }
      }
    },
  };
  Object.defineProperty(window, "__purrlinIpc", { value: Object.freeze(ipc) });
})();)js";

}  // namespace purrlin::platform::gtk
