/*
 * Moves between screens, signs the user out and asks for donations, all on state shared through
 * app(). Sign-out asks the backend first and drops the local login only once the session is
 * confirmed ended or is unknown there. The donation prompt waits for a counter in the settings
 * store to reach its limit.
 */
#include "utilities/utils.h"

#include "app.h"
#include "config.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/social.h"
#include "platform/storage.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/FacebookHandler.h"
#include "utilities/NotificationsController.h"
#include "utilities/cloud.h"
#include "utilities/killedMatch.h"
#include "utilities/skylet.h"
#include "utilities/updateData.h"

namespace varnelle::utils {
using namespace platform;

namespace {
composer::Options slide(Effect effect, const QVariantMap& params) {
  composer::Options o;
  o.effect = effect;
  o.time = app().TransitionTime;
  o.params = params;
  return o;
}
struct SocialLogin {
  std::unique_ptr<FacebookHandler> handler;
};
}  // namespace

// Built on the first call and then kept in the app state, so later calls get the same handler.
FacebookHandler& facebookHandler() {
  SocialLogin& s = app().featureState<SocialLogin>();
  if (!s.handler) s.handler = std::make_unique<FacebookHandler>(FacebookHandler::Options{config::facebookAppId()});
  return *s.handler;
}

void goForward(const QString& screen, const QVariantMap& params) {
  composer::gotoScene(screen, slide(app().TransitionEffectRight, params));
}

void goBack(const QString& screen, const QVariantMap& params) {
  composer::gotoScene(screen, slide(app().TransitionEffectLeft, params));
}

// Slides like goBack unless the caller overrides the effect or the time; either can be given
// without the other.
void gotoMenu(const GotoMenuOptions& options) {
  composer::Options o = slide(app().TransitionEffectLeft, {});
  if (options.effect) o.effect = *options.effect;
  if (options.transTime) o.time = *options.transTime;
  composer::gotoScene(screens::mainMenu, o);
}

namespace {
// The backend's code for a session token it does not know (expired, or signed out elsewhere).
constexpr int invalidSession = 209;
}  // namespace

// The credentials are deleted before the installation is updated, so that update starts with the
// login already gone. notification may be null, and then the step is skipped.
void forgetLogin() {
  social::logout();
  app().parse->deleteUserCredentials();
  if (app().notification) app().notification->updateInstallationForUserId();
  composer::Options o;
  o.effect = Effect::Fade;
  o.time = 150;
  composer::gotoScene(screens::registration, o);
}

void logoutMyUser() {
  app().activityIndicator->play(true, QStringLiteral("Signing out"));
  // A device without an installation signs out with "" and keeps none: an empty id stored
  // would read as an installation that does not exist.
  const QString installationId = app().notification ? app().notification->objectId() : QString();
  cloud::signOutUser(installationId, [](const ResponseEvent& e) {
    app().activityIndicator->stop();
    if (e.failed()) {
      // For these two codes there is no session left to end at the backend, so the sign-out is
      // finished locally; any other failure keeps the login.
      if (e.code == invalidSession || e.code == Skylet::EXPIRED) {
        print(QStringLiteral("sign-out: the backend no longer knows the session; the login is forgotten here"));
        forgetLogin();
        return;
      }
      showOffLineAndReqTimeOut(e);
      return;
    }
    // Only a JSON true confirms the sign-out: a 1 or the string "true" compares unequal and leaves
    // the user signed in.
    if (cloud::result(e) != QJsonValue(true)) {
      print(QStringLiteral("sign-out: the backend did not confirm it; the user stays signed in"));
      return;
    }
    forgetLogin();
  });
}

void setScoreOfKilledMatch() { killedMatch::upload(); }

void donateCounterIncreament() {
  UpdateData* store = app().updateData;
  // An absent counter reads as 0, so the first call stores 1.
  store->setValue(keys::donateCounter, store->getValue(keys::donateCounter).toInt(0) + 1);
}

void donateNow() {
  UpdateData* store = app().updateData;
  if (store->getValue(keys::donateCounter).isUndefined()) store->setValue(keys::donateCounter, 0);
  if (store->getValue(keys::donateCounter).toInt(0) < donateLimit) return;
  AlertCheckBox never;
  never.text = QStringLiteral("Don't show this popup again");
  never.callback = [](bool ticked) { app().updateData->setValue(keys::neverDonate, ticked); };
  showCustomAlert(
      QStringLiteral("Donate Us"),
      QStringLiteral("If you like this App please donate for this good cause. JazakAllah Khair"),
      QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")},
      [](const AlertEvent& e) {
        // Indexes start at 1: OK is 1, Cancel is 2. Both restart the count, and OK then opens the
        // donate screen; any other index leaves the counter at its limit or above, so the next
        // donateNow asks again.
        if (e.index != 1 && e.index != 2) return;
        app().updateData->setValue(keys::donateCounter, 0);
        if (e.index == 1) goForward(screens::donate);
      },
      std::nullopt, never);
}

}  // namespace varnelle::utils
