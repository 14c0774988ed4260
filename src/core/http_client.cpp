#include "core/http_client.h"

#include <curl/curl.h>
#include <stdlib.h>

#include <cstdio>
#include <mutex>

namespace purrlin::http_client {

namespace {

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
  const Request* request = nullptr;
  std::string body;
  FILE* file = nullptr;
  uint64_t bytes = 0;
  bool too_large = false;
  bool write_failed = false;
};

size_t on_data(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t n = size * count;
  if (sink->bytes + n > sink->request->max_body_bytes) {
    sink->too_large = true;
    return 0;  // aborts the transfer
  }
  sink->bytes += n;
  if (sink->file) {
    if (std::fwrite(data, 1, n, sink->file) != n) {
      sink->write_failed = true;
      return 0;
    }
  } else {
    sink->body.append(data, n);
  }
  return n;
}

struct Easy {
  CURL* h = curl_easy_init();
  curl_slist* headers = nullptr;
  ~Easy() {
    curl_slist_free_all(headers);
    if (h) curl_easy_cleanup(h);
  }
};

}  // namespace

std::expected<Response, Failure> perform(const Request& request) {
  global_init();
  Easy easy;
  if (!easy.h)
    return std::unexpected(Failure{Failure::Kind::Transfer, "curl: (2) Failed initialization"});
  CURL* h = easy.h;
  char errbuf[CURL_ERROR_SIZE] = {0};
  Sink sink;
  sink.request = &request;
  if (request.output_file) {
    sink.file = std::fopen(request.output_file->c_str(), "wbe");
    if (!sink.file) {
      return std::unexpected(
          Failure{Failure::Kind::Output, "curl: (23) Failure writing output to destination"});
    }
  }

  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_FAILONERROR, request.fail_on_http_error ? 1L : 0L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, request.connect_timeout_s);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, request.max_time_s);
  if (request.speed_floor) {
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, request.speed_floor->bytes_per_second);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, request.speed_floor->seconds);
  }
  if (const char* bundle = ::getenv("CURL_CA_BUNDLE"); bundle && *bundle) {
    curl_easy_setopt(h, CURLOPT_CAINFO, bundle);
  }
  for (const auto& line : request.headers) {
    easy.headers = curl_slist_append(easy.headers, line.c_str());
  }
  if (easy.headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, easy.headers);
  if (request.body) {
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body->data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
  }
  if (request.method != "GET" && !(request.method == "POST" && request.body)) {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);

  CURLcode rc = curl_easy_perform(h);
  if (sink.file && std::fclose(sink.file) != 0 && rc == CURLE_OK) sink.write_failed = true;
  sink.file = nullptr;

  if (sink.too_large) return std::unexpected(Failure{Failure::Kind::TooLarge, ""});
  if (sink.write_failed) {
    return std::unexpected(
        Failure{Failure::Kind::Output, "curl: (23) Failure writing output to destination"});
  }
  if (rc != CURLE_OK) {
    std::string detail = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
    return std::unexpected(Failure{
        Failure::Kind::Transfer, "curl: (" + std::to_string(static_cast<int>(rc)) + ") " + detail});
  }
  Response out;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &out.status);
  out.body = std::move(sink.body);
  out.body_bytes = sink.bytes;
  return out;
}

}  // namespace purrlin::http_client
