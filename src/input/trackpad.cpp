#include "input/trackpad.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "core/clock.h"
#include "core/event_names.h"
#include "core/log.h"
#include "core/tasks.h"
#include "input/consumer.h"
#include "input/flags.h"

namespace purrlin::input {

namespace {

using namespace std::chrono_literals;

constexpr uint64_t SLEEP_GAP_MS = 3000;
constexpr uint64_t RECOUNT_MS = 20000;
constexpr uint64_t RECENT_CONTACT_MS = 2000;

bool same_points(const std::vector<PadPoint>& a, const std::vector<PadPoint>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const PadPoint& p, const PadPoint& q) {
                      return p.id == q.id && p.x == q.x && p.y == q.y;
                    });
}

}  // namespace

std::optional<PadPoint> pad_contact(int32_t id, int32_t state, float x, float y_up) {
  if (state != 3 && state != 4) return std::nullopt;
  auto inside = [](float v) { return std::isfinite(v) && v >= -0.25f && v <= 1.25f; };
  if (!inside(x) || !inside(y_up)) return std::nullopt;
  return PadPoint{id, std::clamp(x, 0.0f, 1.0f), std::clamp(1.0f - y_up, 0.0f, 1.0f)};
}

PadPoint pad_centroid(const std::vector<PadPoint>& points) {
  if (points.empty()) return {};
  double x = 0, y = 0;
  for (const auto& p : points) x += p.x, y += p.y;
  return {points.front().id, float(x / double(points.size())), float(y / double(points.size()))};
}

bool is_usable_pad(bool builtin, double width, double height) {
  if (builtin) return true;
  if (!(width >= 1) || !(height >= 1)) return true;
  return width >= height;
}

PadContacts::PadContacts(platform::Input& input, Now now) : input_(input), now_(std::move(now)) {}

PadContacts::~PadContacts() {
  stop();
}

int PadContacts::start() {
  {
    std::lock_guard lock(mu_);
    if (running_ && !started_.empty()) return 0;
    started_.clear();
    active_.reset();
    contacts_.clear();
    lift_deadline_ = 0;
    running_ = true;
  }
  if (!source_) source_ = input_.open(platform::InputSourceKind::Trackpad);
  // The surfaces there at start are announced before start() returns.
  std::expected<void, std::string> started =
      source_ ? source_->start([this](const platform::RawInput& r) { on_record(r); })
              : std::unexpected(std::string("this desktop has no touch surfaces to read"));
  if (!started && started.error() != said_) log_line("trackpad reader off: " + started.error());
  said_ = started ? "" : started.error();
  bool any = false;
  {
    std::lock_guard lock(mu_);
    any = !started_.empty();
    if (!started || !any) {
      running_ = false;
      started_.clear();
    }
  }
  if (started && any) return 0;
  if (started) source_->stop();
  return -1;
}

void PadContacts::stop() {
  {
    std::lock_guard lock(mu_);
    running_ = false;
    started_.clear();
    active_.reset();
    contacts_.clear();
    lift_deadline_ = 0;
  }
  if (source_) source_->stop();
}

int PadContacts::device_count() {
  std::lock_guard lock(mu_);
  return running_ ? int(std::min<size_t>(started_.size(), 8)) : -1;
}

std::vector<PadPoint> PadContacts::snapshot() {
  std::lock_guard lock(mu_);
  return contacts_;
}

std::optional<PadPoint> PadContacts::click() const {
  std::lock_guard lock(mu_);
  if (!running_) return std::nullopt;
  if (!contacts_.empty()) return pad_centroid(contacts_);
  if (lift_deadline_ != 0 && now_() < lift_deadline_) return last_centroid_;
  return std::nullopt;
}

void PadContacts::on_record(const platform::RawInput& r) {
  using K = platform::RawInput::Kind;
  if (r.kind == K::Attached) {
    std::lock_guard lock(mu_);
    if (running_ && started_.size() < 8 && is_usable_pad(r.builtin, r.width, r.height))
      started_.insert(r.device);
    return;
  }
  if (r.kind == K::Detached) {
    frame(r.device, {});
    std::lock_guard lock(mu_);
    started_.erase(r.device);
    return;
  }
  if (r.kind != K::Touch) return;
  std::vector<PadPoint> contacts;
  // Records give y from the top; contacts are filtered as measured from the bottom.
  for (size_t i = 0; i + 3 < r.values.size() && contacts.size() < PAD_MAX_POINTS; i += 4) {
    if (auto p = pad_contact(int32_t(r.values[i]), int32_t(r.values[i + 1]), float(r.values[i + 2]),
                             1.0f - float(r.values[i + 3])))
      contacts.push_back(*p);
  }
  frame(r.device, std::move(contacts));
}

void PadContacts::frame(uint32_t device, std::vector<PadPoint> contacts) {
  std::lock_guard lock(mu_);
  if (!running_ || !started_.contains(device)) return;
  if (!contacts.empty()) {
    active_ = device;
    last_centroid_ = pad_centroid(contacts);
    contacts_ = std::move(contacts);
    lift_deadline_ = 0;
    return;
  }
  // An idle second surface cannot wipe the fingers on the active one.
  if (active_ && *active_ != device) return;
  if (!contacts_.empty()) lift_deadline_ = now_() + PAD_LIFT_WINDOW_MS;
  contacts_.clear();
}

std::optional<std::chrono::milliseconds> TrackpadLoop::pass(uint64_t now, uint64_t wall) {
  // After a sleep the surfaces are read afresh.
  if (started_ && last_wall_ && wall > *last_wall_ && wall - *last_wall_ > SLEEP_GAP_MS) {
    pad_.stop();
    started_ = false;
    count_at_start_ = -1;
  }
  last_wall_ = wall;

  const bool should_run = enabled_ && !guards_.pause_guard.load() && !guards_.private_typing.load();
  if (!should_run && started_) {
    pad_.stop();
    started_ = false;
  }
  if (should_run && started_ && sent_.empty() && now - last_recount_ >= RECOUNT_MS) {
    last_recount_ = now;
    int count = pad_.device_count();
    if (count >= 0 && count != count_at_start_) {
      pad_.stop();
      started_ = false;
    }
  }
  if (should_run && !started_) {
    started_ = pad_.start() == 0;
    count_at_start_ = started_ ? pad_.device_count() : -1;
    last_recount_ = now;
  }

  const bool unavailable = should_run && !started_;
  if (unavailable != devices_.trackpad_unavailable.load()) {
    devices_.trackpad_unavailable.store(unavailable);
    unavailable_(unavailable);
  }

  std::vector<PadPoint> points;
  if (started_) points = pad_.snapshot();
  if (points.size() > PAD_MAX_POINTS) points.resize(PAD_MAX_POINTS);
  if (!points.empty()) last_contact_ = now;
  if (!same_points(points, sent_)) {
    sent_ = points;
    deliver_(points);
  }

  if (!enabled_) return std::nullopt;
  if (!started_) return should_run ? 3000ms : 200ms;
  if (!points.empty()) return 16ms;
  if (last_contact_ != 0 && now - last_contact_ < RECENT_CONTACT_MS) return 16ms;
  return 40ms;
}

void TrackpadLoop::stop() {
  if (started_) pad_.stop();
  started_ = false;
}

void SwitchChannel::send(bool on) {
  {
    std::lock_guard lock(mu_);
    if (closed_) return;
    values_.push_back(on);
  }
  cv_.notify_all();
}

void SwitchChannel::close() {
  {
    std::lock_guard lock(mu_);
    closed_ = true;
  }
  cv_.notify_all();
}

SwitchChannel::Got SwitchChannel::recv(std::optional<std::chrono::milliseconds> timeout) {
  std::unique_lock lock(mu_);
  auto ready = [this] { return !values_.empty() || closed_; };
  if (timeout)
    cv_.wait_for(lock, *timeout, ready);
  else
    cv_.wait(lock, ready);
  Got got;
  if (!values_.empty()) {
    got.value = values_.front();
    values_.pop_front();
  } else {
    got.closed = closed_;
  }
  return got;
}

void run_trackpad_reader(SwitchChannel& channel, PadBackend& pad, const GuardFlags& guards,
                         DeviceFlags& devices, bool enabled, TrackpadLoop::Deliver deliver,
                         TrackpadLoop::Unavailable unavailable) {
  set_thread_name("trackpad");
  TrackpadLoop loop(pad, guards, devices, enabled, std::move(deliver), std::move(unavailable));
  for (;;) {
    std::optional<std::chrono::milliseconds> wait = 500ms;
    // While the display sleeps the reader is left as it is.
    if (!guards.display_asleep.load()) wait = loop.pass(clock::clock_ms(), clock::unix_time_ms());
    auto got = channel.recv(wait);
    if (got.closed) {
      loop.stop();
      return;
    }
    if (got.value) loop.set_enabled(*got.value);
  }
}

TrackpadLoop::Deliver trackpad_delivery(InputHost& host, const OverlayFlags& overlay) {
  return [&host, &overlay](const std::vector<PadPoint>& points) {
    deliver_input_event(host, overlay, ev::Trackpad{points});
  };
}

TrackpadLoop::Unavailable trackpad_unavailable_event(InputHost& host) {
  return [&host](bool unavailable) {
    host.emit("", events::TRACKPAD_UNAVAILABLE, unavailable ? "true" : "false");
  };
}

}  // namespace purrlin::input
