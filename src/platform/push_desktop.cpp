// The desktop stand-in of the push service: the device token comes from the settings, and
// notifications come from the relay over a WebSocket (ws://relay/?token=TOKEN). The relay
// sends each notification as the text frame {"id", "payload"} and sends it again, with the
// same id, after a reconnect until the device acknowledges it with {"ack": id}; so every
// frame is acknowledged, and an id that was already handled is acknowledged and dropped.
#include "platform/push.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <map>

#include "platform/log.h"
#include "platform/network.h"
#include "platform/posted.h"
#include "platform/pushRelay_desktop.h"

namespace platform::push {
namespace {

// The relay never sends more than this; anything larger is not one of its notifications.
constexpr qsizetype kMaxMessageBytes = 64 * 1024;
// A peer that sends far more than that has the connection closed rather than being held in
// memory.
constexpr qint64 kMaxFrameBytes = 1024 * 1024;
// The relay closes an older connection of a token with this code when a newer one comes:
// another process holds the token, and connecting again would only push it out in turn.
constexpr int kReplacedCloseCode = 4001;
constexpr int kFirstRetryMs = 500;
constexpr int kLastRetryMs = 30000;

QString shortToken(const QString& token) { return token.left(8) + QStringLiteral("…"); }

class Relay;

struct State {
  std::map<int, Listener> listeners;
  int nextListener = 1;
  StandInSettings settings;
  bool registered = false;
  int connectGeneration = 0;
  QStringList types;
  int badge = 0;
  bool acknowledging = true;
  int firstRetryMs = kFirstRetryMs, lastRetryMs = kLastRetryMs;
  int connections = 0;
  Posted posted;
  QPointer<Relay> relay;
};

State& state() {
  static State s;
  return s;
}

void dispatch(const Event& e) {
  // A listener may add or remove listeners: each id is looked up again before its call.
  std::vector<int> ids;
  for (const auto& [id, fn] : state().listeners) ids.push_back(id);
  for (int id : ids) {
    auto it = state().listeners.find(id);
    if (it == state().listeners.end()) continue;
    Listener fn = it->second;
    fn(e);
  }
}

void post(const Event& e) {
  state().posted.later([e] { dispatch(e); });
}

class Relay : public QObject {
 public:
  Relay(const StandInSettings& settings)
      : settings_(settings),
        socket_({
                    .connected = [this] { onConnected(); },
                    .text = [this](const QByteArray& m) { onText(m); },
                    .droppedBinary =
                        [](qint64 bytes) {
                          print(QStringLiteral("push: dropped a binary message of %1 bytes").arg(bytes));
                        },
                    .droppedOversized =
                        [](qint64 bytes) {
                          print(QStringLiteral("push: dropped a message of %1 bytes, over %2")
                                    .arg(bytes)
                                    .arg(kMaxMessageBytes));
                        },
                    .ended = [this](int code, const QString& why) { onEnded(code, why); },
                },
                kMaxMessageBytes, kMaxFrameBytes) {
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &Relay::open);
    delayMs_ = state().firstRetryMs;
    clock_.start();
  }

  bool sameAs(const StandInSettings& s) const {
    return s.relay == settings_.relay && s.deviceToken == settings_.deviceToken;
  }
  bool isConnected() const { return socket_.isOpen(); }

  void open() {
    if (stopping_) return;
    QUrl url(settings_.relay);
    url.setPath(QStringLiteral("/"));
    url.setQuery(QStringLiteral("token=") + QString::fromLatin1(network::encodeComponent(settings_.deviceToken)));
    socket_.open(url);
  }

  // The connection ends (what was sent before still goes out); the usual reconnect follows.
  void end() { socket_.close(); }

  // No signal of the socket reaches this object any more; it goes with the event loop.
  void retire() {
    stopping_ = true;
    retry_.stop();
    socket_.abort();
    deleteLater();
  }

 private:
  void onConnected() {
    delayMs_ = state().firstRetryMs;
    ++state().connections;
    print(QStringLiteral("push: connected to the relay as %1").arg(shortToken(settings_.deviceToken)));
  }

  void onEnded(int closeCode, const QString& why) {
    if (closeCode == kReplacedCloseCode) {
      stopping_ = true;
      print(QStringLiteral("push: another connection with this device token took over; not connecting again"));
      return;
    }
    if (stopping_ || retry_.isActive()) return;
    print(QStringLiteral("push: no connection to the relay (%1); trying again in %2 ms").arg(why).arg(delayMs_));
    retry_.start(delayMs_);
    delayMs_ = std::min(delayMs_ * 2, std::max(state().lastRetryMs, state().firstRetryMs));
  }

  void acknowledge(const QString& id) {
    if (!state().acknowledging) return;
    socket_.sendText(QJsonDocument(QJsonObject{{QStringLiteral("ack"), id}}).toJson(QJsonDocument::Compact));
  }

  // Whether the id was handled within the time it is remembered; forgets older ones.
  bool handledBefore(const QString& id) {
    const qint64 now = clock_.elapsed(), keepMs = qint64(std::max(settings_.handledIdsSeconds, 1)) * 1000;
    for (auto it = handled_.begin(); it != handled_.end();) it = now - it.value() > keepMs ? handled_.erase(it) : ++it;
    if (handled_.contains(id)) return true;
    handled_.insert(id, now);
    return false;
  }

  void onText(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
      print(QStringLiteral("push: dropped a message that is not a JSON record"));
      return;
    }
    const QJsonObject message = doc.object();
    const QString id = message.value(QStringLiteral("id")).toString();
    if (id.isEmpty()) {
      print(QStringLiteral("push: dropped a message without an id"));
      return;
    }
    // Acknowledged whatever becomes of it, so that the relay stops sending it.
    acknowledge(id);
    if (handledBefore(id)) {
      print(QStringLiteral("push: dropped %1, already handled").arg(id));
      return;
    }
    const QJsonValue payload = message.value(QStringLiteral("payload"));
    if (!payload.isObject()) {
      print(QStringLiteral("push: dropped %1: its payload is not a record").arg(id));
      return;
    }
    Event e;
    e.type = EventType::Remote;
    e.payload = payload.toObject().toVariantMap();
    dispatch(e);
  }

  StandInSettings settings_;
  RelaySocket socket_;
  QTimer retry_;
  int delayMs_ = kFirstRetryMs;
  bool stopping_ = false;
  QElapsedTimer clock_;
  QHash<QString, qint64> handled_;  // id -> when it was handled (ms of clock_)
};

void retireRelay() {
  if (state().relay) state().relay->retire();
  state().relay = nullptr;
}

}  // namespace

QString typeName(EventType type) {
  switch (type) {
    case EventType::RemoteRegistration:
      return QStringLiteral("remoteRegistration");
    case EventType::Remote:
      return QStringLiteral("remote");
  }
  return QString();
}

int addListener(Listener listener) {
  const int id = state().nextListener++;
  state().listeners.emplace(id, std::move(listener));
  return id;
}

void removeListener(int id) { state().listeners.erase(id); }

void registerForRemoteNotifications(const QStringList& types) {
  State& s = state();
  s.registered = true;
  s.types = types;
  if (s.settings.deviceToken.isEmpty()) {
    print(QStringLiteral("push: no device token; the device is not registered"));
    return;
  }
  Event e;
  e.type = EventType::RemoteRegistration;
  e.token = s.settings.deviceToken;
  post(e);
  if (s.settings.relay.isEmpty()) {
    print(QStringLiteral("push: no relay; no notifications will come"));
    return;
  }
  if (s.relay && s.relay->sameAs(s.settings)) return;
  retireRelay();
  const int generation = ++s.connectGeneration;
  auto connectNow = [generation] {
    State& now = state();
    // A later registration, a new configuration or a reset since: that one decides.
    if (generation != now.connectGeneration || now.relay) return;
    now.relay = new Relay(now.settings);
    now.relay->open();
  };
  if (s.settings.connectDelayMs <= 0)
    connectNow();
  else
    QTimer::singleShot(s.settings.connectDelayMs, QCoreApplication::instance(), connectNow);
}

bool registered() { return state().registered; }

int applicationIconBadgeNumber() { return state().badge; }

void setApplicationIconBadgeNumber(int number) { state().badge = std::max(number, 0); }

QVariantMap readLaunchNotification(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    print(QStringLiteral("push: cannot read the launch notification %1").arg(file));
    return {};
  }
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
  if (!doc.isObject()) {
    print(QStringLiteral("push: the launch notification %1 is not a JSON record").arg(file));
    return {};
  }
  return doc.object().toVariantMap();
}

void configureStandIn(const StandInSettings& settings) {
  State& s = state();
  s.settings = settings;
  if (s.relay && !s.relay->sameAs(settings)) retireRelay();
}

void reset() {
  retireRelay();
  State& s = state();
  s.posted.dropAll();
  // Ids keep counting, so that a listener id held from before never names a new listener.
  const int next = s.nextListener, generation = s.connectGeneration;
  s = State();
  s.nextListener = next;
  // A connection still waiting from before the reset must not open.
  s.connectGeneration = generation + 1;
}

// Test controls (declared in the tests' support, not part of the interface).
namespace standIn {

void deliver(const QVariantMap& payload) {
  Event e;
  e.type = EventType::Remote;
  e.payload = payload;
  post(e);
}

bool connected() { return state().relay && state().relay->isConnected(); }

int connections() { return state().connections; }

void setAcknowledging(bool on) { state().acknowledging = on; }

void endConnection() {
  if (state().relay) state().relay->end();
}

void setRetryDelays(int firstMs, int lastMs) {
  state().firstRetryMs = std::max(firstMs, 1);
  state().lastRetryMs = std::max(lastMs, 1);
}

}  // namespace standIn

}  // namespace platform::push
