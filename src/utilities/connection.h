#pragma once
// The connectivity test `connection`: whether the internet can be reached, and whether
// a given host answers.
#include <QString>

#include "platform/network.h"

namespace varnelle::connection {

inline bool test() { return platform::network::isConnected(); }
inline bool link(const QString& host) { return platform::network::isReachable(host); }

}  // namespace varnelle::connection
