/*
 * Lays out the guest entry screen from top to bottom: a bar with its button hidden, an invitation
 * text and the group of login buttons. The text has to exist before the buttons, since their place
 * is worked out from its height.
 */
#include "screens/Registration.h"

#include "app.h"
#include "platform/composer.h"
#include "screenNames.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

void Registration::registerScreen() {
  composer::registerScene(screens::registration, [] { return new Registration; });
}

void Registration::create(const SceneEvent&) {
  const AppState& a = app();
  NavBar::Options no;
  no.title = QStringLiteral("Registration");
  // No way back to touch: the guest leaves through the buttons. The back key still goes home.
  no.button.hide = true;
  no.button.onRelease = [](Event&) {
    utils::gotoMenu();
    return true;
  };
  bar = NavBar::create(view, no);

  TextOptions to;
  to.text = QStringLiteral("Get signed in to challenge friend and play with worldwide users");
  to.font = a.FONT1;
  to.fontSize = 16;
  to.width = 270;
  to.align = Align::Center;
  invitation = new Text(view, to);
  invitation->setTextColor(COLORS.red);
  invitation->setPosition(a.w, 0.3 * a.H);

  loginButtonsHandler::Options lo;
  // Half the text's height plus 50 below its centre: with `H` 480 and a text 40 high, 144 + 20 +
  // 50 = 214.
  lo.y = 0.3 * a.H + 0.5 * invitation->height() + 50;
  lo.width = 0.9 * a.W;
  buttons = loginButtonsHandler::create(view, lo);
}

}  // namespace varnelle
