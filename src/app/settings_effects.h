// What a change of the settings does to the running app: each effect subscribes to the fields it
// follows in the settings store.
#pragma once

#include "app/app.h"

namespace purrlin::app {

// Subscribes the app's effects; called once, before anything changes the settings.
void follow_settings(App& app);

// Sends "nilo-settings" with the record to every window and native listener.
void emit_settings(App& app, const settings::AppSettings& s);

// Shows or hides the pet as the overlay's and the live window's hide options ask, while they
// really run (the pause guard keeps it hidden).
void apply_overlay_pet_visibility(App& app);

// Reads the cat list and sends it as "nilo-cats".
void emit_cats_changed(App& app);
// The watcher saw "cats.json" change: announced unless it is the file announced last.
void emit_cats_file_changed(App& app, std::optional<FileStamp> stamp);

}  // namespace purrlin::app
