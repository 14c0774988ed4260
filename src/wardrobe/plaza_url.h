// Which community-site links the wardrobe pages may open in the desktop's browser.
#pragma once

#include <string_view>

namespace purrlin::wardrobe {

// An "https://" address with a plain host, or an "http://" one whose host is exactly 127.0.0.1 or
// localhost (the site's local development server). The host is parsed, not matched as a prefix,
// so "http://localhost.evil.example/" is refused; user-info ("@") and blanks are refused too.
bool plaza_url_allowed(std::string_view url);

}  // namespace purrlin::wardrobe
