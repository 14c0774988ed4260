// Runs the `--mcp` loop over pipes: `input` in, everything it wrote out.
#pragma once

#include <unistd.h>

#include <string>
#include <thread>

#include "mcp/stdio_mode.h"

inline std::string run_mcp_stdio_on(const std::string& input) {
  int in[2], out[2];
  if (::pipe(in) != 0) return "no pipe";
  if (::pipe(out) != 0) return "no pipe";
  std::thread feeder([&] {
    for (size_t off = 0; off < input.size();) {
      ssize_t n = ::write(in[1], input.data() + off, input.size() - off);
      if (n <= 0) break;
      off += static_cast<size_t>(n);
    }
    ::close(in[1]);
  });
  std::string got;
  std::thread reader([&] {
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) got.append(buf, n);
  });
  const int status = purrlin::mcp::run_mcp_stdio(in[0], out[1], purrlin::mcp::ToolHooks{});
  ::close(out[1]);
  feeder.join();
  reader.join();
  ::close(in[0]);
  ::close(out[0]);
  return status == 0 ? got : got + "\n(exit status " + std::to_string(status) + ")";
}
