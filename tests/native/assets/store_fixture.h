// A small store built in the test from plain texts.
#pragma once

#include <brotli/encode.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "assets/frontend_assets.h"

namespace purrlin::assets::testing {

inline std::string brotli(std::string_view plain) {
  size_t size = BrotliEncoderMaxCompressedSize(plain.size()) + 16;
  std::string out(size, '\0');
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                        plain.size(), reinterpret_cast<const uint8_t*>(plain.data()), &size,
                        reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// Keeps the texts alive for the entries that point into them.
struct FakeStore {
  std::deque<std::string> texts;
  std::vector<StoreEntry> entries;

  FakeStore& add(std::string path, std::string_view plain) {
    return add_stream(std::move(path), brotli(plain));
  }
  FakeStore& add_stream(std::string path, std::string stream) {
    texts.push_back(std::move(path));
    std::string_view p = texts.back();
    texts.push_back(std::move(stream));
    entries.push_back({p, texts.back()});
    return *this;
  }
  FrontendAssets build() const { return FrontendAssets(entries); }
};

inline std::string text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

}  // namespace purrlin::assets::testing
