// libFuzzer target: the request parser over arbitrary bytes, fed in small pieces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/http.h"

using namespace purrlin::http;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the piece size, so reads cross the buffer at every offset.
  size_t chunk = 1 + data[0] % 64;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  BufferedReader reader = memory_reader(bytes, chunk);
  HeadResult head = read_request_head(reader);
  if (head.kind == HeadResult::Kind::Ok) {
    const RequestHead& h = head.head;
    if (h.method.empty() || h.target.empty()) std::abort();
    if (h.host) parse_loopback_host(*h.host);
    is_json_content_type(h.content_type);
    BodyResult body = read_http_body(reader, h.content_length, h.chunked, 4096);
    if (body.ok && body.body.size() > 4096) std::abort();
    if (!body.ok && body.error == ReadError::TooLarge && !h.chunked && h.content_length <= 4096)
      std::abort();
  }
  if (auto host = parse_loopback_host(bytes)) {
    if (host->port && *host->port == 0) std::abort();
    if (host->host != "127.0.0.1" && host->host != "localhost" && host->host != "::1") std::abort();
  }
  return 0;
}
