/*
 * Shows the user's matches as one or two stacked lists under the navigation bar. create() decides
 * from theirTurnCount whether the upper list exists and places the lower one to suit; hide() marks
 * the lists as left when the screen starts to go.
 */
#include "screens/History.h"

#include "app.h"
#include "platform/composer.h"
#include "screenNames.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"

namespace varnelle {
using namespace platform;

namespace {
constexpr double kHeaderHeight = 30;

// A red bar across the screen with its title, its top at `top`.
Group* header(Group* parent, const QString& title, double top) {
  const AppState& a = app();
  auto* g = new Group(parent);
  g->name = QStringLiteral("header:") + title;
  auto* back = new Rect(g, a.w, top + kHeaderHeight / 2, a.W, kHeaderHeight);
  back->setFill(COLORS.red);
  TextOptions to;
  to.text = title;
  to.font = a.FONT1;
  to.fontSize = 12;
  to.align = Align::Center;
  auto* t = new Text(g, to);
  t->setTextColor(COLORS.lightSkin);
  t->setPosition(a.w, top + kHeaderHeight / 2);
  return g;
}
}  // namespace

void History::registerScreen() {
  composer::registerScene(screens::history, [] { return new History; });
}

void History::create(const SceneEvent&) {
  const AppState& a = app();
  NavBar::Options no;
  no.title = QStringLiteral("History");
  bar = NavBar::create(view, no);
  // Without matches waiting for the opponent, the history starts directly under the bar.
  double historyTop = no.height;
  if (a.theirTurnCount > 0) {
    theirTurnHeader = header(view, QStringLiteral("Their Turn"), no.height);
    matchLists::ListOptions o;
    o.kind = matchLists::Kind::TheirTurn;
    o.tableTop = no.height + kHeaderHeight;
    // The upper table ends at a.h, where the second header begins: with a bar of 37 and a.h = 240
    // it starts at 67, is 173 high, and the history table starts at 270.
    o.tableHeight = a.h - o.tableTop;
    theirTurn = matchLists::challengeAndTheirTurnTableView(view, o);
    historyTop = a.h;
  }
  historyHeader = header(view, QStringLiteral("History"), historyTop);
  matchLists::ListOptions o;
  o.kind = matchLists::Kind::History;
  o.tableTop = historyTop + kHeaderHeight;
  list = matchLists::resultsAndHistoryTableView(view, o);
  // The headers and the bar stay above the rows that scroll under them.
  historyHeader->toFront();
  if (theirTurnHeader) theirTurnHeader->toFront();
  // Raised last, so the bar lies above both headers.
  bar->toFront();
}

void History::hide(const SceneEvent& e) {
  if (e.phase != ScenePhase::Will) return;
  for (auto* l : {theirTurn.data(), list.data()})
    if (l) l->left = true;
}

}  // namespace varnelle
