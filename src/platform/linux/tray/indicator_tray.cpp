#include "platform/linux/tray/indicator_tray.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <unistd.h>

#include <filesystem>
#include <map>

namespace purrlin::platform::gtk {

struct IndicatorTray::Impl {
  AppIndicator* indicator = nullptr;
  GtkWidget* menu = nullptr;
  GtkWidget* item = nullptr;
  std::function<void()> on_activate;
  std::function<void(std::string)> on_item;
  std::map<std::string, GtkWidget*, std::less<>> submenus;
  std::map<std::string, GtkWidget*, std::less<>> entries;  // items and submenu heads by id
  std::filesystem::path icon_dir;
};

namespace {

bool png_decodes(std::string_view png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return false;
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(),
                                    nullptr) &&
            gdk_pixbuf_loader_close(loader, nullptr) &&
            gdk_pixbuf_loader_get_pixbuf(loader) != nullptr;
  if (!ok) gdk_pixbuf_loader_close(loader, nullptr);
  g_object_unref(loader);
  return ok;
}

// Made with its state before the handler is connected: setting a check item's state activates it.
GtkWidget* make_item(IndicatorTray::Impl& im, const TrayItem& t) {
  GtkWidget* item = nullptr;
  if (t.checked) {
    item = gtk_check_menu_item_new_with_label(t.label.c_str());
    gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(item), TRUE);
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), *t.checked);
  } else {
    item = gtk_menu_item_new_with_label(t.label.c_str());
  }
  g_object_set_data_full(G_OBJECT(item), "purrlin-id", g_strdup(t.id.c_str()), g_free);
  g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* mi, gpointer p) {
                     auto* impl = static_cast<IndicatorTray::Impl*>(p);
                     auto* id =
                         static_cast<const char*>(g_object_get_data(G_OBJECT(mi), "purrlin-id"));
                     if (impl->on_item && id) impl->on_item(id);
                   }),
                   &im);
  return item;
}

}  // namespace

std::expected<std::unique_ptr<IndicatorTray>, std::string> IndicatorTray::create(Config c) {
  if (!png_decodes(c.png)) return std::unexpected(std::string("tray icon is not a PNG image"));

  // The host loads the icon by name from a folder: one private folder per process.
  std::string tmpl =
      (std::filesystem::path(g_get_user_runtime_dir()) / "purrlin-tray-XXXXXX").string();
  if (!g_mkdtemp(tmpl.data())) {
    tmpl = (std::filesystem::temp_directory_path() / "purrlin-tray-XXXXXX").string();
    if (!g_mkdtemp(tmpl.data())) return std::unexpected(std::string(g_strerror(errno)));
  }
  std::filesystem::path dir = tmpl;
  GError* err = nullptr;
  std::string file = (dir / (c.id + ".png")).string();
  if (!g_file_set_contents(file.c_str(), c.png.data(), gssize(c.png.size()), &err)) {
    std::string msg = err->message;
    g_error_free(err);
    return std::unexpected(msg);
  }

  std::unique_ptr<IndicatorTray> tray(new IndicatorTray());
  auto& im = *(tray->impl_ = std::make_unique<Impl>());
  im.icon_dir = dir;
  im.on_activate = std::move(c.on_activate);
  im.indicator = app_indicator_new_with_path(
      c.id.c_str(), c.id.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS, dir.c_str());
  app_indicator_set_title(im.indicator, c.tooltip.c_str());
  im.menu = gtk_menu_new();
  g_object_ref_sink(im.menu);
  im.item = gtk_menu_item_new_with_label(c.item_label.c_str());
  g_signal_connect(im.item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer p) {
                     auto* impl = static_cast<Impl*>(p);
                     if (impl->on_activate) impl->on_activate();
                   }),
                   &im);
  gtk_menu_shell_append(GTK_MENU_SHELL(im.menu), im.item);
  im.on_item = std::move(c.on_item);
  for (auto& t : c.items) {
    GtkWidget* item = make_item(im, t);
    gtk_menu_shell_append(GTK_MENU_SHELL(im.menu), item);
    im.entries[t.id] = item;
  }
  for (auto& sm : c.submenus) {
    GtkWidget* head = gtk_menu_item_new_with_label(sm.label.c_str());
    im.entries[sm.id] = head;
    GtkWidget* sub = gtk_menu_new();
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(head), sub);
    gtk_menu_shell_append(GTK_MENU_SHELL(im.menu), head);
    im.submenus[sm.id] = sub;
  }
  gtk_widget_show_all(im.menu);
  app_indicator_set_menu(im.indicator, GTK_MENU(im.menu));
  app_indicator_set_secondary_activate_target(im.indicator, im.item);
  app_indicator_set_status(im.indicator, APP_INDICATOR_STATUS_ACTIVE);
  return tray;
}

IndicatorTray::~IndicatorTray() {
  if (!impl_) return;
  if (impl_->indicator) g_object_unref(impl_->indicator);
  if (impl_->menu) g_object_unref(impl_->menu);
  std::error_code ec;
  std::filesystem::remove_all(impl_->icon_dir, ec);
}

void IndicatorTray::set_tooltip(std::string_view tooltip) {
  app_indicator_set_title(impl_->indicator, std::string(tooltip).c_str());
}

void IndicatorTray::set_submenu(std::string_view submenu, const std::vector<TrayItem>& items) {
  auto it = impl_->submenus.find(submenu);
  if (it == impl_->submenus.end()) return;
  GtkWidget* sub = it->second;
  GList* old = gtk_container_get_children(GTK_CONTAINER(sub));
  for (GList* l = g_list_last(old); l; l = l->prev) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(old);
  for (auto& t : items) {
    GtkWidget* item = make_item(*impl_, t);
    gtk_menu_shell_append(GTK_MENU_SHELL(sub), item);
    gtk_widget_show(item);
  }
}

void IndicatorTray::set_entry_label(std::string_view entry, std::string_view label) {
  if (auto it = impl_->entries.find(entry); it != impl_->entries.end())
    gtk_menu_item_set_label(GTK_MENU_ITEM(it->second), std::string(label).c_str());
}

void IndicatorTray::set_item_label(std::string_view label) {
  gtk_menu_item_set_label(GTK_MENU_ITEM(impl_->item), std::string(label).c_str());
}

}  // namespace purrlin::platform::gtk
