#include "platform/linux/dbus/accessibility.h"

#include <atspi/atspi.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

#include "platform/linux/dbus/bus_probe.h"
#include "platform/main_thread.h"

namespace purrlin::platform::gtk {

namespace {

using namespace std::chrono_literals;

// Each method call into another application gives up after this long.
constexpr int CALL_TIMEOUT_MS = 80;
// The whole question, with the trip to the main thread.
constexpr auto ANSWER_WITHIN = 400ms;
// How long the buses get to answer before the library is started.
constexpr auto PROBE_WITHIN = 1s;
constexpr size_t MAX_TEXT_BYTES = 511;

std::string take_text(gchar* s) {
  std::string out = s && std::strlen(s) <= MAX_TEXT_BYTES ? s : "";
  g_free(s);
  return out;
}

class AtspiAccessibility final : public Accessibility {
 public:
  AtspiAccessibility(EventLoop& loop, std::chrono::milliseconds retry_after)
      : loop_(loop), retry_after_(retry_after) {}
  ~AtspiAccessibility() override = default;  // lives as long as the process

  // The calling thread checks the buses, so that the main thread never waits on them.
  bool reachable() override {
    if (!started_) {
      auto now = std::chrono::steady_clock::now();
      if (tried_at_ && now - *tried_at_ < retry_after_) return false;
      tried_at_ = now;
      if (auto probe = probe_accessibility_bus(PROBE_WITHIN); !probe.ok) return off(probe.why);
    }
    auto r = run_on_main_and_wait<bool>(loop_, std::function<bool()>([this] { return start(); }),
                                        ANSWER_WITHIN);
    if (r.value_or(false)) return started_ = true;
    // Once started, a late answer is only this pass's.
    return started_ ? false : off("the accessibility tree does not answer");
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
  // The guard is off for now; the log says so once.
  bool off(const std::string& why) {
    if (!said_off_) std::fprintf(stderr, "[purrlin] password-field guard off: %s\n", why.c_str());
    said_off_ = true;
    return false;
  }

  // Main thread.
  bool start() {
    if (ok_) return true;
    if (!inited_) {
      // A failed start leaves the library believing it started, and its next call without a bus
      // ends the process: undo it, so that the next try starts afresh.
      if (atspi_init() > 1) {
        atspi_exit();
        return false;
      }
      inited_ = true;
    }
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
    if (!ok_ || !focus_) return std::nullopt;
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
  const std::chrono::milliseconds retry_after_;
  // The calling thread's.
  std::optional<std::chrono::steady_clock::time_point> tried_at_;
  bool started_ = false;
  bool said_off_ = false;
  // The main thread's.
  bool inited_ = false;
  bool ok_ = false;
  AtspiEventListener* listener_ = nullptr;
  AtspiAccessible* focus_ = nullptr;
  uint64_t asking_ms_ = 0;  // the calling thread's
};

}  // namespace

std::unique_ptr<Accessibility> make_atspi_accessibility(EventLoop& loop,
                                                        std::chrono::milliseconds retry_after) {
  return std::make_unique<AtspiAccessibility>(loop, retry_after);
}

}  // namespace purrlin::platform::gtk
