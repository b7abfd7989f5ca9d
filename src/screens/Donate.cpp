/*
 * Shows an appeal and one button per donation amount, and starts the purchase of the product
 * behind the button pressed. amounts() is the single source for the labels, the product ids and
 * the order of the buttons. A press goes through donate(), which asks for a connection before it
 * hands over to IAPModule.
 */
#include "screens/Donate.h"

#include "app.h"
#include "modules/IAPModule.h"
#include "platform/network.h"
#include "screenNames.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

namespace {
constexpr double kBarHeight = 37;  // the top bar's
}  // namespace

void Donate::registerScreen() {
  composer::registerScene(screens::donate, [] { return new Donate; });
}

const QList<QPair<QString, QString>>& Donate::amounts() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid. The
  // price is plain text in the label; the purchase uses the id alone.
  static const QList<QPair<QString, QString>> list{{QStringLiteral("Donate $0.99"), QStringLiteral("zv.small")},
                                                   {QStringLiteral("Donate $4.99"), QStringLiteral("zv.medium")},
                                                   {QStringLiteral("Donate $9.99"), QStringLiteral("zv.large")},
                                                   {QStringLiteral("Donate $99.99"), QStringLiteral("zv.xlarge")}};
  return list;
}

void Donate::create(const SceneEvent&) {
  const AppState& a = app();
  NavBar::Options no;
  no.title = QStringLiteral("Donate");
  no.button.onRelease = [](Event&) {
    utils::gotoMenu();
    return true;
  };
  bar = NavBar::create(view, no);

  TextOptions to;
  to.text = QStringLiteral(
      "Your support is required to improve this app and to make it accessible for anyone around the globe");
  to.font = a.FONT1;
  to.fontSize = 15;
  to.width = 0.9 * a.W;
  to.align = Align::Center;
  appeal = new Text(view, to);
  appeal->setTextColor(COLORS.red);
  // Anchored at its top edge, the text grows downward from under the bar however many lines it
  // wraps to.
  appeal->setAnchor(0.5, 0);
  appeal->setPosition(a.w, kBarHeight + 30);

  QPointer<Donate> self(this);
  // Needs the finished text, whose height depends on the wrapping: a longer appeal pushes the
  // buttons down.
  double y = appeal->y() + appeal->height() + 50;
  for (const auto& [label, productId] : amounts()) {
    newButton::Options bo;
    bo.id = productId;
    bo.label = label;
    bo.onRelease = [self, productId](Event&) {
      if (self) self->donate(productId);
      return true;
    };
    newButton::Button* b = newButton::create(view, bo);
    b->setPosition(a.w, y);
    buttons << b;
    // Leaves 0.6 of a button's height between neighbours: buttons 40 high stand 64 apart.
    y += 1.6 * bo.height;
  }
}

void Donate::donate(const QString& productId) {
  // Offline, the user gets a message and no purchase is started.
  if (!network::isConnected()) {
    utils::showCustomAlert(QStringLiteral("Oops!"),
                           QStringLiteral("Please check your internet connectivity as it seems to be down"),
                           QStringList{QStringLiteral("OK")});
    return;
  }
  IAPModule::Options o;
  o.productId = productId;
  o.callback = [](const IAPModule::Result&) {};
  IAPModule::create(o);
}

}  // namespace varnelle
