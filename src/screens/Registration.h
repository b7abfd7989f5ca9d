#pragma once
#include <QPointer>

#include "modules/loginButtonsHandler.h"
#include "platform/display.h"
#include "screens/AppScene.h"

namespace varnelle {

class NavBar;

// The guest entry screen: the ways to sign in or up, and the way on as a guest.
class Registration : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;

  QPointer<NavBar> bar;
  QPointer<platform::Text> invitation;
  QPointer<loginButtonsHandler::Group> buttons;
};

}  // namespace varnelle
