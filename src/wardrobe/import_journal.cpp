#include "wardrobe/import_journal.h"

#include <atomic>
#include <system_error>

#include "cats/cat_store.h"
#include "core/files.h"
#include "core/json.h"
#include "wardrobe/files.h"
#include "wardrobe/state.h"

namespace purrlin::wardrobe {

namespace fs = std::filesystem;

fs::path import_note_path() {
  return files::app_data_dir() / "wardrobe-import.pending";
}

std::expected<void, std::string> write_import_note(const ImportNote& note) {
  json::Ordered o = json::Ordered::object();
  o["skinId"] = note.skinId;
  o["importedAt"] = note.importedAt;
  o["before"] = note.before ? cats::cat_skin_to_ordered(*note.before) : json::Ordered(nullptr);
  o["hadRecord"] = note.hadRecord;
  static std::atomic<uint64_t> counter{0};
  auto r = files::atomic_write(import_note_path(), json::write_compact(o), {.counter = &counter});
  if (!r) return std::unexpected("Failed to write wardrobe: " + r.error());
  return {};
}

void clear_import_note() {
  std::error_code ec;
  fs::remove(import_note_path(), ec);
}

void undo_import(const ImportNote& note) {
  if (note.before)
    (void)cats::upsert_cat_skin(*note.before);
  else
    (void)cats::delete_cat_skin(note.skinId);
  if (!note.hadRecord) delete_skin_assets(note.skinId);
}

void roll_back_interrupted_import() {
  auto bytes = files::read_file(import_note_path());
  if (!bytes) return;
  auto v = json::parse_value(*bytes).value_or(nullptr);
  if (!v.is_object() || !v.contains("skinId") || !v["skinId"].is_string()) {
    clear_import_note();
    return;
  }
  ImportNote note;
  note.skinId = v["skinId"].get<std::string>();
  if (v.contains("importedAt") && v["importedAt"].is_number_unsigned())
    note.importedAt = v["importedAt"].get<uint64_t>();
  if (v.contains("before") && v["before"].is_object())
    if (auto c = cats::cat_skin_from_value(v["before"])) note.before = *c;
  note.hadRecord = v.value("hadRecord", false);

  bool landed = false;
  if (auto text = files::read_file(wardrobe_state_path()))
    if (auto s = read_wardrobe_state(*text))
      for (const auto& skin : s->importedSkins)
        if (skin.id == note.skinId && skin.importedAt == note.importedAt) landed = true;
  if (!landed) undo_import(note);
  clear_import_note();
}

}  // namespace purrlin::wardrobe
