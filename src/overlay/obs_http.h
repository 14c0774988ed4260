// The overlay server's HTTP pieces that are pure functions of their input: the gate, the token
// check, the path and id rules, the response head and the event-stream framing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/http.h"

namespace purrlin::overlay {

inline constexpr uint16_t DEFAULT_OBS_PORT = 27421;
inline constexpr size_t MAX_OBS_CONNECTIONS = 32;
inline constexpr size_t MAX_OBS_STREAMS = 16;
inline constexpr size_t STREAM_QUEUE_FRAMES = 256;
// What the frames waiting for one stream may add up to: a few changes of the largest cat list.
inline constexpr size_t STREAM_QUEUE_BYTES = size_t{16} * 1024 * 1024;
inline constexpr std::string_view TOKEN_META = "nilo-obs-token";

inline constexpr std::string_view SSE_HEAD =
    "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream; charset=utf-8\r\nCache-Control: "
    "no-cache, no-transform\r\nConnection: keep-alive\r\nX-Content-Type-Options: "
    "nosniff\r\nX-Frame-Options: DENY\r\nCross-Origin-Resource-Policy: same-origin\r\n"
    "X-Accel-Buffering: no\r\n\r\n";
inline constexpr std::string_view SSE_PING = ": ping\n\n";

inline constexpr std::string_view PAGE_CSP =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' "
    "data: blob:; media-src 'self' data: blob:; connect-src 'self' data: blob:; object-src "
    "'none'; base-uri 'none'; frame-ancestors 'none'";

// "http://127.0.0.1:<port>/obs"; port 0 stands for the default.
std::string format_obs_url(uint16_t port);

// 16 bytes of the system's CSPRNG as 32 lower-case hex digits, or nothing when it cannot be read.
std::optional<std::string> make_session_token();

// Equal bytes, compared without stopping at the first difference.
bool constant_time_eq(std::string_view a, std::string_view b);

// The header value first, then the first non-empty "token=" of the query; an empty server token
// never passes.
bool obs_check_token(std::string_view target, const std::optional<std::string>& header,
                     std::string_view token);

// Host, Origin and Sec-Fetch-Site of a request to the overlay at `port`.
bool passes_obs_gate(const http::RequestHead& h, uint16_t port);

// A wardrobe id from the rest of a route's path: "%3A" decoded, plain characters only, an
// optional "community:" prefix.
std::optional<std::string> obs_wardrobe_id(std::string_view raw);

// The store path (without a leading "/") a page request names, or nothing for a refused path.
std::optional<std::string> obs_asset_path(std::string_view target);

// The page with its token tag right after the first "<head>" (or in front when there is none);
// a page that is not UTF-8 is left as it is.
std::string inject_token_meta(std::string_view page, std::string_view token);

// One frame of the event stream: a single data line (CR dropped, LF turned into a space).
std::string obs_sse_frame(std::string_view name, std::string_view data);

// A whole response of the overlay: the head with the two framing headers, and the body unless
// `head_only`. Content-Length is the body's.
std::string obs_response(std::string_view status, std::string_view content_type,
                         std::string_view cache_control, std::string_view extra_header_lines,
                         std::string_view body, bool head_only);

// A plain-text answer; HEAD gets the head alone.
std::string obs_text(std::string_view status, std::string_view text, bool head_only);

// Whether bytes are a binary glTF 2.0 model of an acceptable size.
bool is_glb_v2(std::string_view bytes);

}  // namespace purrlin::overlay
