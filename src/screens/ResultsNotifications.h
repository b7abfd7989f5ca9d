#pragma once
#include <QPointer>

#include "modules/matchLists.h"
#include "screens/AppScene.h"

namespace varnelle {

class NavBar;

// The matches whose result the user has to see or has seen, the unseen ones marked. Back
// marks every unseen result loaded as seen before it goes home.
class ResultsNotifications : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;

  // The back button's action.
  void back();

  QPointer<NavBar> bar;
  QPointer<matchLists::List> list;

 private:
  bool leaving_ = false;
};

}  // namespace varnelle
