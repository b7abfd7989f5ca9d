// Push delivery as the app sees it: 200 notifications, one at a time, each sent by cloud
// code (the test-only function testPush, master key) through Parse Server's push adapter
// and the relay to the push stand-in's "remote" event; p50 and p99 from the call's start
// to the event, in milliseconds. bench/push-delivery.sh runs it beside the relay's own
// round trip (bench/push-relay-roundtrip.js).
//
//   build/bench/push_delivery [--config FILE] [COUNT]
// The backend and relay are those of the configuration (--config, else $VARNELLE_CONFIG);
// the master key is read from the run folder (VARNELLE_RUN_DIR, else RUN_DIR, else $BUILD_DIR/test-run).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "config.h"
#include "platform/log.h"
#include "platform/network.h"
#include "platform/push.h"
#include "support.h"

using namespace platform;

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  bench::loadConfig(argc, argv);
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  log::setEnabled(false);
  const QByteArray masterKey = bench::runFile(QStringLiteral("master.key"));
  if (masterKey.isEmpty()) {
    std::fprintf(stderr, "push_delivery: no master key in the run folder (scripts/servers start)\n");
    return 1;
  }

  // A user bound to this device by its token, as an Android device is bound.
  QString token;
  for (int i = 0; i < 4; ++i)
    token += QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
  const QString name = QStringLiteral("benchpush") + QString::number(QRandomGenerator::global()->generate64(), 36);
  const auto [made, user] = bench::backendCall("POST", "users", {{"username", name}, {"password", "bench-pass"}});
  if (made != 201) {
    std::fprintf(stderr, "push_delivery: sign-up failed (%d): is the backend running?\n", made);
    return 1;
  }
  const QString userId = user.value("objectId").toString();
  const QByteArray session = user.value("sessionToken").toString().toUtf8();
  bench::backendCall("PUT", "users/" + userId, {{"userDevice", "android"}, {"deviceToken", token}}, session);

  int received = 0;
  push::addListener([&](const push::Event& e) {
    if (e.type == push::EventType::Remote) ++received;
  });
  push::StandInSettings settings;
  settings.relay = varnelle::config::value(QStringLiteral("pushRelay.host")).toString();
  settings.deviceToken = token;
  push::configureStandIn(settings);
  push::registerForRemoteNotifications({"badge", "sound", "alert"});

  const QJsonObject data{{"alert", "Your opponent has played. Do you want to play now or later?"},
                         {"custom", QJsonObject{{"condition", "MatchScore"}, {"matchId", "bench"}}}};
  // The first one also waits for the connection; it is not counted.
  std::vector<double> times;
  for (int i = -1; i < count; ++i) {
    const int before = received;
    QElapsedTimer clock;
    clock.start();
    bool ended = false;
    network::Request r;
    r.method = QStringLiteral("POST");
    r.url = varnelle::config::backendURL() + QStringLiteral("functions/testPush");
    r.headers = {{"X-Parse-Application-Id", varnelle::config::applicationId().toUtf8()},
                 {"X-Parse-REST-API-Key", varnelle::config::restApiKey().toUtf8()},
                 {"X-Parse-Master-Key", masterKey},
                 {"Content-Type", "application/json"}};
    r.body = QJsonDocument(QJsonObject{{"userId", userId}, {"data", data}}).toJson(QJsonDocument::Compact);
    network::request(r, [&](const network::Event& e) {
      if (e.phase == QLatin1String("ended")) ended = true;
    });
    if (!bench::waitFor([&] { return received > before; }, 20000)) {
      std::fprintf(stderr, "push_delivery: notification %d did not arrive\n", i + 1);
      return 1;
    }
    if (i >= 0) times.push_back(double(clock.nsecsElapsed()) / 1e6);
    bench::waitFor([&] { return ended; }, 20000);
  }
  std::sort(times.begin(), times.end());
  std::printf(
      "push delivery, cloud code -> adapter -> relay -> the app's \"remote\" event, over %d notifications: "
      "p50 %.3f ms, p99 %.3f ms\n",
      count, bench::percentile(times, 50), bench::percentile(times, 99));
  bench::backendCall("DELETE", "users/" + userId, {}, masterKey, true);
  push::reset();
  return 0;
}
