// 200 backend requests through the backend client, 20 in flight at a time: a third each
// getMe, a class query and a cloud-function call, against the local backend.
//
//   build/bench/backend_requests [--config FILE] [--benchmark_…]
// The backend's address is that of the configuration (--config, else $VARNELLE_CONFIG), or
// VARNELLE_BACKEND_URL. To a plain http backend the client keeps up to 20 connections (the
// network layer's own HTTP/1.1), to an https one six (Qt's). One round, from cold connections
// but the sign-up's, as curl's in bench/backend-vs-curl.sh.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

#include "config.h"
#include "platform/http1.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "support.h"
#include "utilities/skylet.h"

namespace {

constexpr int kRequests = 200;
constexpr int kInFlight = 20;
// The backend's work for a sign-up (the password's hash, the session) goes on after its reply;
// the timed requests start once it is done, as curl's do (bench/backend-vs-curl.sh).
constexpr int kSettleMs = 250;

varnelle::Skylet* g_client = nullptr;
QString g_username;

int sendOne(int i, varnelle::ResponseCallback cb) {
  switch (i % 3) {
    case 0:
      return g_client->getMe(std::move(cb));
    case 1:
      return g_client->getObjects(QStringLiteral("_User"),
                                  {{QStringLiteral("where"), QJsonObject{{QStringLiteral("username"), g_username}}},
                                   {QStringLiteral("limit"), 1}},
                                  std::move(cb));
    default:
      return g_client->run(QStringLiteral("getNotificationCounts"),
                           {{QStringLiteral("results"), true},
                            {QStringLiteral("challengeRecevied"), true},
                            {QStringLiteral("theirTurn"), true}},
                           std::move(cb));
  }
}

void BM_BackendRequests(benchmark::State& state) {
  int failures = 0;
  for (auto _ : state) {
    int sent = 0, done = 0;
    std::function<void()> next;
    next = [&] {
      const int i = sent++;
      sendOne(i, [&](const varnelle::ResponseEvent& e) {
        if (e.name != QLatin1String("parseResponse")) return;
        ++done;
        if (e.failed()) ++failures;
        if (sent < kRequests) next();
      });
    };
    for (int i = 0; i < kInFlight; ++i) next();
    if (!bench::waitFor([&] { return done == kRequests; }, 30000)) {
      state.SkipWithError("the backend did not answer every request");
      return;
    }
  }
  if (failures) state.SkipWithError("some requests failed");
  state.SetItemsProcessed(state.iterations() * kRequests);
  state.counters["in_flight"] = kInFlight;
  state.counters["connections_per_host"] =
      g_client->endpoint().startsWith(QLatin1String("http:")) ? platform::network::http1::kConnectionsPerHost : 6;
}
// The CPU time is the whole process's: the network's own threads are the client's work too.
BENCHMARK(BM_BackendRequests)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  bench::loadConfig(argc, argv);
  benchmark::Initialize(&argc, argv);
  platform::log::setEnabled(false);
  QTemporaryDir documents;
  platform::storage::setFolder(platform::Folder::Documents, documents.path());
  varnelle::Skylet client;
  g_client = &client;
  client.init(varnelle::config::applicationId(), varnelle::config::restApiKey());
  client.appVerisionNo = varnelle::config::appVersionNo();
  if (const QByteArray url = qgetenv("VARNELLE_BACKEND_URL"); !url.isEmpty())
    client.setEndpoint(QString::fromUtf8(url));

  // A user of its own, so that getMe and the cloud function have a session.
  g_username = QStringLiteral("bench") + QString::number(QRandomGenerator::global()->generate64(), 36);
  bool signedUp = false, answered = false;
  QString userId;
  client.createUser(
      {{QStringLiteral("username"), g_username}, {QStringLiteral("password"), QStringLiteral("bench-pass")}},
      [&](const varnelle::ResponseEvent& e) {
        answered = true;
        signedUp = !e.failed();
        userId = e.response.toObject().value(QStringLiteral("objectId")).toString();
        if (e.failed()) std::fprintf(stderr, "sign-up failed: %s\n", qPrintable(*e.error));
      });
  if (!bench::waitFor([&] { return answered; }, 15000) || !signedUp) {
    std::fprintf(stderr, "no backend at %s (bash scripts/backend-start)\n", qPrintable(client.endpoint()));
    return 1;
  }
  bench::waitFor([] { return false; }, kSettleMs);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The bench user goes again.
  answered = false;
  client.deleteUser(userId, [&](const varnelle::ResponseEvent&) { answered = true; });
  bench::waitFor([&] { return answered; }, 5000);
  return 0;
}
