#include "core/json_record.h"

namespace purrlin::json {

namespace {

std::string invalid_length(size_t n, std::string_view expecting) {
  return "invalid length " + std::to_string(n) + ", expected " + std::string(expecting);
}

}  // namespace

ReadError read_fields(const Node& n, std::string_view name, ArrayForm form,
                      std::span<const FieldSpec> fields) {
  if (!n.is_array() || form == ArrayForm::None) return read_record(n, name, fields);
  const std::string expecting =
      form == ArrayForm::Counted
          ? std::string(name) + " with " + std::to_string(fields.size()) + " elements"
          : std::string(name);
  if (n.items.size() > fields.size()) return invalid_length(n.items.size(), expecting);
  for (size_t i = 0; i < n.items.size(); ++i)
    if (auto err = fields[i].read(n.items[i])) return err;
  for (size_t i = n.items.size(); i < fields.size(); ++i) {
    if (!fields[i].required) continue;
    if (form == ArrayForm::Counted) return invalid_length(i, expecting);
    return "missing field `" + std::string(fields[i].key) + "`";
  }
  return std::nullopt;
}

}  // namespace purrlin::json
