/*
 * Tries candidate files in order and returns the first entry point that resolves, or null with a
 * reason.
 */
#include "platform/module_desktop.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibrary>
#include <QStringList>

namespace platform::desktop {

void* moduleEntry(const QString& file, const char* name, const char* built, const char* entry, QString* why) {
  QStringList files;
  if (!file.isEmpty())
    files << file;
  else {
    if (QCoreApplication::instance())
      files << QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromUtf8(name);
    files << QString::fromUtf8(built);
  }
  QString problem;
  for (const QString& f : files) {
    if (!QFile::exists(f)) continue;
    // Destroying a QLibrary does not unload its library, so the returned pointer outlives lib.
    QLibrary lib(f);
    if (QFunctionPointer p = lib.resolve(entry)) return reinterpret_cast<void*>(p);
    problem = lib.errorString();
  }
  // A load failure, the latest if there were several, is reported ahead of the list of files
  // tried.
  if (why) *why = problem.isEmpty() ? QStringLiteral("no %1").arg(files.join(QStringLiteral(", "))) : problem;
  return nullptr;
}

}  // namespace platform::desktop
