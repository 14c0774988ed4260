// Pictures that skills hand over as PNG data URLs: checked and decoded, saved where the user finds
// them, or put on the clipboard.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace purrlin::skills {

inline constexpr size_t PNG_EXPORT_MAX_BYTES = 8388608;

// "data:image/png;base64," and standard Base64 (blanks and line breaks skipped, the first "="
// ends it), at most 8 MiB, beginning with the PNG signature. Errors are user texts.
std::expected<std::string, std::string> decode_png_data_url(std::string_view text);

// The file name for a caller's name: its last path part without one ".png"/".PNG", only
// A-Z a-z 0-9 - . _ (at most 64), no dots at the ends; "Purrlin-Report.png" when nothing is left.
std::string export_file_name(std::string_view filename);

// ~/Desktop, else ~/Pictures, else "exports" in `data_dir`.
std::filesystem::path export_folder(const std::filesystem::path& data_dir);

// Saves under a name that does not exist yet ("name-2.png" … "name-999.png", then
// "name-export.png" is replaced); the written path.
std::expected<std::filesystem::path, std::string> save_png(std::string_view data_url,
                                                           std::string_view filename,
                                                           const std::filesystem::path& folder);

// Runs the clipboard tool on a file; its exit status or why it could not start.
using ClipboardRunner =
    std::function<std::expected<int, std::string>(const std::filesystem::path& png)>;
// xclip taking the file as the clipboard's image/png.
ClipboardRunner xclip_runner();

// Writes the picture to a file of its own in `temp_dir` (made for this call, readable only by the
// user), hands it to `runner` and removes it.
std::expected<void, std::string> copy_png(std::string_view data_url,
                                          const std::filesystem::path& temp_dir,
                                          const ClipboardRunner& runner);

// The user's own temporary folder: $XDG_RUNTIME_DIR when set, else "tmp" in `data_dir`.
std::filesystem::path private_temp_dir(const std::filesystem::path& data_dir);

}  // namespace purrlin::skills
