/* The anchor of the app's idle and start-up figures: a blank WebKitGTK window of the pet's size.
 * Prints "loaded <ms since start> at unix-ms <wall clock>" when its page has loaded, then stays
 * until ended.
 * With "--eval N" it is the anchor of the key-to-page figure instead: once loaded it runs N tiny
 * scripts one after another, each timed from webkit_web_view_evaluate_javascript to its result
 * back in this process, prints "eval median <ms> p99 <ms>" and quits. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

static gint64 started;
static int evals_wanted;
static int evals_done;
static double* eval_ms;
static gint64 eval_at;

static int by_value(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static void next_eval(WebKitWebView* view);

static void on_eval(GObject* view, GAsyncResult* result, gpointer data) {
  (void)data;
  JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, NULL);
  if (v) g_object_unref(v);
  eval_ms[evals_done++] = (g_get_monotonic_time() - eval_at) / 1000.0;
  if (evals_done < evals_wanted) return next_eval(WEBKIT_WEB_VIEW(view));
  qsort(eval_ms, (size_t)evals_done, sizeof *eval_ms, by_value);
  printf("eval median %.3f p99 %.3f\n", eval_ms[evals_done / 2],
         eval_ms[(int)(0.99 * (evals_done - 1) + 0.5)]);
  fflush(stdout);
  gtk_main_quit();
}

static void next_eval(WebKitWebView* view) {
  eval_at = g_get_monotonic_time();
  webkit_web_view_evaluate_javascript(view, "1", -1, NULL, NULL, NULL, on_eval, NULL);
}

static void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  (void)data;
  if (event != WEBKIT_LOAD_FINISHED) return;
  printf("loaded %.1f at unix-ms %lld\n", (g_get_monotonic_time() - started) / 1000.0,
         (long long)(g_get_real_time() / 1000));
  fflush(stdout);
  if (evals_wanted > 0) next_eval(view);
}

int main(int argc, char** argv) {
  started = g_get_monotonic_time();
  if (argc > 2 && g_strcmp0(argv[1], "--eval") == 0) evals_wanted = atoi(argv[2]);
  if (evals_wanted > 0) eval_ms = g_new(double, evals_wanted);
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
