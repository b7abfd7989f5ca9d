/*
 * Shows the list of results under a bar whose button leads home by way of the list. `back` lets
 * the list write its markers first and goes to the menu from the callback, or at once if the list
 * is gone.
 */
#include "screens/ResultsNotifications.h"

#include "app.h"
#include "platform/composer.h"
#include "screenNames.h"
#include "utilities/NavBar.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

void ResultsNotifications::registerScreen() {
  composer::registerScene(screens::resultsNotifications, [] { return new ResultsNotifications; });
}

void ResultsNotifications::create(const SceneEvent&) {
  QPointer<ResultsNotifications> self(this);
  NavBar::Options no;
  no.title = QStringLiteral("Results");
  no.button.onRelease = [self](Event&) {
    if (self) self->back();
    return true;
  };
  bar = NavBar::create(view, no);
  matchLists::ListOptions o;
  o.kind = matchLists::Kind::Results;
  o.tableTop = no.height;
  list = matchLists::resultsAndHistoryTableView(view, o);
  bar->toFront();
}

void ResultsNotifications::back() {
  // A second press while the markers are written would send them again.
  if (leaving_) return;
  leaving_ = true;
  if (!list) {
    utils::gotoMenu();
    return;
  }
  // The callback captures nothing of the screen, so it can still run after the screen is deleted.
  list->updateResultsStatus([] { utils::gotoMenu(); });
}

void ResultsNotifications::hide(const SceneEvent& e) {
  if (e.phase == ScenePhase::Will && list) list->left = true;
}

}  // namespace varnelle
