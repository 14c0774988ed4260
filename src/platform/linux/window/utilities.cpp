// Small desktop services of the shell: a message dialog and the clipboard.
#include <gtk/gtk.h>

#include "platform/linux/linux_shell.h"

namespace purrlin::platform::gtk {

void LinuxShell::message_dialog(std::string_view title, std::string_view text,
                                std::string_view button) {
  std::string t(title), x(text), b(button);
  // Posted, never run inside the caller, and not modal: no loop of its own waits on the user, so
  // nothing the caller holds is held while the message shows.
  post([t, x, b] {
    GtkWidget* d = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), GTK_MESSAGE_INFO,
                                          GTK_BUTTONS_NONE, "%s", x.c_str());
    gtk_dialog_add_button(GTK_DIALOG(d), b.c_str(), GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    gtk_window_set_keep_above(GTK_WINDOW(d), TRUE);
    gtk_window_set_title(GTK_WINDOW(d), t.c_str());
    g_signal_connect(d, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(d);
  });
}

std::optional<std::string> LinuxShell::read_clipboard() {
  return query<std::optional<std::string>>(
      []() -> std::optional<std::string> {
        gchar* t = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
        if (!t) return std::nullopt;
        std::string s(t);
        g_free(t);
        return s;
      },
      std::nullopt);
}

void LinuxShell::write_clipboard(std::string_view text) {
  std::string s(text);
  on_main([s] {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), s.c_str(), int(s.size()));
  });
}

}  // namespace purrlin::platform::gtk
