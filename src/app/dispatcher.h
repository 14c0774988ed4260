// The page command dispatcher: exact-name lookup in the command table, argument reading with the
// shell's error texts, inline / task / pool execution, and exactly one answer per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json.h"
#include "core/tasks.h"

namespace purrlin::app {

enum class ArgKind { Bool, Text, Number, UInt, UInt32, TextList, Int32List, Json, Record };
enum class RunMode { Inline, Task, Pool };

struct ArgSpec {
  std::string key;
  ArgKind kind;
  bool optional = false;
  std::string record;  // the record's name for ArgKind::Record
};

struct CommandSpec {
  std::string_view name;
  std::string_view args;  // "key:kind" joined by ";", "?" after the kind marks optional
  RunMode mode;
  std::string_view owner;  // the part of the program whose work this is
  // The user's text for a task that ends without a result (its work threw): the label, ": " and
  // the reason. Empty: "internal error: " and the reason.
  std::string_view task_failure = {};
};

// All page commands, in table order.
std::span<const CommandSpec> command_table();
// The parsed argument list of one row.
std::vector<ArgSpec> parse_arg_specs(std::string_view spec);

// What a successful command answers: compact JSON text, or raw bytes.
struct JsonReply {
  std::string json;
};
struct BytesReply {
  std::string bytes;
};
using Reply = std::variant<JsonReply, BytesReply>;
using Outcome = std::expected<Reply, std::string>;

inline Outcome reply_null() {
  return JsonReply{"null"};
}
inline Outcome reply_text(std::string_view s) {
  std::string out;
  json::append_quoted(out, s);
  return JsonReply{out};
}

// Answers a call exactly once, from any thread; later answers are ignored.
class ReplyHandle {
 public:
  // ok: true with a JSON or bytes body; false with the error text (a JsonReply holding the text).
  using Sink = std::function<void(bool ok, const Reply& body)>;
  explicit ReplyHandle(Sink sink)
      : sink_(std::move(sink)), answered_(std::make_shared<std::atomic<bool>>(false)) {}
  void answer(const Outcome& outcome) const;
  bool answered() const { return answered_->load(); }

 private:
  Sink sink_;
  std::shared_ptr<std::atomic<bool>> answered_;
};

// One call as the shell delivers it.
struct Call {
  std::string command;
  std::optional<json::Value> args;  // the argument object; nothing when a raw byte body came
  std::string bytes;                // the raw body, when `args` is nothing
  std::string window_label;         // the calling window ("" when the web view is not a window)
  ReplyHandle reply;
};

// The arguments of one call after they were read by the command's declared keys.
class Args {
 public:
  bool has(std::string_view key) const;                  // present and not null
  const json::Value& value(std::string_view key) const;  // null when absent
  bool boolean(std::string_view key) const;
  std::optional<bool> opt_boolean(std::string_view key) const;
  std::string text(std::string_view key) const;
  std::optional<std::string> opt_text(std::string_view key) const;
  double number(std::string_view key) const;
  std::optional<double> opt_number(std::string_view key) const;
  uint64_t uint(std::string_view key) const;
  std::optional<uint64_t> opt_uint(std::string_view key) const;
  std::vector<std::string> texts(std::string_view key) const;

  std::string command;
  std::string window_label;
  std::map<std::string, json::Value, std::less<>> values;
};

// The argument-error text of the shell.
std::string arg_error(std::string_view command, std::string_view key, std::string_view reason);

using Body = std::function<Outcome(const Args&)>;

class Dispatcher {
 public:
  explicit Dispatcher(TaskRuntime& runtime);

  // Installs the work of one command (replacing the "not available" answer).
  void set_body(std::string_view name, Body body);

  // True when the name is a command (then the call is answered exactly once, now or from its
  // task); false when it is not (the call is dropped unanswered; the shell answers not-found).
  bool invoke_handler(Call call);

  // Reads `call`'s arguments by the declared keys: the values, or the argument-error text.
  static std::expected<Args, std::string> read_args(const CommandSpec& spec,
                                                    const std::vector<ArgSpec>& specs,
                                                    const Call& call);

 private:
  struct Entry {
    const CommandSpec* spec;
    std::vector<ArgSpec> args;
    Body body;
  };
  void run(const Entry& entry, const Call& call);
  TaskRuntime& runtime_;
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace purrlin::app
