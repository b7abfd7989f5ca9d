#pragma once
// Loading one of the app's own modules: platform back ends that bring libraries of their
// own are built as modules and loaded at their first use, so that those libraries are not
// loaded at start. A module is looked for beside the program, then where it was built (the
// tests run from elsewhere); it is never unloaded.
#include <QString>

namespace platform::desktop {

// The entry point `entry` of the module `file`, or, where `file` is empty, of the module
// named `name` beside the program, then at `built`. Null where none loads, with the reason
// in `why`.
void* moduleEntry(const QString& file, const char* name, const char* built, const char* entry, QString* why);

}  // namespace platform::desktop
