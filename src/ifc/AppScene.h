#pragma once
// What every screen of the app offers beyond the scene manager's lifecycle.
#include "platform/composer.h"

namespace varnelle {

class AppScene : public platform::Scene {
  Q_OBJECT
 public:
  // The app goes to the background while this screen shows.
  virtual void onBackGroundApp() {}
  // An alert dialog that was opened over this screen has closed, by any road (a screen
  // that hid its text fields for it shows them again here).
  virtual void alertClosed() {}
};

}  // namespace varnelle
