#pragma once
// For the tests of the back ends loaded as modules at their first use: what is mapped into
// this process, and how often the app said a thing.
#include <QFile>
#include <QString>

#include "support/driver.h"

namespace testsupport {

// Whether a file whose path contains `part` is mapped into this process.
inline bool mapped(const char* part) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(part);
}

inline int logLinesWith(AppDriver& d, const QString& part) {
  int n = 0;
  for (const QString& line : d.logLines()) n += line.contains(part);
  return n;
}

}  // namespace testsupport
