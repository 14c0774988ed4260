// The desktop module's entry point: the platform on GTK3, WebKitGTK and X11.
#include <X11/Xlib.h>
#include <gtk/gtk.h>

#include "platform/linux/dbus/accessibility.h"
#include "platform/linux/desktop.h"
#include "platform/linux/linux_shell.h"
#include "platform/linux/x11/xinput.h"
#include "platform/platform.h"

extern "C" __attribute__((visibility("default"))) purrlin::platform::Platform*
purrlin_create_platform(std::string* why) {
  using namespace purrlin::platform;
  // The web processes paint page layers on the CPU: the GL painting path keeps a GPU resource
  // cache of its own (over 10 MB on a software GL) for pages this small, where the CPU is as
  // quick. The web processes inherit it; a user's value wins. Set before GTK starts any thread.
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  XInitThreads();
  if (!gtk_init_check(nullptr, nullptr)) {
    if (why) *why = "cannot open the display";
    return nullptr;
  }
  auto* p = new Platform();
  p->name = "linux";
  auto shell = std::make_unique<gtk::LinuxShell>();
  auto queries = std::make_shared<gtk::XQueries>();
  p->desktop = std::make_unique<gtk::LinuxDesktop>(*shell, queries);
  p->input = std::make_unique<gtk::LinuxInput>(queries);
  p->accessibility = gtk::make_atspi_accessibility(*shell);
  p->shell = std::move(shell);
  return p;
}
