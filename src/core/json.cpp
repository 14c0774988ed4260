#include "core/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace purrlin::json {

std::string format_f64(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, res.ptr - buf);
  bool neg = false;
  if (!sci.empty() && sci[0] == '-') {
    neg = true;
    sci.remove_prefix(1);
  }
  size_t epos = sci.find('e');
  std::string mant(sci.substr(0, epos));
  int exp10 = std::stoi(std::string(sci.substr(epos + 1)));
  std::string digits;
  for (char c : mant)
    if (c != '.') digits += c;
  int n = static_cast<int>(digits.size());
  int k = exp10 - (n - 1);  // value = digits * 10^k
  int kk = n + k;           // position of the decimal point
  std::string out = neg ? "-" : "";
  if (k >= 0 && kk <= 16) {
    out += digits + std::string(k, '0') + ".0";
  } else if (kk > 0 && kk <= 16) {
    out += digits.substr(0, kk) + "." + digits.substr(kk);
  } else if (kk > -5 && kk <= 0) {
    out += "0." + std::string(-kk, '0') + digits;
  } else if (n == 1) {
    out += digits + "e" + std::to_string(kk - 1);
  } else {
    out += digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(kk - 1);
  }
  return out;
}

void append_quoted(std::string& out, std::string_view s) {
  out += '"';
  size_t plain = 0;  // start of the run of characters written as they are
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s, plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default: {
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\u%04x", c);
        out += esc;
      }
    }
  }
  out.append(s, plain, s.size() - plain);
  out += '"';
}

namespace {

template <class J>
void write_value(std::string& out, const J& v, bool pretty, int level) {
  auto newline = [&](int lvl) {
    out += '\n';
    out.append(static_cast<size_t>(lvl) * 2, ' ');
  };
  switch (v.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      out += "null";
      break;
    case nlohmann::json::value_t::boolean:
      out += v.template get<bool>() ? "true" : "false";
      break;
    case nlohmann::json::value_t::number_integer:
      out += std::to_string(v.template get<int64_t>());
      break;
    case nlohmann::json::value_t::number_unsigned:
      out += std::to_string(v.template get<uint64_t>());
      break;
    case nlohmann::json::value_t::number_float:
      out += format_f64(v.template get<double>());
      break;
    case nlohmann::json::value_t::string:
      append_quoted(out, v.template get_ref<const std::string&>());
      break;
    case nlohmann::json::value_t::binary:
      out += "null";
      break;
    case nlohmann::json::value_t::array: {
      if (v.empty()) {
        out += "[]";
        break;
      }
      out += '[';
      bool first = true;
      for (const auto& item : v) {
        if (!first) out += ',';
        first = false;
        if (pretty) newline(level + 1);
        write_value(out, item, pretty, level + 1);
      }
      if (pretty) newline(level);
      out += ']';
      break;
    }
    case nlohmann::json::value_t::object: {
      if (v.empty()) {
        out += "{}";
        break;
      }
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ',';
        first = false;
        if (pretty) newline(level + 1);
        append_quoted(out, it.key());
        out += pretty ? ": " : ":";
        write_value(out, it.value(), pretty, level + 1);
      }
      if (pretty) newline(level);
      out += '}';
      break;
    }
  }
}

template <class J>
std::string write(const J& v, bool pretty) {
  std::string out;
  write_value(out, v, pretty, 0);
  return out;
}

class NodeBuilder {
 public:
  Node root;
  std::string error;
  size_t error_pos = 0;
  bool too_deep = false;

  bool null() { return put(Node{}); }
  bool boolean(bool b) {
    Node n;
    n.kind = Node::Kind::Bool;
    n.b = b;
    return put(std::move(n));
  }
  bool number_integer(int64_t i) {
    Node n;
    n.kind = Node::Kind::Int;
    n.i = i;
    return put(std::move(n));
  }
  bool number_unsigned(uint64_t u) {
    Node n;
    n.kind = Node::Kind::UInt;
    n.u = u;
    return put(std::move(n));
  }
  bool number_float(double f, const std::string& raw) {
    Node n;
    n.kind = Node::Kind::Float;
    n.f = f;
    n.s = raw;
    return put(std::move(n));
  }
  bool string(std::string& s) {
    Node n;
    n.kind = Node::Kind::String;
    n.s = std::move(s);
    return put(std::move(n));
  }
  bool binary(std::vector<uint8_t>&) { return put(Node{}); }
  bool start_object(size_t) { return open(Node::Kind::Object); }
  bool end_object() { return close(); }
  bool start_array(size_t) { return open(Node::Kind::Array); }
  bool end_array() { return close(); }
  bool key(std::string& k) {
    stack_.back()->keys.push_back(k);
    return true;
  }
  bool parse_error(size_t pos, const std::string& token, const nlohmann::detail::exception& ex) {
    error_pos = pos;
    error = detail::parse_error_text(token, ex.what());
    return false;
  }

 private:
  std::vector<Node*> stack_;

  bool put(Node n) {
    if (stack_.empty()) {
      root = std::move(n);
    } else {
      stack_.back()->items.push_back(std::move(n));
    }
    return true;
  }
  bool open(Node::Kind k) {
    if (stack_.size() >= MAX_DEPTH) {
      too_deep = true;
      return false;
    }
    Node n;
    n.kind = k;
    if (stack_.empty()) {
      root = std::move(n);
      stack_.push_back(&root);
    } else {
      stack_.back()->items.push_back(std::move(n));
      stack_.push_back(&stack_.back()->items.back());
    }
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
};

}  // namespace

std::string write_compact(const Value& v) {
  return write(v, false);
}
std::string write_compact(const Ordered& v) {
  return write(v, false);
}
std::string write_pretty(const Value& v) {
  return write(v, true);
}
std::string write_pretty(const Ordered& v) {
  return write(v, true);
}

const Node* Node::find(std::string_view key) const {
  for (size_t i = 0; i < keys.size() && i < items.size(); ++i)
    if (keys[i] == key) return &items[i];
  return nullptr;
}

std::expected<Node, std::string> parse_strict(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return std::unexpected("expected value at line 1 column 1");
  NodeBuilder b;
  bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &b,
                                      nlohmann::json::input_format_t::json, true);
  if (b.too_deep) return std::unexpected(detail::too_deep_error(text));
  if (!ok) {
    if (b.error.empty()) b.error = "invalid JSON";
    return std::unexpected(
        detail::at_line_col(text, b.error, b.error_pos > 0 ? b.error_pos - 1 : 0));
  }
  return std::move(b.root);
}

Node to_node(const Value& v) {
  Node n;
  switch (v.type()) {
    case Value::value_t::boolean:
      n.kind = Node::Kind::Bool;
      n.b = v.get<bool>();
      break;
    case Value::value_t::number_integer:
      n.kind = Node::Kind::Int;
      n.i = v.get<int64_t>();
      if (n.i >= 0) {
        n.kind = Node::Kind::UInt;
        n.u = static_cast<uint64_t>(n.i);
      }
      break;
    case Value::value_t::number_unsigned:
      n.kind = Node::Kind::UInt;
      n.u = v.get<uint64_t>();
      break;
    case Value::value_t::number_float:
      n.kind = Node::Kind::Float;
      n.f = v.get<double>();
      break;
    case Value::value_t::string:
      n.kind = Node::Kind::String;
      n.s = v.get<std::string>();
      break;
    case Value::value_t::array:
      n.kind = Node::Kind::Array;
      for (const auto& item : v) n.items.push_back(to_node(item));
      break;
    case Value::value_t::object:
      n.kind = Node::Kind::Object;
      for (auto it = v.begin(); it != v.end(); ++it) {
        n.keys.push_back(it.key());
        n.items.push_back(to_node(it.value()));
      }
      break;
    default:
      break;
  }
  return n;
}

Value to_value(const Node& n) {
  switch (n.kind) {
    case Node::Kind::Null:
      return nullptr;
    case Node::Kind::Bool:
      return n.b;
    case Node::Kind::Int:
      return n.i;
    case Node::Kind::UInt:
      return n.u;
    case Node::Kind::Float:
      return n.f;
    case Node::Kind::String:
      return n.s;
    case Node::Kind::Array: {
      Value a = Value::array();
      for (const auto& item : n.items) a.push_back(to_value(item));
      return a;
    }
    case Node::Kind::Object: {
      Value o = Value::object();
      for (size_t i = 0; i < n.keys.size() && i < n.items.size(); ++i)
        o[n.keys[i]] = to_value(n.items[i]);
      return o;
    }
  }
  return nullptr;
}

std::string describe(const Node& n) {
  switch (n.kind) {
    case Node::Kind::Null:
      return "null";
    case Node::Kind::Bool:
      return std::string("boolean `") + (n.b ? "true" : "false") + "`";
    case Node::Kind::Int:
      return "integer `" + std::to_string(n.i) + "`";
    case Node::Kind::UInt:
      return "integer `" + std::to_string(n.u) + "`";
    case Node::Kind::Float:
      return "floating point `" + format_f64(n.f) + "`";
    case Node::Kind::String: {
      std::string q;
      append_quoted(q, n.s);
      return "string " + q;
    }
    case Node::Kind::Array:
      return "sequence";
    case Node::Kind::Object:
      return "map";
  }
  return "value";
}

std::string invalid_type(const Node& n, std::string_view expected) {
  return "invalid type: " + describe(n) + ", expected " + std::string(expected);
}

std::expected<bool, std::string> read_bool(const Node& n) {
  if (n.kind != Node::Kind::Bool) return std::unexpected(invalid_type(n, "a boolean"));
  return n.b;
}

std::expected<double, std::string> read_f64(const Node& n) {
  switch (n.kind) {
    case Node::Kind::Int:
      return static_cast<double>(n.i);
    case Node::Kind::UInt:
      return static_cast<double>(n.u);
    case Node::Kind::Float:
      return n.f;
    default:
      return std::unexpected(invalid_type(n, "f64"));
  }
}

std::expected<int64_t, std::string> read_int(const Node& n, int64_t lo, int64_t hi,
                                             std::string_view type_name) {
  auto out_of_range = [&] {
    return std::unexpected("invalid value: " + describe(n) + ", expected " +
                           std::string(type_name));
  };
  if (n.kind == Node::Kind::Int) {
    if (n.i < lo || n.i > hi) return out_of_range();
    return n.i;
  }
  if (n.kind == Node::Kind::UInt) {
    if (n.u > static_cast<uint64_t>(hi)) return out_of_range();
    return static_cast<int64_t>(n.u);
  }
  return std::unexpected(invalid_type(n, type_name));
}

std::expected<uint64_t, std::string> read_uint(const Node& n, uint64_t hi,
                                               std::string_view type_name) {
  if (n.kind == Node::Kind::UInt) {
    if (n.u > hi)
      return std::unexpected("invalid value: " + describe(n) + ", expected " +
                             std::string(type_name));
    return n.u;
  }
  if (n.kind == Node::Kind::Int)
    return std::unexpected("invalid value: " + describe(n) + ", expected " +
                           std::string(type_name));
  return std::unexpected(invalid_type(n, type_name));
}

std::expected<std::string, std::string> read_string(const Node& n) {
  if (n.kind != Node::Kind::String) return std::unexpected(invalid_type(n, "a string"));
  return n.s;
}

std::expected<std::vector<std::string>, std::string> read_string_list(const Node& n) {
  if (n.kind != Node::Kind::Array) return std::unexpected(invalid_type(n, "a sequence"));
  std::vector<std::string> out;
  out.reserve(n.items.size());
  for (const auto& item : n.items) {
    auto s = read_string(item);
    if (!s) return std::unexpected(s.error());
    out.push_back(std::move(*s));
  }
  return out;
}

std::optional<std::string> read_record(const Node& n, std::string_view expecting,
                                       std::span<const FieldSpec> fields) {
  if (n.kind != Node::Kind::Object) return invalid_type(n, expecting);
  // The spelling each field was met under: none yet, its key or its alias.
  enum class Met : uint8_t { No, Key, Alias };
  std::vector<Met> seen(fields.size(), Met::No);
  for (size_t m = 0; m < n.keys.size() && m < n.items.size(); ++m) {
    for (size_t f = 0; f < fields.size(); ++f) {
      const bool as_key = fields[f].key == n.keys[m];
      if (!as_key && (fields[f].alias.empty() || fields[f].alias != n.keys[m])) continue;
      const Met met = as_key ? Met::Key : Met::Alias;
      if (seen[f] != Met::No)
        return "duplicate field `" + (seen[f] == met ? n.keys[m] : std::string(fields[f].key)) +
               "`";
      seen[f] = met;
      if (auto err = fields[f].read(n.items[m])) return err;
      break;
    }
  }
  for (size_t f = 0; f < fields.size(); ++f)
    if (fields[f].required && seen[f] == Met::No)
      return "missing field `" + std::string(fields[f].key) + "`";
  return std::nullopt;
}

}  // namespace purrlin::json
