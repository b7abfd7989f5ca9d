#include <QApplication>
#include <QGraphicsView>
#include <QTimer>

#include <cstdio>

#include "entry.h"
#include "platform/native.h"
#include "platform/runtime.h"

namespace {
// For start-up measurements: ends the run once the first frame has been drawn.
class QuitAfterFirstFrame : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      QTimer::singleShot(0, qApp, [] { platform::Runtime::instance().exitApp(); });
    }
    return QObject::eventFilter(watched, event);
  }
  bool done_ = false;
};
}  // namespace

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
  if (!varnelle::startApp(options)) return 2;
  QuitAfterFirstFrame quitter;
  if (qEnvironmentVariableIsSet("VARNELLE_QUIT_AFTER_FIRST_FRAME"))
    platform::Runtime::instance().view()->viewport()->installEventFilter(&quitter);
  const int rc = QApplication::exec();
  varnelle::stopApp();
  return rc;
}
