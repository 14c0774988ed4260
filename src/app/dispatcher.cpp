#include "app/dispatcher.h"

#include <limits>

#include "core/log.h"

namespace purrlin::app {

void ReplyHandle::answer(const Outcome& outcome) const {
  if (answered_->exchange(true)) return;
  if (outcome) {
    sink_(true, *outcome);
  } else {
    sink_(false, JsonReply{outcome.error()});
  }
}

std::string arg_error(std::string_view command, std::string_view key, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(reason);
}

std::vector<ArgSpec> parse_arg_specs(std::string_view spec) {
  static const std::pair<std::string_view, ArgKind> KINDS[] = {
      {"bool", ArgKind::Bool},        {"text", ArgKind::Text},     {"number", ArgKind::Number},
      {"uint", ArgKind::UInt},        {"uint32", ArgKind::UInt32}, {"texts", ArgKind::TextList},
      {"int32s", ArgKind::Int32List}, {"json", ArgKind::Json},
  };
  std::vector<ArgSpec> out;
  while (!spec.empty()) {
    auto end = spec.find(';');
    auto item = spec.substr(0, end);
    spec = end == std::string_view::npos ? std::string_view{} : spec.substr(end + 1);
    auto colon = item.find(':');
    ArgSpec a{std::string(item.substr(0, colon)), ArgKind::Record};
    auto kind = item.substr(colon + 1);
    if (kind.ends_with('?')) {
      a.optional = true;
      kind.remove_suffix(1);
    }
    a.record = std::string(kind);
    for (const auto& [word, k] : KINDS)
      if (kind == word) {
        a.kind = k;
        a.record.clear();
      }
    out.push_back(std::move(a));
  }
  return out;
}

namespace {

// The reader's message when `v` is not of the argument's kind.
std::optional<std::string> check_kind(const ArgSpec& a, const json::Value& v) {
  auto n = json::to_node(v);
  auto err = [](auto r) -> std::optional<std::string> {
    return r ? std::nullopt : std::optional(r.error());
  };
  switch (a.kind) {
    case ArgKind::Bool:
      return err(json::read_bool(n));
    case ArgKind::Text:
      return err(json::read_string(n));
    case ArgKind::Number:
      return err(json::read_f64(n));
    case ArgKind::UInt:
      return err(json::read_uint(n, std::numeric_limits<uint64_t>::max(), "u64"));
    case ArgKind::UInt32:
      return err(json::read_uint(n, 4294967295u, "u32"));
    case ArgKind::TextList:
      return err(json::read_string_list(n));
    case ArgKind::Int32List:
      if (!n.is_array()) return json::invalid_type(n, "a sequence");
      for (const auto& item : n.items)
        if (auto e = err(json::read_int(item, std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max(), "i32")))
          return e;
      return std::nullopt;
    case ArgKind::Json:
    case ArgKind::Record:  // read_record_arg
      return std::nullopt;
  }
  return std::nullopt;
}

using Read = std::expected<json::Value, std::string>;
using ItemReader = Read (*)(const json::Node&);

Read read_number(const json::Node& n) {
  auto v = json::read_f64(n);
  if (!v) return std::unexpected(v.error());
  return json::Value(*v);
}

// A rectangle of the tail picker: exactly four numbers [x0, y0, x1, y1].
Read read_rect(const json::Node& n) {
  constexpr std::string_view EXPECTING = "an array of length 4";
  if (!n.is_array()) return std::unexpected(json::invalid_type(n, EXPECTING));
  if (n.items.size() != 4)
    return std::unexpected("invalid length " + std::to_string(n.items.size()) + ", expected " +
                           std::string(EXPECTING));
  json::Value out = json::Value::array();
  for (const auto& item : n.items) {
    auto v = read_number(item);
    if (!v) return v;
    out.push_back(std::move(*v));
  }
  return out;
}

// A record whose fields all have one kind, given as an object by its keys or as an array of its
// fields in order. Either way the body sees the object form.
struct FieldRecord {
  std::string_view name;
  std::span<const std::string_view> keys;
  ItemReader item;
};

Read read_field_record(const FieldRecord& r, const json::Node& n) {
  const std::string expecting = "struct " + std::string(r.name);
  json::Value out = json::Value::object();
  if (n.is_array()) {
    if (n.items.size() != r.keys.size())
      return std::unexpected("invalid length " + std::to_string(n.items.size()) + ", expected " +
                             expecting + " with " + std::to_string(r.keys.size()) + " elements");
    for (size_t i = 0; i < r.keys.size(); ++i) {
      auto v = r.item(n.items[i]);
      if (!v) return v;
      out[std::string(r.keys[i])] = std::move(*v);
    }
    return out;
  }
  std::vector<json::FieldSpec> fields;
  for (auto key : r.keys) {
    fields.push_back(
        {key, true, [&out, &r, key](const json::Node& v) -> std::optional<std::string> {
           auto read = r.item(v);
           if (!read) return read.error();
           out[std::string(key)] = std::move(*read);
           return std::nullopt;
         }});
  }
  if (auto e = json::read_record(n, expecting, fields)) return std::unexpected(*e);
  return out;
}

constexpr std::string_view HORIZONTAL_KEYS[] = {"left", "right"};
constexpr std::string_view TAIL_PICKER_KEYS[] = {"toolbar", "keyboard", "closeButton"};
const FieldRecord FIELD_RECORDS[] = {
    {"VisualHorizontalBounds", HORIZONTAL_KEYS, read_number},
    {"TailPickerBounds", TAIL_PICKER_KEYS, read_rect},
};

// A record argument: the records read here are checked field by field and passed on in their
// object form; the others are objects that their command's owner reads.
Read read_record_arg(const ArgSpec& a, const json::Value& v) {
  auto n = json::to_node(v);
  for (const auto& r : FIELD_RECORDS)
    if (r.name == a.record) return read_field_record(r, n);
  if (!n.is_object()) return std::unexpected(json::invalid_type(n, "struct " + a.record));
  return v;
}

}  // namespace

std::expected<Args, std::string> Dispatcher::read_args(const CommandSpec& spec,
                                                       const std::vector<ArgSpec>& specs,
                                                       const Call& call) {
  Args args;
  args.command = std::string(spec.name);
  args.window_label = call.window_label;
  for (const auto& a : specs) {
    if (!call.args) {
      return std::unexpected(arg_error(spec.name, a.key,
                                       "command " + std::string(spec.name) +
                                           " expected a value for key " + a.key +
                                           " but the IPC call used a bytes payload"));
    }
    const json::Value* v = nullptr;
    if (call.args->is_object()) {
      auto it = call.args->find(a.key);
      if (it != call.args->end()) v = &*it;
    }
    if (!v) {
      if (a.optional) continue;
      return std::unexpected(
          arg_error(spec.name, a.key,
                    "command " + std::string(spec.name) + " missing required key " + a.key));
    }
    if (v->is_null() && (a.optional || a.kind == ArgKind::Json)) {
      if (a.kind == ArgKind::Json) args.values[a.key] = nullptr;
      continue;
    }
    if (a.kind == ArgKind::Record) {
      auto r = read_record_arg(a, *v);
      if (!r) return std::unexpected(arg_error(spec.name, a.key, r.error()));
      args.values[a.key] = std::move(*r);
      continue;
    }
    if (auto e = check_kind(a, *v)) return std::unexpected(arg_error(spec.name, a.key, *e));
    args.values[a.key] = *v;
  }
  return args;
}

Dispatcher::Dispatcher(TaskRuntime& runtime) : runtime_(runtime) {
  for (const auto& spec : command_table()) {
    Entry e{&spec, parse_arg_specs(spec.args), nullptr};
    entries_.emplace(std::string(spec.name), std::move(e));
  }
}

void Dispatcher::set_body(std::string_view name, Body body) {
  auto it = entries_.find(name);
  if (it == entries_.end()) fatal("no command named " + std::string(name));
  it->second.body = std::move(body);
}

void Dispatcher::run(const Entry& entry, const Call& call) {
  auto args = read_args(*entry.spec, entry.args, call);
  if (!args) {
    call.reply.answer(std::unexpected(args.error()));
    return;
  }
  if (!entry.body) {
    call.reply.answer(std::unexpected(std::string(entry.spec->name) + " is not available: the " +
                                      std::string(entry.spec->owner) +
                                      " is not part of this build yet"));
    return;
  }
  try {
    call.reply.answer(entry.body(*args));
  } catch (const std::exception& e) {
    log_line(std::string(entry.spec->name) + " failed: " + e.what());
    std::string_view label = entry.spec->task_failure;
    call.reply.answer(std::unexpected(
        (label.empty() ? std::string("internal error") : std::string(label)) + ": " + e.what()));
  }
}

bool Dispatcher::invoke_handler(Call call) {
  auto it = entries_.find(call.command);
  if (it == entries_.end()) return false;
  const Entry& entry = it->second;
  switch (entry.spec->mode) {
    case RunMode::Inline:
      run(entry, call);
      break;
    case RunMode::Task:
      runtime_.spawn([this, &entry, call = std::move(call)] { run(entry, call); });
      break;
    case RunMode::Pool:
      runtime_.spawn_blocking([this, &entry, call = std::move(call)] { run(entry, call); });
      break;
  }
  return true;
}

// ---- Args ----

bool Args::has(std::string_view key) const {
  auto it = values.find(key);
  return it != values.end() && !it->second.is_null();
}

const json::Value& Args::value(std::string_view key) const {
  static const json::Value NONE;
  auto it = values.find(key);
  return it == values.end() ? NONE : it->second;
}

bool Args::boolean(std::string_view key) const {
  return value(key).get<bool>();
}
std::optional<bool> Args::opt_boolean(std::string_view key) const {
  return has(key) ? std::optional(boolean(key)) : std::nullopt;
}
std::string Args::text(std::string_view key) const {
  return value(key).get<std::string>();
}
std::optional<std::string> Args::opt_text(std::string_view key) const {
  return has(key) ? std::optional(text(key)) : std::nullopt;
}
double Args::number(std::string_view key) const {
  return value(key).get<double>();
}
std::optional<double> Args::opt_number(std::string_view key) const {
  return has(key) ? std::optional(number(key)) : std::nullopt;
}
uint64_t Args::uint(std::string_view key) const {
  return value(key).get<uint64_t>();
}
std::optional<uint64_t> Args::opt_uint(std::string_view key) const {
  return has(key) ? std::optional(uint(key)) : std::nullopt;
}
std::vector<std::string> Args::texts(std::string_view key) const {
  return value(key).get<std::vector<std::string>>();
}

}  // namespace purrlin::app
