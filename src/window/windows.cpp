#include "window/windows.h"

namespace purrlin::window {

Windows::Windows(platform::Shell& shell, platform::Desktop& desktop, settings::Store& settings)
    : shell(shell),
      desktop(desktop),
      settings(settings),
      menu_opened_at(std::chrono::steady_clock::now() - std::chrono::seconds(10)),
      wardrobe_opened_at(menu_opened_at.get()),
      menu_hidden_at(menu_opened_at.get()) {}

}  // namespace purrlin::window
