#pragma once
#include <QPointer>

#include "modules/rankingList.h"
#include "screens/AppScene.h"

namespace varnelle {

class NavBar;

// The ranking: every player by total, best first, and the user's own total.
class Ranking : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;

  QPointer<NavBar> bar;
  QPointer<rankingList::List> list;
};

}  // namespace varnelle
