/* The floors of the pet's cost figures (bench/pet_cost.sh): the least a window of the pet's size
 * can cost showing a changing picture, built from the same GTK and WebKitGTK the app links.
 *
 *   bench_floor_window MODE [--fps N] [--size WxH] [--keys]
 *
 * MODE is one of
 *   blank     a transparent WebKit window with an empty page (nothing redrawn)
 *   canvas2d  the same page redrawing a 2D canvas N times a second
 *   webgl     the same page redrawing a WebGL canvas with one triangle N times a second
 *   cairo     a transparent GTK window drawn with cairo N times a second (no WebKit)
 * Each redraw is paced as the pet's frame loop paces an idle frame: a timer, then an animation
 * frame. With --keys (canvas2d and webgl) a key pressed in the window also draws a frame at once,
 * with a large square in another colour: the floor of the key-to-screen figure.
 * Prints "ready" once the page has loaded (or the window is mapped); on SIGHUP it prints
 * "frames N" with the frames drawn so far. */
#include <glib-unix.h>
#include <math.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char* PAGE_HEAD =
    "<!doctype html><html><head><style>html,body{margin:0;background:transparent;overflow:hidden}"
    "canvas{display:block;width:100vw;height:100vh}</style></head><body><canvas id=c></canvas>"
    "<script>\nconst FPS = %d, KEYS = %d;\n";

/* Shared by both canvases, before the drawing that defines draw(t, key): the first frame is
 * asked for at once, and drawn after the page's script has run. */
static const char* PAGE_LOOP =
    "window.framesDrawn = 0;\n"
    "const cv = document.getElementById('c');\n"
    "cv.width = Math.round(innerWidth * devicePixelRatio);\n"
    "cv.height = Math.round(innerHeight * devicePixelRatio);\n"
    "let keyed = 0, pending = false;\n"
    "function frame(t) { pending = false; draw(t, keyed); window.framesDrawn++; }\n"
    "function ask() { if (!pending) { pending = true; requestAnimationFrame(frame); } }\n"
    "if (FPS > 0) (function tick() { ask(); setTimeout(tick, 1000 / FPS); })();\n"
    "if (KEYS) addEventListener('keydown', () => { keyed++; ask(); });\n";

static const char* CANVAS2D =
    "const g = cv.getContext('2d');\n"
    "function draw(t, k) {\n"
    "  g.clearRect(0, 0, cv.width, cv.height);\n"
    "  g.fillStyle = '#553322';\n"
    "  g.beginPath();\n"
    "  g.ellipse(cv.width / 2, cv.height * 0.6 + 3 * Math.sin(t / 700), cv.width / 4, cv.height / 5,"
    " 0, 0, 2 * Math.PI);\n"
    "  g.fill();\n"
    "  if (k % 2) { g.fillStyle = '#22aa44'; g.fillRect(20, 20, cv.width / 3, cv.height / 3); }\n"
    "}\n";

static const char* WEBGL =
    "const gl = cv.getContext('webgl', { alpha: true, premultipliedAlpha: true });\n"
    "const sh = (type, src) => { const s = gl.createShader(type); gl.shaderSource(s, src);"
    " gl.compileShader(s); return s; };\n"
    "const prog = gl.createProgram();\n"
    "gl.attachShader(prog, sh(gl.VERTEX_SHADER, 'attribute vec2 p; uniform float a;"
    " void main() { gl_Position = vec4(cos(a) * p.x - sin(a) * p.y, sin(a) * p.x + cos(a) * p.y,"
    " 0.0, 1.0); }'));\n"
    "gl.attachShader(prog, sh(gl.FRAGMENT_SHADER, 'precision mediump float; uniform vec4 c;"
    " void main() { gl_FragColor = c; }'));\n"
    "gl.linkProgram(prog); gl.useProgram(prog);\n"
    "gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());\n"
    "gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, 0.6, -0.5, -0.4, 0.5, -0.4]),"
    " gl.STATIC_DRAW);\n"
    "gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);\n"
    "const ua = gl.getUniformLocation(prog, 'a'), uc = gl.getUniformLocation(prog, 'c');\n"
    "function draw(t, k) {\n"
    "  gl.viewport(0, 0, cv.width, cv.height);\n"
    "  gl.clearColor(0, 0, 0, 0); gl.clear(gl.COLOR_BUFFER_BIT);\n"
    "  gl.uniform1f(ua, k % 2 ? 1.2 : 0.05 * Math.sin(t / 700));\n"
    "  if (k % 2) gl.uniform4f(uc, 0.13, 0.67, 0.27, 1); else gl.uniform4f(uc, 0.33, 0.2, 0.13, 1);\n"
    "  gl.drawArrays(gl.TRIANGLES, 0, 3);\n"
    "}\n";

static int fps = 10;
static long cairo_frames;
static WebKitWebView* web;

static void on_count(GObject* view, GAsyncResult* result, gpointer data) {
  (void)data;
  JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, NULL);
  printf("frames %d\n", v ? jsc_value_to_int32(v) : -1);
  fflush(stdout);
  if (v) g_object_unref(v);
}

static gboolean on_hup(gpointer data) {
  (void)data;
  if (web) {
    webkit_web_view_evaluate_javascript(web, "window.framesDrawn || 0", -1, NULL, NULL, NULL,
                                        on_count, NULL);
  } else {
    printf("frames %ld\n", cairo_frames);
    fflush(stdout);
  }
  return G_SOURCE_CONTINUE;
}

static void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  (void)view;
  (void)data;
  if (event != WEBKIT_LOAD_FINISHED) return;
  printf("ready\n");
  fflush(stdout);
}

static gboolean cairo_draw(GtkWidget* w, cairo_t* cr, gpointer data) {
  (void)data;
  int width = gtk_widget_get_allocated_width(w), height = gtk_widget_get_allocated_height(w);
  double t = g_get_monotonic_time() / 1000.0;
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_source_rgb(cr, 0x55 / 255.0, 0x33 / 255.0, 0x22 / 255.0);
  cairo_save(cr);
  cairo_translate(cr, width / 2.0, height * 0.6 + 3 * sin(t / 700));
  cairo_scale(cr, width / 4.0, height / 5.0);
  cairo_arc(cr, 0, 0, 1, 0, 2 * G_PI);
  cairo_restore(cr);
  cairo_fill(cr);
  cairo_frames++;
  return TRUE;
}

static gboolean cairo_tick(gpointer area) {
  gtk_widget_queue_draw(GTK_WIDGET(area));
  return G_SOURCE_CONTINUE;
}

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  int width = 420, height = 440, keys = 0;
  for (int i = 2; i < argc; i++) {
    if (strcmp(argv[i], "--fps") == 0 && i + 1 < argc) fps = atoi(argv[++i]);
    else if (strcmp(argv[i], "--size") == 0 && i + 1 < argc)
      sscanf(argv[++i], "%dx%d", &width, &height);
    else if (strcmp(argv[i], "--keys") == 0) keys = 1;
  }
  const char* body = strcmp(mode, "canvas2d") == 0 ? CANVAS2D
                     : strcmp(mode, "webgl") == 0  ? WEBGL
                                                   : NULL;
  if (!body && strcmp(mode, "blank") != 0 && strcmp(mode, "cairo") != 0) {
    fprintf(stderr, "usage: %s blank|canvas2d|webgl|cairo [--fps N] [--size WxH] [--keys]\n",
            argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(win), "floor");
  gtk_window_set_decorated(GTK_WINDOW(win), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(win), width, height);
  gtk_widget_set_app_paintable(win, TRUE);
  GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(win));
  if (rgba) gtk_widget_set_visual(win, rgba);
  g_unix_signal_add(SIGHUP, on_hup, NULL);
  if (strcmp(mode, "cairo") == 0) {
    GtkWidget* area = gtk_drawing_area_new();
    g_signal_connect(area, "draw", G_CALLBACK(cairo_draw), NULL);
    gtk_container_add(GTK_CONTAINER(win), area);
    if (fps > 0) g_timeout_add(1000 / fps, cairo_tick, area);
    gtk_widget_show_all(win);
    printf("ready\n");
    fflush(stdout);
  } else {
    web = WEBKIT_WEB_VIEW(webkit_web_view_new());
    /* As the app's pet window: 2D canvases on the CPU, a clear background. */
    webkit_settings_set_enable_2d_canvas_acceleration(webkit_web_view_get_settings(web), FALSE);
    if (getenv("FLOOR_CONSOLE"))
      g_object_set(webkit_web_view_get_settings(web), "enable-write-console-messages-to-stdout", TRUE, NULL);
    GdkRGBA clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(web, &clear);
    g_signal_connect(web, "load-changed", G_CALLBACK(on_load), NULL);
    gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(web));
    GString* html = g_string_new(NULL);
    if (body) {
      g_string_printf(html, PAGE_HEAD, fps, keys);
      g_string_append(html, PAGE_LOOP);
      g_string_append(html, body);
      g_string_append(html, "</script></body></html>");
    } else {
      g_string_assign(html, "<!doctype html><style>html{background:transparent}</style>");
    }
    webkit_web_view_load_html(web, html->str, NULL);
    g_string_free(html, TRUE);
    gtk_widget_show_all(win);
  }
  gtk_main();
  return 0;
}
