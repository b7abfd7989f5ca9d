#include "ifc/screens.h"

#include "ifc/MainMenu.h"
#include "ifc/Splash.h"

namespace varnelle {

void registerScreens() {
  Splash::registerScreen();
  MainMenu::registerScreen();
}

}  // namespace varnelle
