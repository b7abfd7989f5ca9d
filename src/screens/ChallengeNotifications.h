#pragma once
#include <QPointer>

#include "modules/matchLists.h"
#include "platform/timer.h"
#include "screens/AppScene.h"

namespace varnelle {

class NavBar;

// The challenges the user has received and not answered yet, each accepted or rejected from
// its row. The first opening in a run first sends the score of a match the app was killed in.
class ChallengeNotifications : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void show(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;
  void destroy(const platform::SceneEvent& e) override;

  QPointer<NavBar> bar;
  QPointer<matchLists::List> list;

 private:
  platform::TimerHandle building_;
};

}  // namespace varnelle
