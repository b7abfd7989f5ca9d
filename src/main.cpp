#include <QApplication>

#include <cstdio>

#include "entry.h"
#include "platform/native.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("varnelle"));
  QApplication::setOrganizationName(QStringLiteral("varnelle"));
  varnelle::LaunchOptions options;
  QString error;
  if (!varnelle::parseCommandLine(QApplication::arguments(), options, &error)) {
    std::fprintf(stderr, "%s\n%s", qPrintable(error), qPrintable(varnelle::usage()));
    return 2;
  }
  platform::native::installSignalHandlers();
  varnelle::startApp(options);
  const int rc = QApplication::exec();
  varnelle::stopApp();
  return rc;
}
