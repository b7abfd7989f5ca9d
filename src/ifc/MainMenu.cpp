#include "ifc/MainMenu.h"

#include "app.h"
#include "platform/display.h"
#include "utilities/NavBar.h"

namespace varnelle {
using namespace platform;

void MainMenu::registerScreen() {
  composer::registerScene(QStringLiteral("MainMenu"), [] { return new MainMenu; });
}

void MainMenu::create(const SceneEvent&) {
  // The top bar; its menu button gives the Android back key the quit question.
  NavBar::Options o;
  o.title = QStringLiteral("Home");
  o.button.id = QStringLiteral("menu");
  NavBar::create(view, o);
}

}  // namespace varnelle
