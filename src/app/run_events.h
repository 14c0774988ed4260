// The event loop's run events, the orderly way out, and bringing the pet back.
#pragma once

#include "app/app.h"
#include "platform/shell.h"

namespace purrlin::app {

void on_run_event(App& app, platform::RunEvent event);

// Clean-up that every way out runs first: the quit flag, the live window, the single-instance
// lock. Any thread; running it twice is harmless.
void prepare_app_exit(App& app);

// Ends the event loop with `code`; when the loop is gone, ends the process at once.
void exit_app(App& app, int code);

// The quit command's work: flushes the statistics, then quits on the main thread.
void quit_app(App& app);
void quit_on_main_thread(App& app);

// Main thread: leaves the pause when it is on, else shows the pet.
void wake_pet(App& app);
// Posts wake_pet to the main thread without waiting.
void wake_pet_task(App& app);

}  // namespace purrlin::app
