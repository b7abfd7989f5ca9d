/*
 * Starts the application, runs its event loop and shuts it down. The command line is parsed first,
 * then the signal handlers are installed and the app is started; a failure in parsing or starting
 * ends the process with code 2. A filter on the view's viewport marks the first paint and, if an
 * environment variable is set, leaves the app right after it.
 */
#include <QApplication>
#include <QGraphicsView>
#include <QTimer>

#include <cstdio>

#include "entry.h"
#include "platform/marks.h"
#include "platform/native.h"
#include "platform/runtime.h"

namespace {
// For start-up measurements: marks the end of the window's first paint and, when asked,
// ends the run there.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(bool quit) : quit_(quit) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || done_) return QObject::eventFilter(watched, event);
    done_ = true;
    // Paint now, inside this delivery, so that the mark follows the drawing.
    watched->removeEventFilter(this);
    // Delivers the paint itself, with the filter already removed so that it does not come back
    // here. Returning true then stops Qt from painting a second time.
    QCoreApplication::sendEvent(watched, event);
    platform::marks::reach("paint");
    // The exit waits for the next turn of the event loop, so that it does not run inside the
    // paint.
    if (quit_) QTimer::singleShot(0, qApp, [] { platform::Runtime::instance().exitApp(); });
    return true;
  }

 private:
  bool quit_ = false;
  bool done_ = false;
};
}  // namespace

int main(int argc, char** argv) {
  platform::marks::reach("main");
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
  platform::marks::reach("started");
  // Lives on the stack until exec() has returned, so the filter is valid for the whole event loop.
  FirstPaint firstPaint(qEnvironmentVariableIsSet("VARNELLE_QUIT_AFTER_FIRST_FRAME"));
  platform::Runtime::instance().view()->viewport()->installEventFilter(&firstPaint);
  const int rc = QApplication::exec();
  varnelle::stopApp();
  return rc;
}
