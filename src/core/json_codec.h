// Codecs: how one value of a record is read from a strict node and written as ordered JSON, with
// the record reader's error texts. `codec<T>()` gives the codec of a value type; the composite
// codecs build lists, maps, fixed arrays and optional values from the codec of their items.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/json.h"

namespace purrlin::json {

using ReadError = std::optional<std::string>;  // the error text, or nothing

template <class T>
struct Codec {
  std::function<ReadError(const Node&, T&)> read;
  std::function<Ordered(const T&)> write;
};

// Fails on a key given twice in any object inside `n`.
ReadError check_no_repeats(const Node& n);

// Any JSON value; a key repeated in one of its objects is an error.
Codec<Value> any_value();

// Null reads as absent, an absent value writes as null.
template <class T>
Codec<std::optional<T>> optional_of(const Codec<T>& item) {
  return {
      [read = item.read](const Node& n, std::optional<T>& out) -> ReadError {
        if (n.kind == Node::Kind::Null) {
          out.reset();
          return std::nullopt;
        }
        T v{};
        if (auto err = read(n, v)) return err;
        out = std::move(v);
        return std::nullopt;
      },
      [write = item.write](const std::optional<T>& v) { return v ? write(*v) : Ordered(nullptr); }};
}

template <class T>
Codec<std::vector<T>> list_of(const Codec<T>& item) {
  return {[read = item.read](const Node& n, std::vector<T>& out) -> ReadError {
            if (!n.is_array()) return invalid_type(n, "a sequence");
            std::vector<T> list;
            list.reserve(n.items.size());
            for (const auto& node : n.items) {
              T v{};
              if (auto err = read(node, v)) return err;
              list.push_back(std::move(v));
            }
            out = std::move(list);
            return std::nullopt;
          },
          [write = item.write](const std::vector<T>& list) {
            Ordered a = Ordered::array();
            for (const auto& v : list) a.push_back(write(v));
            return a;
          }};
}

enum class RepeatedKey {
  Fails,      // as "duplicate <noun> `key`", before its second value is read
  LaterWins,  // the later value replaces the earlier one
};

// An object of any keys, written in the map's order.
template <class T>
Codec<std::map<std::string, T>> map_of(const Codec<T>& item, std::string_view noun = "field",
                                       RepeatedKey repeated = RepeatedKey::Fails) {
  return {[read = item.read, noun, repeated](const Node& n,
                                             std::map<std::string, T>& out) -> ReadError {
            if (!n.is_object()) return invalid_type(n, "a map");
            std::map<std::string, T> map;
            for (size_t i = 0; i < n.keys.size() && i < n.items.size(); ++i) {
              auto [it, fresh] = map.try_emplace(n.keys[i]);
              if (!fresh) {
                if (repeated == RepeatedKey::Fails)
                  return "duplicate " + std::string(noun) + " `" + n.keys[i] + "`";
                it->second = T{};
              }
              if (auto err = read(n.items[i], it->second)) return err;
            }
            out = std::move(map);
            return std::nullopt;
          },
          [write = item.write](const std::map<std::string, T>& map) {
            Ordered o = Ordered::object();
            for (const auto& [k, v] : map) o[k] = write(v);
            return o;
          }};
}

// Exactly N values.
template <class T, size_t N>
Codec<std::array<T, N>> array_of(const Codec<T>& item) {
  return {[read = item.read](const Node& n, std::array<T, N>& out) -> ReadError {
            if (!n.is_array()) return invalid_type(n, "an array of length " + std::to_string(N));
            if (n.items.size() != N)
              return "invalid length " + std::to_string(n.items.size()) + ", expected " +
                     std::to_string(N);
            for (size_t i = 0; i < N; ++i)
              if (auto err = read(n.items[i], out[i])) return err;
            return std::nullopt;
          },
          [write = item.write](const std::array<T, N>& a) {
            Ordered o = Ordered::array();
            for (const auto& v : a) o.push_back(write(v));
            return o;
          }};
}

namespace detail {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_list : std::false_type {};
template <class T>
struct is_list<std::vector<T>> : std::true_type {};
template <class T>
struct is_map : std::false_type {};
template <class T>
struct is_map<std::map<std::string, T>> : std::true_type {};
template <class T>
struct is_array : std::false_type {};
template <class T, size_t N>
struct is_array<std::array<T, N>> : std::true_type {};

// A scalar read by `read` (a json::read_* function's result) and written as it is.
template <class T, class F>
Codec<T> scalar(F read) {
  return {[read](const Node& n, T& out) -> ReadError {
            auto v = read(n);
            if (!v) return v.error();
            out = static_cast<T>(std::move(*v));
            return std::nullopt;
          },
          [](const T& v) { return Ordered(v); }};
}

template <class T>
Codec<T> unsigned_codec(std::string_view type_name) {
  return scalar<T>([type_name](const Node& n) {
    return read_uint(n, std::numeric_limits<T>::max(), type_name);
  });
}

}  // namespace detail

template <class T>
Codec<T> codec() {
  if constexpr (std::is_same_v<T, bool>) {
    return detail::scalar<T>(read_bool);
  } else if constexpr (std::is_same_v<T, double>) {
    return detail::scalar<T>(read_f64);
  } else if constexpr (std::is_same_v<T, int32_t>) {
    return detail::scalar<T>([](const Node& n) {
      return read_int(n, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), "i32");
    });
  } else if constexpr (std::is_same_v<T, uint16_t>) {
    return detail::unsigned_codec<T>("u16");
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    return detail::unsigned_codec<T>("u32");
  } else if constexpr (std::is_same_v<T, uint64_t>) {
    return detail::unsigned_codec<T>("u64");
  } else if constexpr (std::is_same_v<T, std::string>) {
    return detail::scalar<T>(read_string);
  } else if constexpr (std::is_same_v<T, Value>) {
    return any_value();
  } else if constexpr (detail::is_optional<T>::value) {
    return optional_of(codec<typename T::value_type>());
  } else if constexpr (detail::is_list<T>::value) {
    return list_of(codec<typename T::value_type>());
  } else if constexpr (detail::is_map<T>::value) {
    return map_of(codec<typename T::mapped_type>());
  } else {
    static_assert(detail::is_array<T>::value, "no codec for this type: pass one");
    return array_of<typename T::value_type, std::tuple_size_v<T>>(codec<typename T::value_type>());
  }
}

}  // namespace purrlin::json
