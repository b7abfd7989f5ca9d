// The "MatchCompleted" road between two devices: one player's setMyScore, the backend's
// push through Parse Server's push adapter and the relay, the app's routing on its idle
// result screen, the refetch (getMatch), the pass-through screen's 500 ms and the result
// screen built anew with both totals. p50 and p99 from the start of the setMyScore call to
// the first frame of the rebuilt screen, over 100 matches (one more, first, not counted).
//
//   build/bench/result_push [--config FILE] [COUNT]      (bench/result-push.sh)
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRandomGenerator>

#include <cstdio>
#include <vector>

#include "app.h"
#include "config.h"
#include "platform/composer.h"
#include "platform/network.h"
#include "platform/runtime.h"
#include "screens/MatchResult.h"
#include "study_app.h"
#include "support.h"
#include "utilities/skylet.h"

using namespace platform;

namespace {

struct Account {
  QString id;
  QByteArray session;
};

Account signUp(const QString& name) {
  const QString username =
      QStringLiteral("benchresult") + QString::number(QRandomGenerator::global()->generate64(), 36);
  const auto [made, user] =
      bench::backendCall("POST", "users", {{"username", username}, {"password", "bench-pass"}, {"name", name}});
  if (made != 201) return {};
  return {user.value("objectId").toString(), user.value("sessionToken").toString().toUtf8()};
}

QJsonValue cloudAs(const Account& a, const QString& function, const QJsonObject& params) {
  return bench::backendCall("POST", "functions/" + function, params, a.session).second.value("result");
}

// A cloud call sent without waiting for it: the app's frames run meanwhile.
void cloudAsLater(const Account& a, const QString& function, const QJsonObject& params) {
  network::Request r;
  r.method = "POST";
  r.url = varnelle::config::backendURL() + "functions/" + function;
  r.headers = {{"X-Parse-Application-Id", varnelle::config::applicationId().toUtf8()},
               {"X-Parse-REST-API-Key", varnelle::config::restApiKey().toUtf8()},
               {"X-Parse-Session-Token", a.session},
               {"Content-Type", "application/json"}};
  r.body = QJsonDocument(params).toJson(QJsonDocument::Compact);
  network::request(r, [](const network::Event&) {});
}

varnelle::MatchResult* shown() { return varnelle::MatchResult::current(); }

}  // namespace

int main(int argc, char** argv) {
  bench::offscreenUnlessSet();
  QApplication qapp(argc, argv);
  const QString config = bench::loadConfig(argc, argv);
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;

  const Account me = signUp("Ayesha Rahman"), other = signUp("Bilal Khan");
  if (me.id.isEmpty() || other.id.isEmpty()) {
    std::fprintf(stderr, "result_push: sign-up failed: is the backend running?\n");
    return 1;
  }
  bench::StudyApp app(config);
  Runtime& rt = Runtime::instance();
  bench::framesUntil([] { return composer::getSceneName("current") == QLatin1String("MainMenu"); });
  varnelle::app().parse->saveUserCredentials({{"sessionToken", QString::fromUtf8(me.session)},
                                              {"userObjId", me.id},
                                              {"username", "ayesha"},
                                              {"name", "Ayesha Rahman"}});
  // The user's pushes come to this app, as an Android binding leaves the account.
  bench::backendCall("PUT", "users/" + me.id,
                     {{"userDevice", "android"}, {"deviceToken", varnelle::config::simulatorDeviceToken()}},
                     me.session);

  const QJsonArray words{3, 1, 4, 15, 9, 2, 6, 5, 13, 25};
  std::vector<double> times;
  for (int i = 0; i <= count; ++i) {
    const QString matchId =
        cloudAs(me, "createChallengeMatch",
                {{"categoryName", "Vocabulary"}, {"player2Id", other.id}, {"chapterNo", 1}, {"data", words}})
            .toObject()
            .value("objectId")
            .toString();
    cloudAs(me, "setMyScore", {{"matchId", matchId}, {"matchScore", 80}});
    cloudAs(other, "joinChallengeMatch", {{"matchId", matchId}});
    // The user's result screen of the match, waiting for the opponent's total.
    composer::gotoScene("MainMenu");
    bench::framesUntil([] { return composer::getSceneName("current") == QLatin1String("MainMenu"); });
    rt.advance(400);
    composer::Options o;
    o.params = cloudAs(me, "getMatch", {{"matchId", matchId}}).toObject().toVariantMap();
    composer::gotoScene("MatchResult", o);
    if (!bench::framesUntil([&] { return shown() && shown()->currentMatchId == matchId; })) {
      std::fprintf(stderr, "result_push: match %d: the result screen did not open\n", i);
      return 1;
    }
    rt.advance(600);

    QElapsedTimer clock;
    clock.start();
    cloudAsLater(other, "setMyScore", {{"matchId", matchId}, {"matchScore", 60}});
    const bool rebuilt = bench::framesUntil([&] {
      return shown() && shown()->currentMatchId == matchId && shown()->verdict->text() == QLatin1String("You Win!");
    });
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (!rebuilt) {
      std::fprintf(stderr, "result_push: match %d: the result screen was not rebuilt\n", i);
      return 1;
    }
    if (i > 0) times.push_back(ms);
    rt.advance(600);
  }
  std::sort(times.begin(), times.end());
  std::printf(
      "\"MatchCompleted\" road, the opponent's setMyScore -> push through the relay -> getMatch -> the pass-through "
      "screen's 500 ms -> the rebuilt result screen's first frame, over %d matches: p50 %.1f ms, p99 %.1f ms "
      "(of which 500 ms is the pass-through screen's own wait)\n",
      count, bench::percentile(times, 50), bench::percentile(times, 99));
  return 0;
}
