#pragma once
#include <QList>
#include <QPointer>

#include "platform/display.h"
#include "screens/AppScene.h"
#include "utilities/newButton.h"

namespace varnelle {

class NavBar;

// The donation screen: four amounts, each a consumable purchase in the store.
class Donate : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;

  // The button label and the product it buys, in screen order.
  static const QList<QPair<QString, QString>>& amounts();
  void donate(const QString& productId);

  QPointer<NavBar> bar;
  QPointer<platform::Text> appeal;
  QList<QPointer<newButton::Button>> buttons;
};

}  // namespace varnelle
