// The sign-out road as a user meets it: from the release of a tap on the profile's "Logout"
// to the first frame of the guest's screen (the registration screen, as a guest lands after
// a sign-out), on an Android simulator at 720 x 1280, COUNT sign-outs of one account; p50
// and p99 in milliseconds. The app's clock follows the wall clock, a frame every 1/60 s,
// each drawn whole. The road's one request is the app's: signOutUser with the session token
// and the installation id "" (an Android device keeps no installation, so there is no
// installation to unbind after it).
//
// Between two sign-outs, outside the times: a new login at the backend, stored on the device
// as a sign-in stores it, and the profile screen opened and settled. bench/sign-out.sh runs
// it beside curl making the same request.
//
//   build/bench/sign_out [--config FILE] [COUNT]
#include <QApplication>
#include <QRandomGenerator>

#include <cstdio>
#include <vector>

#include "app.h"
#include "config.h"
#include "platform/composer.h"
#include "platform/runtime.h"
#include "screens/Profile.h"
#include "study_app.h"
#include "support.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/skylet.h"

using namespace platform;
using bench::framesUntil;

namespace {

varnelle::Profile* profileScreen() { return qobject_cast<varnelle::Profile*>(composer::getScene("Profile")); }
bool current(const char* scene) { return composer::getSceneName("current") == QLatin1String(scene); }

}  // namespace

int main(int argc, char** argv) {
  bench::offscreenUnlessSet();
  QApplication qapp(argc, argv);
  const QString config = bench::loadConfig(argc, argv);
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;

  const QString username =
      QStringLiteral("benchsignout") + QString::number(QRandomGenerator::global()->generate64(), 36);
  const QString password = QStringLiteral("bench-pass");
  const auto [made, user] =
      bench::backendCall("POST", "users", {{"username", username}, {"password", password}, {"name", "Bench Out"}});
  if (made != 201) {
    std::fprintf(stderr, "sign_out: sign-up failed (%d): is the backend running?\n", made);
    return 1;
  }
  const QString userId = user.value("objectId").toString();
  const QByteArray firstSession = user.value("sessionToken").toString().toUtf8();

  bench::StudyApp study(config);
  Runtime& rt = Runtime::instance();
  framesUntil([] { return current("MainMenu"); });

  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    const auto [status, login] = bench::backendCall("POST", "login", {{"username", username}, {"password", password}});
    if (status != 200) {
      std::fprintf(stderr, "sign_out: login %d failed (%d)\n", i + 1, status);
      return 1;
    }
    varnelle::app().parse->saveUserCredentials({{"sessionToken", login.value("sessionToken")},
                                                {"userObjId", userId},
                                                {"username", username},
                                                {"name", "Bench Out"},
                                                {"userPhotoTag", 2}});
    composer::gotoScene("Profile");
    if (!framesUntil([] {
          return profileScreen() && profileScreen()->logoutButton && !varnelle::app().activityIndicator->isPlaying();
        })) {
      std::fprintf(stderr, "sign_out: the profile of round %d did not settle\n", i + 1);
      return 1;
    }
    rt.advance(400);  // the rest of the screen's transition
    const double ms = bench::timedTap(profileScreen()->logoutButton->contentBounds().center(),
                                      [] { return current("Registration"); });
    if (ms < 0) {
      std::fprintf(stderr, "sign_out: sign-out %d did not reach the guest's screen\n", i + 1);
      return 1;
    }
    times.push_back(ms);
    if (!varnelle::app().parse->isGuestUser()) {
      std::fprintf(stderr, "sign_out: sign-out %d reached the guest's screen with a login kept\n", i + 1);
      return 1;
    }
    rt.advance(400);  // the rest of the fade
  }
  std::sort(times.begin(), times.end());
  std::printf(
      "sign-out road, release of \"Logout\" -> signOutUser -> the guest's first frame, over %d sign-outs: p50 %.3f ms, "
      "p99 %.3f ms\n",
      count, bench::percentile(times, 50), bench::percentile(times, 99));
  const auto [status, last] = bench::backendCall("POST", "login", {{"username", username}, {"password", password}});
  bench::backendCall("DELETE", "users/" + userId, {},
                     status == 200 ? last.value("sessionToken").toString().toUtf8() : firstSession);
  return 0;
}
