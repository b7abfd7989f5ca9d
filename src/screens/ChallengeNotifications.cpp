/*
 * Shows the bar at once and adds the list of received challenges after a delay, once the screen
 * has fully appeared. The pending timer and the list are the state that show(), hide() and
 * destroy() share: leaving cancels the one and marks the other as left.
 */
#include "screens/ChallengeNotifications.h"

#include "app.h"
#include "platform/composer.h"
#include "screenNames.h"
#include "utilities/NavBar.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

namespace {
// Whether this run has opened the screen before.
struct Opened {
  bool once = false;
};
constexpr double kListDelay = 1000;
}  // namespace

void ChallengeNotifications::registerScreen() {
  composer::registerScene(screens::challengeNotifications, [] { return new ChallengeNotifications; });
}

void ChallengeNotifications::create(const SceneEvent&) {
  // A match the app was killed in is scored before the user is offered new ones.
  if (Opened& opened = app().featureState<Opened>(); !opened.once) {
    // Kept in the app's state, not in the scene, so a newly created scene does not score the match
    // again.
    opened.once = true;
    utils::setScoreOfKilledMatch();
  }
  NavBar::Options no;
  no.title = QStringLiteral("Challenges");
  bar = NavBar::create(view, no);
}

void ChallengeNotifications::show(const SceneEvent& e) {
  // A list already built is kept when the screen is shown again.
  if (e.phase != ScenePhase::Did || list) return;
  QPointer<ChallengeNotifications> self(this);
  building_ = timer::after(kListDelay, [self] {
    if (!self || self->list) return;
    matchLists::ListOptions o;
    o.kind = matchLists::Kind::Challenge;
    o.tableTop = 37;
    self->list = matchLists::challengeAndTheirTurnTableView(self->view, o);
    // The new list lands above the bar made in create(), so the bar is raised over it.
    if (self->bar) self->bar->toFront();
  });
}

void ChallengeNotifications::hide(const SceneEvent& e) {
  if (e.phase != ScenePhase::Will) return;
  // Without this a timer still running would build the list on a screen already left.
  timer::cancel(building_);
  if (list) list->left = true;
}

void ChallengeNotifications::destroy(const SceneEvent&) {
  timer::cancel(building_);
  if (list) list->left = true;
}

}  // namespace varnelle
