#include "ifc/MainMenu.h"

#include "app.h"
#include "platform/display.h"
#include "utilities/colors.h"

namespace varnelle {
using namespace platform;

void MainMenu::registerScreen() {
  composer::registerScene(QStringLiteral("MainMenu"), [] { return new MainMenu; });
}

void MainMenu::create(const SceneEvent&) {
  const AppState& a = app();
  auto* bar = new Rect(view, a.w, 25, a.W, 50);
  bar->setFill(COLORS.brightSkin);
  TextOptions o;
  o.text = QStringLiteral("Home");
  o.font = a.FONT3;
  o.fontSize = 20;
  o.x = a.w;
  o.y = 25;
  auto* title = new Text(view, o);
  title->setTextColor(COLORS.red);
}

}  // namespace varnelle
