// The setup step: runs once on the main thread when the loop is ready and the pet window exists.
#pragma once

#include <expected>
#include <string>

#include "app/app.h"
#include "app/instance.h"

namespace purrlin::app {

std::expected<void, std::string> setup_app(App& app, const StartOptions& opts);

}  // namespace purrlin::app
