// The trackpad reader: the fingers on the touch surfaces as "trackpad" records for the pet page,
// and the point a trackpad click was made at.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "input/records.h"
#include "platform/input.h"

namespace purrlin::input {

class InputHost;
struct DeviceFlags;
struct GuardFlags;
struct OverlayFlags;

inline constexpr size_t PAD_MAX_POINTS = 16;
inline constexpr uint64_t PAD_LIFT_WINDOW_MS = 140;

// One contact record: state 3 or 4 is a finger on the surface; x and y are 0..1 with y from the
// bottom edge. A contact well outside the surface, or not touching, is none.
std::optional<PadPoint> pad_contact(int32_t id, int32_t state, float x, float y_up);
// Identifier of the first point, mean of x and of y.
PadPoint pad_centroid(const std::vector<PadPoint>& points);
// A surface is read when it is built in, or not taller than wide (or of unknown size).
bool is_usable_pad(bool builtin, double width, double height);

// What the reader thread drives; PadContacts in the app.
class PadBackend {
 public:
  virtual ~PadBackend() = default;
  virtual int start() = 0;
  virtual void stop() = 0;
  virtual int device_count() = 0;
  virtual std::vector<PadPoint> snapshot() = 0;
};

// The contacts of the touch surfaces over the platform's trackpad source: started and stopped by
// the reader thread, asked by the input consumer for the click point.
class PadContacts final : public PadBackend {
 public:
  using Now = std::function<uint64_t()>;
  PadContacts(platform::Input& input, Now now);
  ~PadContacts() override;
  // 0 when at least one surface is read (also when already started), −1 when none can be.
  int start() override;
  void stop() override;
  // Surfaces read now; −1 when not started.
  int device_count() override;
  std::vector<PadPoint> snapshot() override;
  // The fingers' centroid, or where they lifted less than 140 ms ago.
  std::optional<PadPoint> click() const;

  // One frame of a surface (the source's thread).
  void on_record(const platform::RawInput& r);

 private:
  void frame(uint32_t device, std::vector<PadPoint> contacts);

  platform::Input& input_;
  Now now_;
  std::unique_ptr<platform::InputSource> source_;
  mutable std::mutex mu_;
  bool running_ = false;
  std::set<uint32_t> started_;
  std::optional<uint32_t> active_;
  std::vector<PadPoint> contacts_;
  PadPoint last_centroid_;
  uint64_t lift_deadline_ = 0;
  std::string said_;  // why the surfaces could not be read, said once
};

// The reader thread's decisions, one pass at a time.
class TrackpadLoop {
 public:
  using Deliver = std::function<void(const std::vector<PadPoint>&)>;
  using Unavailable = std::function<void(bool)>;
  // Pauses with the guards; writes whether the trackpad could not be read into `devices`.
  TrackpadLoop(PadBackend& pad, const GuardFlags& guards, DeviceFlags& devices, bool enabled,
               Deliver deliver, Unavailable unavailable)
      : pad_(pad),
        guards_(guards),
        devices_(devices),
        enabled_(enabled),
        deliver_(std::move(deliver)),
        unavailable_(std::move(unavailable)) {}
  void set_enabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }
  bool started() const { return started_; }
  // `now` is the uptime clock, `wall` the wall clock, both in ms. Returns the wait before the next
  // pass; nothing means until the switch changes.
  std::optional<std::chrono::milliseconds> pass(uint64_t now, uint64_t wall);
  void stop();

 private:
  PadBackend& pad_;
  const GuardFlags& guards_;
  DeviceFlags& devices_;
  bool enabled_;
  Deliver deliver_;
  Unavailable unavailable_;
  bool started_ = false;
  int count_at_start_ = -1;
  uint64_t last_recount_ = 0, last_contact_ = 0;
  std::optional<uint64_t> last_wall_;
  std::vector<PadPoint> sent_;
};

// The trackpad switch: `trackpadEnabled` as it changes, to the reader thread. Never blocks.
class SwitchChannel {
 public:
  struct Got {
    std::optional<bool> value;
    bool closed = false;
  };
  void send(bool on);
  void close();
  // Waits up to `timeout` (forever when nothing) for a value.
  Got recv(std::optional<std::chrono::milliseconds> timeout);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<bool> values_;
  bool closed_ = false;
};

// The reader thread's body: runs until the switch channel closes.
void run_trackpad_reader(SwitchChannel& channel, PadBackend& pad, const GuardFlags& guards,
                         DeviceFlags& devices, bool enabled, TrackpadLoop::Deliver deliver,
                         TrackpadLoop::Unavailable unavailable);

// "trackpad" records through the page delivery path, and the unavailable flag as an event.
TrackpadLoop::Deliver trackpad_delivery(InputHost& host, const OverlayFlags& overlay);
TrackpadLoop::Unavailable trackpad_unavailable_event(InputHost& host);

}  // namespace purrlin::input
