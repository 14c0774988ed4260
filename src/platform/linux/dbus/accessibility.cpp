#include "platform/linux/dbus/accessibility.h"

#include <atspi/atspi.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>

#include "platform/main_thread.h"

namespace purrlin::platform::gtk {

namespace {

using namespace std::chrono_literals;

// Each method call into another application gives up after this long.
constexpr int CALL_TIMEOUT_MS = 80;
// The whole question, with the trip to the main thread.
constexpr auto ANSWER_WITHIN = 400ms;
// A bus that did not answer in time is asked again after this long: on a busy machine the first
// answer may be late, and the password guard must not stay off for the rest of the session.
constexpr auto RETRY_AFTER = 2s;
constexpr size_t MAX_TEXT_BYTES = 511;

std::string take_text(gchar* s) {
  std::string out = s && std::strlen(s) <= MAX_TEXT_BYTES ? s : "";
  g_free(s);
  return out;
}

class AtspiAccessibility final : public Accessibility {
 public:
  explicit AtspiAccessibility(EventLoop& loop) : loop_(loop) {}
  ~AtspiAccessibility() override = default;  // lives as long as the process

  bool reachable() override {
    auto r = run_on_main_and_wait<bool>(loop_, std::function<bool()>([this] { return start(); }),
                                        ANSWER_WITHIN);
    return r.value_or(false);
  }

  std::optional<AccessibleFocus> focused() override {
    using Answer = std::pair<std::optional<AccessibleFocus>, uint64_t>;
    auto r = run_on_main_and_wait<Answer>(loop_, std::function<Answer()>([this] {
                                            auto t0 = std::chrono::steady_clock::now();
                                            auto focus = describe_focus();
                                            auto took = std::chrono::steady_clock::now() - t0;
                                            return Answer{focus, uint64_t(took / 1ms)};
                                          }),
                                          ANSWER_WITHIN);
    asking_ms_ = r ? r->second : 0;
    return r ? r->first : std::nullopt;
  }

  uint64_t asking_ms() const override { return asking_ms_; }

 private:
  // Main thread.
  bool start() {
    if (ok_) return true;
    auto now = std::chrono::steady_clock::now();
    if (tried_at_ && now - *tried_at_ < RETRY_AFTER) return false;
    tried_at_ = now;
    if (atspi_init() > 1) return false;
    atspi_set_timeout(CALL_TIMEOUT_MS, 15000);
    GError* err = nullptr;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (desktop) {
      atspi_accessible_get_child_count(desktop, &err);
      g_object_unref(desktop);
    }
    if (!desktop || err) {
      if (err) g_error_free(err);
      return false;
    }
    if (!listener_)
      listener_ = atspi_event_listener_new(&AtspiAccessibility::on_focus, this, nullptr);
    ok_ = atspi_event_listener_register(listener_, "object:state-changed:focused", &err);
    if (err) g_error_free(err);
    return ok_;
  }

  static void on_focus(AtspiEvent* e, void* self) {
    auto* me = static_cast<AtspiAccessibility*>(self);
    if (e->source) {
      if (e->detail1) {
        if (me->focus_) g_object_unref(me->focus_);
        me->focus_ = ATSPI_ACCESSIBLE(g_object_ref(e->source));
      } else if (me->focus_ == e->source) {
        g_object_unref(me->focus_);
        me->focus_ = nullptr;
      }
    }
    g_boxed_free(ATSPI_TYPE_EVENT, e);
  }

  std::optional<AccessibleFocus> describe_focus() {
    if (!start() || !focus_) return std::nullopt;
    AtspiAccessible* a = focus_;
    GError* err = nullptr;
    AtspiRole role = atspi_accessible_get_role(a, &err);
    if (err) {
      g_error_free(err);
      return std::nullopt;
    }
    AccessibleFocus f;
    using R = AccessibleFocus::Role;
    switch (role) {
      case ATSPI_ROLE_PASSWORD_TEXT:
        f.role = R::SecureText;
        return f;
      case ATSPI_ROLE_TEXT:
      case ATSPI_ROLE_ENTRY:
        f.role = R::Text;
        break;
      case ATSPI_ROLE_COMBO_BOX:
        f.role = R::ComboBox;
        break;
      default:
        return f;
    }
    f.role_description = take_text(atspi_accessible_get_localized_role_name(a, nullptr));
    f.labels.push_back(take_text(atspi_accessible_get_description(a, nullptr)));
    std::string placeholder;
    if (GHashTable* attrs = atspi_accessible_get_attributes(a, nullptr)) {
      if (auto* v = static_cast<const char*>(g_hash_table_lookup(attrs, "placeholder-text")))
        placeholder = std::strlen(v) <= MAX_TEXT_BYTES ? v : "";
      g_hash_table_unref(attrs);
    }
    f.labels.push_back(placeholder);
    f.labels.push_back(take_text(atspi_accessible_get_name(a, nullptr)));
    return f;
  }

  EventLoop& loop_;
  bool ok_ = false;
  std::optional<std::chrono::steady_clock::time_point> tried_at_;
  AtspiEventListener* listener_ = nullptr;
  AtspiAccessible* focus_ = nullptr;
  uint64_t asking_ms_ = 0;  // the calling thread's
};

}  // namespace

std::unique_ptr<Accessibility> make_atspi_accessibility(EventLoop& loop) {
  return std::make_unique<AtspiAccessibility>(loop);
}

}  // namespace purrlin::platform::gtk
