#include "assets/frontend_assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace purrlin::assets {

FrontendAssets::FrontendAssets(std::span<const StoreEntry> entries)
    : entries_(entries.begin(), entries.end()) {
  std::ranges::sort(entries_, {}, &StoreEntry::path);
}

FrontendAssets FrontendAssets::embedded() {
  return FrontendAssets(embedded_store_entries());
}

const StoreEntry* FrontendAssets::find(std::string_view path) const {
  auto it = std::ranges::lower_bound(entries_, path, {}, &StoreEntry::path);
  return it != entries_.end() && it->path == path ? &*it : nullptr;
}

bool FrontendAssets::contains(std::string_view path) const {
  return find(path) != nullptr;
}

std::optional<std::vector<std::uint8_t>> FrontendAssets::get(std::string_view path) const {
  const StoreEntry* e = find(path);
  if (!e) return std::nullopt;
  return brotli_decode(e->stream);
}

std::optional<std::vector<std::uint8_t>> brotli_decode(std::string_view stream) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> dec(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!dec) return std::nullopt;

  // Start with room for as many bytes as the stream has and grow from there.
  std::vector<std::uint8_t> out(std::max<size_t>(stream.size(), 64));
  size_t avail_in = stream.size();
  auto* next_in = reinterpret_cast<const uint8_t*>(stream.data());
  size_t written = 0;
  for (;;) {
    size_t avail_out = out.size() - written;
    uint8_t* next_out = out.data() + written;
    const BrotliDecoderResult r = BrotliDecoderDecompressStream(dec.get(), &avail_in, &next_in,
                                                                &avail_out, &next_out, nullptr);
    written = out.size() - avail_out;
    switch (r) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (avail_in != 0) return std::nullopt;  // bytes after the end of the stream
        out.resize(written);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        out.resize(out.size() * 2);
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

}  // namespace purrlin::assets
