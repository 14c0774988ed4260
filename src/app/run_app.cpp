#include "app/run_app.h"

#include <string>
#include <vector>

#include "app/startup.h"

namespace purrlin::app {

int run_app(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  return run(args, [] { return platform::load_platform(); });
}

}  // namespace purrlin::app
