// Shows the app's tray icon alone, for the tray tests: prints "tray ready" once built and
// "activated" for every activation; "paused" on standard input switches the tooltip.
#include <gtk/gtk.h>

#include <cstdio>

#include "app/tray.h"
#include "platform/linux/indicator_tray.h"

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const char* lang = argc > 1 ? argv[1] : "en-US";
  auto tray = purrlin::platform::gtk::IndicatorTray::create(
      {.id = std::string(purrlin::app::TRAY_ID),
       .png = purrlin::app::tray_icon_png(),
       .tooltip = purrlin::app::tray_tooltip_text(lang, false),
       .item_label = "Menu",
       .on_activate = [] {
         std::printf("activated\n");
         std::fflush(stdout);
       }});
  if (!tray) {
    std::fprintf(stderr, "tray failed: %s\n", tray.error().c_str());
    return 1;
  }
  GIOChannel* in = g_io_channel_unix_new(0);
  g_io_add_watch(
      in, GIOCondition(G_IO_IN | G_IO_HUP),
      +[](GIOChannel* ch, GIOCondition, gpointer data) -> gboolean {
        gchar* line = nullptr;
        if (g_io_channel_read_line(ch, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
          gtk_main_quit();
          return FALSE;
        }
        auto* t = static_cast<purrlin::platform::gtk::IndicatorTray*>(data);
        t->set_tooltip(purrlin::app::tray_tooltip_text("en-US", g_str_has_prefix(line, "paused")));
        g_free(line);
        return TRUE;
      },
      tray->get());
  std::printf("tray ready\n");
  std::fflush(stdout);
  gtk_main();
  return 0;
}
