// Runs the app with the app's own options and a list of steps, and writes screenshots.
//
//   varnelle-shots --out DIR [--first-launch-offer] [app options] STEP...
//   steps: wait:MS  sleep:MS  tap:TEXT  tapxy:X,Y  drag:X1,Y1,X2,Y2  back  event:TYPE  shot:NAME
//
// wait steps the app's clock; sleep lets MS milliseconds of real time pass while the app
// handles its events (network replies) with its clock standing still.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <cstdio>

#include "platform/runtime.h"
#include "support/driver.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication qapp(argc, argv);
  QStringList args = QApplication::arguments();
  QString out = QStringLiteral(".");
  QStringList appArgs{args.value(0)}, steps;
  bool offer = false;
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--out") && i + 1 < args.size())
      out = args[++i];
    else if (args[i] == QLatin1String("--first-launch-offer"))
      offer = true;
    else if (args[i].startsWith(QLatin1String("--")) && i + 1 < args.size()) {
      appArgs << args[i] << args[i + 1];
      ++i;
    } else
      steps << args[i];
  }
  varnelle::LaunchOptions o;
  QString error;
  if (!varnelle::parseCommandLine(appArgs, o, &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 2;
  }
  testsupport::AppDriver driver;
  driver.start(o, offer);
  QDir().mkpath(out);
  int rc = 0;
  for (const QString& step : steps) {
    const QString verb = step.section(QLatin1Char(':'), 0, 0), arg = step.section(QLatin1Char(':'), 1);
    const QStringList n = arg.split(QLatin1Char(','));
    if (verb == QLatin1String("wait"))
      driver.advance(arg.toDouble());
    else if (verb == QLatin1String("sleep")) {
      const QDeadlineTimer until(arg.toInt());
      while (!until.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
      }
    } else if (verb == QLatin1String("tap")) {
      if (!driver.tapText(arg)) {
        std::fprintf(stderr, "no text \"%s\" on the screen\n", qPrintable(arg));
        rc = 1;
      }
    } else if (verb == QLatin1String("tapxy"))
      driver.tapAt(n.value(0).toDouble(), n.value(1).toDouble());
    else if (verb == QLatin1String("drag"))
      driver.drag({n.value(0).toDouble(), n.value(1).toDouble()}, {n.value(2).toDouble(), n.value(3).toDouble()});
    else if (verb == QLatin1String("back"))
      driver.pressBack();
    else if (verb == QLatin1String("event"))
      driver.sendSystemEvent(arg);
    else if (verb == QLatin1String("shot")) {
      const QString path = out + QLatin1Char('/') + arg + QStringLiteral(".png");
      if (driver.screenshot(path))
        std::printf("%s\n", qPrintable(path));
      else
        rc = 1;
    } else {
      std::fprintf(stderr, "unknown step %s\n", qPrintable(step));
      rc = 2;
    }
  }
  driver.stop();
  return rc;
}
