// The desktop's native services: URLs are logged and kept rather than opened, and the
// process signals that ask a desktop program to stop end the app through its normal exit.
#include "platform/native_desktop.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

#include "platform/log.h"
#include "platform/runtime.h"

namespace platform::native {
namespace {
QString g_lastUrl;
int g_sigFd[2] = {-1, -1};

void onSignal(int) {
  const char c = 1;
  if (g_sigFd[0] >= 0) (void)!::write(g_sigFd[0], &c, 1);
}
}  // namespace

bool openURL(const QString& url) {
  g_lastUrl = url;
  print(QStringLiteral("openURL: %1").arg(url));
  return !url.isEmpty();
}

QString desktop::lastOpenedURL() { return g_lastUrl; }

void installSignalHandlers() {
  if (g_sigFd[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_sigFd) != 0) return;
  auto* notifier = new QSocketNotifier(g_sigFd[1], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
    char c;
    (void)!::read(g_sigFd[1], &c, 1);
    if (Runtime::exists())
      Runtime::instance().exitApp();
    else
      QCoreApplication::quit();
  });
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
}

}  // namespace platform::native
