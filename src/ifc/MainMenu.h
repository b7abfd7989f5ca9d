#pragma once
#include "ifc/AppScene.h"

namespace varnelle {

// The home screen.
class MainMenu : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
};

}  // namespace varnelle
