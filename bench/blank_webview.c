/* The anchor of the app's idle and start-up figures: a blank WebKitGTK window of the pet's size.
 * Prints "loaded <ms since start> at unix-ms <wall clock>" when its page has loaded, then stays
 * until ended. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

static gint64 started;

static void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  (void)view;
  (void)data;
  if (event != WEBKIT_LOAD_FINISHED) return;
  printf("loaded %.1f at unix-ms %lld\n", (g_get_monotonic_time() - started) / 1000.0,
         (long long)(g_get_real_time() / 1000));
  fflush(stdout);
}

int main(int argc, char** argv) {
  started = g_get_monotonic_time();
  gtk_init(&argc, &argv);
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(win), 300, 300);
  GtkWidget* view = webkit_web_view_new();
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), NULL);
  gtk_container_add(GTK_CONTAINER(win), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><title>blank</title>", NULL);
  gtk_widget_show_all(win);
  gtk_main();
  return 0;
}
