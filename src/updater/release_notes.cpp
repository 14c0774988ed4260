#include "updater/release_notes.h"

#include <algorithm>
#include <cctype>

#include "core/screen_text.h"
#include "core/text.h"

namespace purrlin::updater {

namespace {

constexpr size_t NOTE_MAX = 72;
constexpr size_t SUMMARY_MAX = 180;
constexpr size_t MAX_NOTES = 4;

std::vector<std::string> split_all(std::string_view s, std::string_view sep) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t hit; (hit = s.find(sep, at)) != std::string_view::npos; at = hit + sep.size())
    out.emplace_back(s.substr(at, hit - at));
  out.emplace_back(s.substr(at));
  return out;
}

// Splits at either separator, whichever comes first each time.
std::vector<std::string> split_either(std::string_view s, std::string_view a, std::string_view b) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    size_t ha = s.find(a, at), hb = s.find(b, at);
    size_t hit = std::min(ha, hb);
    if (hit == std::string_view::npos) break;
    out.emplace_back(s.substr(at, hit - at));
    at = hit + (hit == ha ? a.size() : b.size());
  }
  out.emplace_back(s.substr(at));
  return out;
}

bool is_rule(std::string_view t) {
  char32_t mark = 0;
  size_t n = 0;
  for (char32_t c : text::decode_utf8(t)) {
    if (text::is_white_space(c)) continue;
    if (c != U'*' && c != U'-' && c != U'_') return false;
    if (mark && c != mark) return false;
    mark = c;
    ++n;
  }
  return n >= 3;
}

std::vector<std::string> split_outside_brackets(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  for (char32_t c : text::decode_utf8(s)) {
    if (c == U'(' || c == U'[' || c == U'\u3010' || c == U'\uFF08') ++depth;
    if ((c == U')' || c == U']' || c == U'\u3011' || c == U'\uFF09') && depth > 0) --depth;
    if (c == U'\u3001' && depth == 0) {
      out.push_back(std::move(cur));
      cur.clear();
      continue;
    }
    text::append_utf8(cur, c);
  }
  out.push_back(std::move(cur));
  return out;
}

}  // namespace

std::string truncate_with_ellipsis(std::string_view in, size_t max_chars) {
  std::string_view t = text::trim(in);
  if (text::count_chars(t) <= max_chars) return std::string(t);
  std::string cut = text::take_chars(t, max_chars - 1);
  cut = std::string(text::trim(cut));  // only the end can hold white space here
  return cut + "\u2026";
}

std::optional<std::pair<std::string, size_t>> parse_markdown_link(std::string_view t) {
  if (!t.starts_with('[')) return std::nullopt;
  size_t close = t.find(']', 1);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view label = t.substr(1, close - 1);
  if (label.find('[') != std::string_view::npos) return std::nullopt;
  if (close + 1 >= t.size() || t[close + 1] != '(') return std::nullopt;
  size_t end = t.find(')', close + 2);
  if (end == std::string_view::npos) return std::nullopt;
  return std::pair{std::string(label), end + 1};
}

std::string remove_paired_markers(std::string_view t, std::string_view marker) {
  std::string out;
  for (;;) {
    size_t a = t.find(marker);
    if (a == std::string_view::npos) break;
    out += t.substr(0, a);
    size_t b = t.find(marker, a + marker.size());
    if (b == std::string_view::npos) {
      out += t.substr(a);
      return out;
    }
    out += t.substr(a + marker.size(), b - a - marker.size());
    t.remove_prefix(b + marker.size());
  }
  out += t;
  return out;
}

std::string strip_markdown(std::string_view t) {
  std::string out;
  size_t i = 0;
  while (i < t.size()) {
    if (t.substr(i).starts_with("![")) {
      if (auto link = parse_markdown_link(t.substr(i + 1))) {
        out += link->first;
        i += 1 + link->second;
        continue;
      }
    } else if (t[i] == '[') {
      if (auto link = parse_markdown_link(t.substr(i))) {
        out += link->first;
        i += link->second;
        continue;
      }
    }
    out += t[i++];
  }
  for (std::string_view m : {"**", "__", "`"}) out = remove_paired_markers(out, m);
  return text::clean_screen_text(out);
}

std::optional<std::string> strip_bullet(std::string_view line) {
  for (std::string_view m : {"- ", "* ", "\u2022 ", "-\t", "*\t"}) {
    if (line.starts_with(m)) return std::string(line.substr(m.size()));
  }
  return std::nullopt;
}

std::string strip_title_prefix(std::string_view line) {
  std::string_view t = text::trim(line);
  if (t.size() < 7 || !text::iequals_ascii(t.substr(0, 7), "purrlin")) return std::string(t);
  std::string_view rest = t.substr(7);
  auto cps = text::decode_utf8(rest.substr(0, std::min<size_t>(rest.size(), 4)));
  if (cps.empty() || !text::is_white_space(cps[0])) return std::string(t);
  auto ltrim = [](std::string_view s) {
    std::string_view tr = text::trim(s);
    return tr.empty() ? tr : s.substr(static_cast<size_t>(tr.data() - s.data()));
  };
  rest = ltrim(rest);
  if (rest.starts_with('v') || rest.starts_with('V')) rest.remove_prefix(1);
  if (rest.empty() || rest[0] < '0' || rest[0] > '9') return std::string(t);
  size_t v = 0;
  while (v < rest.size() &&
         (std::isalnum(static_cast<unsigned char>(rest[v])) || rest[v] == '-' || rest[v] == '.'))
    ++v;
  rest = ltrim(rest.substr(v));
  for (std::string_view sep : {"\u2014", "\u2013", "-", "\uFF1A", ":"}) {
    if (rest.starts_with(sep)) return std::string(ltrim(rest.substr(sep.size())));
  }
  return std::string(t);
}

std::vector<std::string> split_note_clauses(const std::vector<std::string>& pieces) {
  std::vector<std::string> out;
  for (const auto& p : pieces) {
    std::string s(text::trim(p));
    for (bool cut = true; cut;) {
      cut = false;
      for (std::string_view tail : {"\u3002", ".", "\uFF1B", ";", "\uFF0C", ",", "\u3001"}) {
        if (s.ends_with(tail)) {
          s.resize(s.size() - tail.size());
          cut = true;
        }
      }
    }
    s = std::string(text::trim(s));
    if (s.empty()) continue;
    out.push_back(truncate_with_ellipsis(s, NOTE_MAX));
    if (out.size() == MAX_NOTES) break;
  }
  return out;
}

ReleaseNotes build_release_notes(const std::vector<std::string>& highlights,
                                 const std::optional<std::string>& body) {
  ReleaseNotes r;
  for (const auto& h : highlights) {
    std::string s = strip_markdown(h);
    if (s.empty()) continue;
    r.notes.push_back(truncate_with_ellipsis(s, NOTE_MAX));
    if (r.notes.size() == MAX_NOTES) break;
  }
  if (r.notes.empty()) {
    std::vector<std::string> top, nested, paragraphs;
    bool fenced = false;
    for (std::string raw : split_all(body.value_or(""), "\n")) {
      while (!raw.empty() && raw.back() == '\r') raw.pop_back();
      std::string_view t = text::trim(raw);
      if (t.starts_with("```") || t.starts_with("~~~")) {
        fenced = !fenced;
        continue;
      }
      if (fenced || t.empty() || t.starts_with('#') || t.starts_with('>') || t.starts_with('|') ||
          is_rule(t))
        continue;
      if (auto rest = strip_bullet(raw)) {
        if (auto s = strip_markdown(*rest); !s.empty())
          top.push_back(truncate_with_ellipsis(s, NOTE_MAX));
      } else if (auto inner = strip_bullet(t)) {
        if (auto s = strip_markdown(*inner); !s.empty())
          nested.push_back(truncate_with_ellipsis(s, NOTE_MAX));
      } else {
        paragraphs.emplace_back(t);
      }
    }
    auto first4 = [](std::vector<std::string> v) {
      if (v.size() > MAX_NOTES) v.resize(MAX_NOTES);
      return v;
    };
    if (!top.empty()) {
      r.notes = first4(top);
    } else if (!nested.empty()) {
      r.notes = first4(nested);
    } else if (paragraphs.size() == 1) {
      std::string s = strip_markdown(strip_title_prefix(paragraphs[0]));
      if (!s.empty()) {
        std::vector<std::string> notes;
        if (s.find("\uFF1B") != std::string::npos || s.find(';') != std::string::npos)
          notes = split_note_clauses(split_either(s, "\uFF1B", ";"));
        if (notes.size() < 2 && s.find(" + ") != std::string::npos)
          notes = split_note_clauses(split_all(s, " + "));
        if (notes.size() < 2 && s.find("\u3001") != std::string::npos) {
          auto pieces = split_outside_brackets(s);
          if (pieces.size() >= 2) {
            std::string last = pieces.back();
            if (auto at = last.find("\uFF0C\u4EE5\u53CA"); at != std::string::npos) {
              pieces.back() = last.substr(0, at);
              pieces.push_back(last.substr(at + std::string_view("\uFF0C\u4EE5\u53CA").size()));
            }
            notes = split_note_clauses(pieces);
          } else {
            notes.clear();
          }
        }
        if (notes.size() < 2) notes = {truncate_with_ellipsis(s, NOTE_MAX)};
        r.notes = std::move(notes);
      }
    } else {
      for (size_t i = 0; i < paragraphs.size() && r.notes.size() < MAX_NOTES; ++i) {
        std::string s = strip_markdown(i == 0 ? strip_title_prefix(paragraphs[i]) : paragraphs[i]);
        if (!s.empty()) r.notes.push_back(truncate_with_ellipsis(s, NOTE_MAX));
      }
    }
  }
  if (!r.notes.empty()) {
    std::string joined;
    for (const auto& n : r.notes) {
      if (!joined.empty()) joined += " \u00B7 ";
      joined += n;
    }
    r.summary = truncate_with_ellipsis(joined, SUMMARY_MAX);
  }
  return r;
}

}  // namespace purrlin::updater
