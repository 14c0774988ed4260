// Records declared once as field tables: the key, the member, its codec, whether it is required,
// whether it is left out of the written record when empty, and a second spelling read as the same
// field. One reader and one writer serve every record declared this way:
//
// - reading: unknown keys are skipped, a key given twice fails, a value of the wrong kind fails
//   the whole read, then the first missing required field does; the record starts from the value
//   the caller passes (its defaults), so fields left out keep it;
// - writing: every field with a member, in table order.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/json.h"
#include "core/json_codec.h"
#include "core/log.h"

namespace purrlin::json {

struct FieldOptions {
  bool required = false;
  bool omit_empty = false;      // an absent optional or an empty map or list is not written
  std::string_view alias = {};  // another spelling read as this field, never written
  // A value of the wrong kind leaves the field as the read started it (its default) instead of
  // failing the whole record, and says so in one line: for a field of a stored file that is
  // cheap to lose alone and dear to lose with the rest.
  bool default_when_wrong = false;
};

template <class R>
struct Field {
  std::string_view key;
  FieldOptions options;
  std::function<ReadError(const Node&, R&)> read;
  std::function<void(Ordered&, const R&)> write;  // empty: the key is read and checked only
};

template <class R, class T>
Field<R> field(std::string_view key, T R::*member, const std::type_identity_t<Codec<T>>& c,
               FieldOptions options = {}) {
  return {key, options, [member, read = c.read](const Node& n, R& r) { return read(n, r.*member); },
          [key, member, write = c.write, omit = options.omit_empty](Ordered& o, const R& r) {
            const T& v = r.*member;
            if constexpr (requires { v.has_value(); }) {
              if (omit && !v) return;
            } else if constexpr (requires { v.empty(); }) {
              if (omit && v.empty()) return;
            } else {
              static_cast<void>(omit);  // only values that can be empty are left out
            }
            o[std::string(key)] = write(v);
          }};
}

template <class R, class T>
Field<R> field(std::string_view key, T R::*member, FieldOptions options = {}) {
  return field(key, member, codec<T>(), options);
}

// A key whose value must read as a T but is kept nowhere.
template <class R, class T>
Field<R> checked(std::string_view key, const Codec<T>& c, FieldOptions options = {}) {
  return {key,
          options,
          [read = c.read](const Node& n, R&) {
            T ignored{};
            return read(n, ignored);
          },
          {}};
}

// Whether a record may also come as an array of its values in field order (which may stop early;
// the values left out are missing fields).
enum class ArrayForm {
  None,
  // Too many values fail as "invalid length n, expected <name>"; a required field left out as
  // "missing field `key`".
  Prefix,
  // Both fail as "invalid length n, expected <name> with <fields> elements", n being the number
  // of values or the required field's place.
  Counted,
};

template <class R>
struct Record {
  std::string_view name;  // "struct X": what another kind of value is said to fall short of
  std::vector<Field<R>> fields;
  ArrayForm array_form = ArrayForm::None;
  bool field_in_errors = false;  // a value's error ends with " in field `key`"
};

// The record reader over field specs (json.h) built from a table: its array forms, then
// `read_record`.
ReadError read_fields(const Node& n, std::string_view name, ArrayForm form,
                      std::span<const FieldSpec> fields);

template <class R>
ReadError read_into(const Node& n, const Record<R>& record, R& out) {
  std::vector<FieldSpec> specs;
  specs.reserve(record.fields.size());
  for (const auto& f : record.fields) {
    specs.push_back({f.key, f.options.required,
                     [&f, &out, &record](const Node& v) -> ReadError {
                       auto err = f.read(v, out);
                       if (err && f.options.default_when_wrong) {
                         log_line(std::string(record.name) + ": `" + std::string(f.key) + "` (" +
                                  *err + ") keeps its default");
                         return std::nullopt;
                       }
                       if (err && record.field_in_errors)
                         *err += " in field `" + std::string(f.key) + "`";
                       return err;
                     },
                     f.options.alias});
  }
  return read_fields(n, record.name, record.array_form, specs);
}

template <class R>
Ordered write_record(const R& r, const Record<R>& record) {
  Ordered o = Ordered::object();
  for (const auto& f : record.fields)
    if (f.write) f.write(o, r);
  return o;
}

// A record as a value of another record; `fresh` gives where each read starts (default: R{}).
template <class R>
Codec<R> record_codec(const Record<R>& record,
                      const std::type_identity_t<std::function<R()>>& fresh = {}) {
  return {[&record, fresh](const Node& n, R& out) -> ReadError {
            R r = fresh ? fresh() : R{};
            if (auto err = read_into(n, record, r)) return err;
            out = std::move(r);
            return std::nullopt;
          },
          [&record](const R& r) { return write_record(r, record); }};
}

// Parses a whole text as one record, starting from `start`.
template <class R>
std::expected<R, std::string> parse_record(std::string_view text, const Record<R>& record,
                                           R start = R{}) {
  auto node = parse_strict(text);
  if (!node) return std::unexpected(node.error());
  if (auto err = read_into(*node, record, start)) return std::unexpected(*err);
  return start;
}

}  // namespace purrlin::json
