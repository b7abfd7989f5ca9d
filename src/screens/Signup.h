#pragma once
#include <QPointer>

#include "modules/signUp.h"
#include "platform/timer.h"
#include "screens/AppScene.h"

namespace varnelle {

class NavBar;

// The sign-up screen, and in mode "Profile" (its parameter `from`) the editing of the
// signed-in user's profile: the top bar and the form `signUp`.
class Signup : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;
  void destroy(const platform::SceneEvent& e) override;
  void overlayBegin(const platform::SceneEvent& e) override;
  void overlayEnded(const platform::SceneEvent& e) override;
  void alertClosed() override;

  // Shows or hides the form's native fields; showing after a crop or avatar pick renews
  // the picture, otherwise the form slides to its rest position.
  void showOrHideTextFields(bool show);

  QPointer<NavBar> bar;
  QPointer<signUp> form;

 private:
  void exit();
  void watchBusyOverlay();
  platform::TimerHandle overlayTimer_;
  bool left_ = false;
};

}  // namespace varnelle
