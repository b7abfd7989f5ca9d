#pragma once
// Test controls of the desktop push stand-in (src/platform/push_desktop.cpp): what the
// platform's push service would do, and what a test needs to see of the relay connection.
#include <QVariantMap>

namespace platform::push::standIn {

// A "remote" notification event with this payload, as if one had come from the relay.
void deliver(const QVariantMap& payload);
// Whether the connection to the relay is open, and how many times it has opened.
bool connected();
int connections();
// Off: notifications are not acknowledged, so the relay sends them again on a reconnect.
void setAcknowledging(bool on);
// Ends the connection, after what was sent on it (acknowledgements) has gone out; the
// stand-in connects again by itself.
void endConnection();
// The wait before the first attempt to connect again, doubling up to the last.
void setRetryDelays(int firstMs, int lastMs);

}  // namespace platform::push::standIn
