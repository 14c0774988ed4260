// The setup step: runs once on the main thread when the loop is ready and the pet window exists.
#pragma once

#include <expected>
#include <string>

#include "app/app.h"
#include "app/app_effects.h"

namespace purrlin::app {

std::expected<void, std::string> setup_app(App& app, AppEffects& effects);

}  // namespace purrlin::app
