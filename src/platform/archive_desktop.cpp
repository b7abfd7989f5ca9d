// The zip reader on the desktop: the libzip module, looked for at the first extraction
// until it loads (or until it is looked for elsewhere); never unloaded. Extractions run on
// workers, so the lookup is guarded.
#include "platform/archive_desktop.h"

#include <mutex>

#include "platform/log.h"
#include "platform/module_desktop.h"
#include "platform/unzip.h"

namespace platform::archive {
namespace {

struct Module {
  std::mutex lock;
  QString file;  // empty: beside the program, then where it was built
  bool tried = false;
  Unzip* unzip = nullptr;
};
Module& module() {
  static Module m;
  return m;
}

}  // namespace

Unzip* unzipper() {
  Module& m = module();
  std::lock_guard<std::mutex> hold(m.lock);
  if (m.unzip || m.tried) return m.unzip;
  m.tried = true;
  QString why;
  if (auto entry = reinterpret_cast<decltype(&varnelleUnzip)>(platform::desktop::moduleEntry(
          m.file, VARNELLE_UNZIP_MODULE_NAME, VARNELLE_UNZIP_MODULE_BUILT, VARNELLE_UNZIP_ENTRY, &why)))
    m.unzip = entry();
  else
    print(QStringLiteral("archives cannot be unpacked: %1").arg(why));
  return m.unzip;
}

namespace desktop {
bool unzipModuleLoaded() {
  std::lock_guard<std::mutex> hold(module().lock);
  return module().unzip != nullptr;
}
void setUnzipModuleFile(const QString& file) {
  std::lock_guard<std::mutex> hold(module().lock);
  module().file = file;
  module().tried = false;
}
}  // namespace desktop

}  // namespace platform::archive
