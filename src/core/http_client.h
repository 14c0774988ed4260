// Outbound HTTP(S) requests for the skill registry and the updater: one blocking transfer with
// connect and overall time-outs, an optional speed floor and a cap on the body. Failures carry the
// line the curl tool would print ("curl: (22) The requested URL returned error: 404"), which
// callers put into their own messages.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace purrlin::http_client {

struct SpeedFloor {
  long bytes_per_second = 0;
  long seconds = 0;
};

struct Request {
  std::string url;
  std::string method = "GET";
  std::vector<std::string> headers;  // "Name: value" lines, sent as given
  std::optional<std::string> body;   // sent with the method (a POST body)
  long connect_timeout_s = 4;
  long max_time_s = 10;
  bool follow_redirects = true;    // redirects go to https only
  bool fail_on_http_error = true;  // a status of 400 or more is a failure, not a body
  std::optional<SpeedFloor> speed_floor;
  // The transfer stops as soon as the body grows past this many bytes.
  uint64_t max_body_bytes = 2ULL * 1024 * 1024;
  // Write the body to this file (created or truncated) instead of returning it.
  std::optional<std::filesystem::path> output_file;
};

struct Response {
  long status = 0;
  std::string body;  // empty when written to `output_file`
  uint64_t body_bytes = 0;
};

struct Failure {
  enum class Kind { Transfer, TooLarge, Output } kind = Kind::Transfer;
  std::string message;  // the curl-style error line; may be empty
};

// Blocking. Safe to call from several threads at once. Certificates are checked against the
// system's store, or the bundle named by CURL_CA_BUNDLE as the curl tool does.
std::expected<Response, Failure> perform(const Request& request);

}  // namespace purrlin::http_client
