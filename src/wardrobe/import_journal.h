// A note kept on disk while a skin import is under way, so that an import cut short by a crash
// leaves no cat behind that the wardrobe does not know: the cat record is stored before
// "wardrobe.json", and the note says how to put it back.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "cats/cat_skin.h"

namespace purrlin::wardrobe {

struct ImportNote {
  std::string skinId;
  uint64_t importedAt = 0;                    // the new record's stamp
  std::optional<cats::CatSkinConfig> before;  // the custom cat the import replaces
  bool hadRecord = false;                     // the wardrobe already had a skin with this id
};

std::filesystem::path import_note_path();
std::expected<void, std::string> write_import_note(const ImportNote& note);
void clear_import_note();
// Puts the cat (and for a new skin its asset file) back the way it was before the import.
void undo_import(const ImportNote& note);
// At start: when a note is left and "wardrobe.json" does not hold the import it describes, undo
// it; then remove the note.
void roll_back_interrupted_import();

}  // namespace purrlin::wardrobe
