#pragma once
// The desktop's zip reader module (unzip.h), for tests.
#include <QString>

namespace platform::archive::desktop {

bool unzipModuleLoaded();
// Where the module is looked for from the next extraction on (empty: beside the program,
// then where it was built); looked for again.
void setUnzipModuleFile(const QString& file);

}  // namespace platform::archive::desktop
