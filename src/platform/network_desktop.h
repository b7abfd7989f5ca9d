#pragma once
// Controls of the desktop's connectivity test.
#include <QString>

#include "platform/network.h"

namespace platform::network::desktop {

// Sets the address ("host:port" or a URL) that the connectivity test asks in place of the
// machine's interfaces, so that the network can be taken away; empty: none.
void setConnectivityProbe(const QString& address);

}  // namespace platform::network::desktop
