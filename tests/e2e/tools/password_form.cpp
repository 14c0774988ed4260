// A small form for the password-field guard's test, in one window titled "Password form": a name
// field, a password field that hides what is typed, and a plain field whose placeholder asks for a
// password (as a web login form's may). Sending it "name", "password" or "login" on standard input
// moves the keyboard focus to that field.
#include <gtk/gtk.h>

#include <cstring>

namespace {

GtkWidget* name_entry = nullptr;
GtkWidget* password_entry = nullptr;
GtkWidget* login_entry = nullptr;

void focus_field(const char* field) {
  if (std::strcmp(field, "name") == 0) gtk_widget_grab_focus(name_entry);
  if (std::strcmp(field, "password") == 0) gtk_widget_grab_focus(password_entry);
  if (std::strcmp(field, "login") == 0) gtk_widget_grab_focus(login_entry);
}

gboolean on_line(GIOChannel* ch, GIOCondition, gpointer) {
  gchar* line = nullptr;
  gsize len = 0;
  if (g_io_channel_read_line(ch, &line, &len, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    gtk_main_quit();
    return FALSE;
  }
  g_strstrip(line);
  focus_field(line);
  g_free(line);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(win), "Password form");
  gtk_window_set_default_size(GTK_WINDOW(win), 320, 120);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  name_entry = gtk_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(name_entry), "Name");
  password_entry = gtk_entry_new();
  gtk_entry_set_visibility(GTK_ENTRY(password_entry), FALSE);
  login_entry = gtk_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(login_entry), "Password");
  gtk_container_add(GTK_CONTAINER(box), name_entry);
  gtk_container_add(GTK_CONTAINER(box), password_entry);
  gtk_container_add(GTK_CONTAINER(box), login_entry);
  gtk_container_add(GTK_CONTAINER(win), box);
  g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GIOChannel* in = g_io_channel_unix_new(0);
  g_io_add_watch(in, GIOCondition(G_IO_IN | G_IO_HUP), on_line, nullptr);
  gtk_widget_show_all(win);
  if (argc > 1) focus_field(argv[1]);
  gtk_main();
  return 0;
}
