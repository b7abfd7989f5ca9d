#pragma once
#include <QPointer>

#include "modules/matchLists.h"
#include "screens/AppScene.h"

namespace varnelle {

class NavBar;

// The user's matches: those that wait for the opponent (when there are any) above all of
// them, newest first; each row opens its match's result.
class History : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;

  QPointer<NavBar> bar;
  QPointer<matchLists::List> theirTurn;  // none when the their-turn count is 0
  QPointer<matchLists::List> list;
  QPointer<platform::Group> theirTurnHeader, historyHeader;
};

}  // namespace varnelle
