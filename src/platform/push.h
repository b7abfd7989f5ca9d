#pragma once
// Remote notifications: registration for them, the device token, the notifications that
// arrive while the app runs, the one that launched it, and the app icon's badge.
//
// Every event is delivered on the app thread from the event loop, never from inside the
// call that caused it. On a desktop the platform's push service is played by a relay
// that the stand-in reaches over a WebSocket (see configureStandIn).
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace platform::push {

enum class EventType {
  RemoteRegistration,  // the device is registered: `token` holds its device token
  Remote,              // a notification came: `payload` holds what the sender sent
};

struct Event {
  EventType type = EventType::Remote;
  QString token;
  // The notification's data as the sender wrote it: alert, badge, sound, custom, ...
  QVariantMap payload;
};

// The event's type as the app's notification records name it: "remoteRegistration", "remote".
QString typeName(EventType type);

using Listener = std::function<void(const Event&)>;
// Listeners get every event, in the order they were added.
int addListener(Listener listener);
void removeListener(int id);

// Asks for remote notifications of these kinds ("badge", "sound", "alert"). A
// "remoteRegistration" event with the device token follows; without a token (the user
// refused, or no push service) none comes. Asking again gives the event again.
void registerForRemoteNotifications(const QStringList& types);
bool registered();

// The number on the app icon's badge; 0 clears it.
int applicationIconBadgeNumber();
void setApplicationIconBadgeNumber(int number);

// The notification that launched the app, read from a JSON file holding its record (the
// desktop hands it in on the command line). Empty, and logged, when the file cannot be
// read or does not hold a record.
QVariantMap readLaunchNotification(const QString& file);

// The desktop stand-in of the push service: the relay's address (ws://host:port) and the
// device token it is reached with. handledIdsSeconds: how long the ids of handled
// notifications are remembered, so that one the relay sends again is not delivered twice
// (at least the relay's time-to-live). Takes effect at the next registration.
struct StandInSettings {
  QString relay;
  QString deviceToken;
  int handledIdsSeconds = 3600;
  // How long after the registration the connection to the relay opens. On a phone the push
  // channel is the system's, not the app's: the app can wait until its first frame is up
  // before it pays for a connection of its own.
  int connectDelayMs = 0;
};
void configureStandIn(const StandInSettings& settings);

// Closes the connection and forgets the listeners, the registration, the settings and the
// badge (the runtime's end calls it).
void reset();

}  // namespace platform::push
