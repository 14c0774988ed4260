// The web-view application shell, whole: what a platform makes. Its parts are interfaces of their
// own, one concept each, and code that needs one part takes only that one.
#pragma once

#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "platform/page_events.h"
#include "platform/tray.h"
#include "platform/web_view.h"
#include "platform/window_host.h"

namespace purrlin::platform {

class Shell : public EventLoop,
              public WindowHost,
              public WebViews,
              public PageEvents,
              public Tray,
              public Dialogs,
              public Clipboard {};

}  // namespace purrlin::platform
