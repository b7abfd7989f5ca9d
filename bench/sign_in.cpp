// The sign-in road as a user meets it: from the release of a tap on "Sign In" (user name and
// password typed) to the first frame of the signed-in home screen, on an Android simulator
// at 720 x 1280, COUNT sign-ins of one account; p50 and p99 in milliseconds. The app's clock
// follows the wall clock here: a frame every 1/60 s, each drawn whole, with the network's
// replies handled between frames, as the window does. The road's requests are those of the
// app: the login (POST login) and the device binding (PUT users/<id>).
//
// Between two sign-ins, outside the times: the login is forgotten and the account's device
// fields are cleared, so that each login is a first one on this device (no other-device
// question). bench/sign-in.sh runs it beside curl making the same two requests.
//
//   build/bench/sign_in [--config FILE] [COUNT]
#include <QApplication>
#include <QRandomGenerator>

#include <cstdio>
#include <vector>

#include "app.h"
#include "config.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "screens/SignIn.h"
#include "study_app.h"
#include "support.h"
#include "utilities/skylet.h"
#include "utilities/textField.h"

using namespace platform;

namespace {

using bench::framesUntil;
using bench::kFrameMs;

varnelle::SignIn* signInScreen() { return qobject_cast<varnelle::SignIn*>(composer::getScene("SignIn")); }

}  // namespace

int main(int argc, char** argv) {
  bench::offscreenUnlessSet();
  QApplication qapp(argc, argv);
  const QString config = bench::loadConfig(argc, argv);
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;

  // The account, made straight at the backend.
  const QString username =
      QStringLiteral("benchsignin") + QString::number(QRandomGenerator::global()->generate64(), 36);
  const QString password = QStringLiteral("bench-pass");
  const auto [made, user] = bench::backendCall("POST", "users", {{"username", username}, {"password", password}});
  if (made != 201) {
    std::fprintf(stderr, "sign_in: sign-up failed (%d): is the backend running?\n", made);
    return 1;
  }
  const QString userId = user.value("objectId").toString();
  const QByteArray session = user.value("sessionToken").toString().toUtf8();

  // The app as the other in-process benchmarks start it: fresh documents, 720 x 1280, past
  // the first-launch offer, on the home screen.
  bench::StudyApp study(config);
  Runtime& rt = Runtime::instance();
  framesUntil([] { return composer::getSceneName("current") == QLatin1String("MainMenu"); });

  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    varnelle::app().parse->deleteUserCredentials();
    bench::backendCall("PUT", "users/" + userId, {{"userDevice", QJsonValue::Null}, {"deviceToken", QJsonValue::Null}},
                       session);
    composer::gotoScene("SignIn");
    framesUntil([] { return signInScreen() != nullptr; });
    rt.advance(700);  // past the screen's transition and its top bar's start
    varnelle::SignIn* s = signInScreen();
    s->username->setText(username);
    s->password->setText(password);
    const double ms = bench::timedTap(s->submit->contentBounds().center(),
                                      [] { return composer::getSceneName("current") == QLatin1String("MainMenu"); });
    if (ms < 0) {
      std::fprintf(stderr, "sign_in: sign-in %d did not reach the home screen\n", i + 1);
      return 1;
    }
    times.push_back(ms);
    if (!varnelle::app().parse->isUserLogin()) {
      std::fprintf(stderr, "sign_in: sign-in %d reached the home screen without a login\n", i + 1);
      return 1;
    }
    rt.advance(400);  // the rest of the slide
  }
  std::sort(times.begin(), times.end());
  std::printf(
      "sign-in road, release of \"Sign In\" -> login -> device binding -> the home screen's first frame, over %d "
      "sign-ins: p50 %.3f ms, p99 %.3f ms\n",
      count, bench::percentile(times, 50), bench::percentile(times, 99));
  bench::backendCall("DELETE", "users/" + userId, {}, session);
  return 0;
}
