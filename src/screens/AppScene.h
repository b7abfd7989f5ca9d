#pragma once
// What every screen of the app offers beyond the scene manager's lifecycle.
#include "platform/composer.h"
#include "utilities/AlertHost.h"

namespace varnelle {

class AppScene : public platform::Scene, public AlertHost {
  Q_OBJECT
 public:
  // The app goes to the background while this screen shows.
  virtual void onBackGroundApp() {}
};

}  // namespace varnelle
