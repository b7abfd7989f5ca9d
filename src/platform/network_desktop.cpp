// The desktop's connectivity test: connected when a network interface other than loopback
// is up, or, with a probe set, when the probe answers.
#include "platform/network_desktop.h"

#include <QNetworkInterface>

namespace platform::network {
namespace {
QString g_probe;
}  // namespace

bool isConnected() {
  if (!g_probe.isEmpty()) return isReachable(g_probe);
  const auto all = QNetworkInterface::allInterfaces();
  for (const QNetworkInterface& i : all) {
    const auto f = i.flags();
    if ((f & QNetworkInterface::IsUp) && (f & QNetworkInterface::IsRunning) && !(f & QNetworkInterface::IsLoopBack) &&
        !i.addressEntries().isEmpty())
      return true;
  }
  return false;
}

void desktop::setConnectivityProbe(const QString& address) { g_probe = address; }

}  // namespace platform::network
