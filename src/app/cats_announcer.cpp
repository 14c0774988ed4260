#include "app/cats_announcer.h"

#include "cats/cat_store.h"

namespace purrlin::app {

void CatsAnnouncer::announce(const Emit& emit) {
  std::lock_guard lock(m_);
  stamp_ = file_mtime(cats::cats_path());
  announced_ = true;
  emit(cats::cat_list_json(cats::load_all_cats()));
}

void CatsAnnouncer::file_changed(std::optional<FileStamp> stamp, const Emit& emit) {
  {
    std::lock_guard lock(m_);
    if (announced_ && stamp_ == stamp) return;
  }
  announce(emit);
}

}  // namespace purrlin::app
