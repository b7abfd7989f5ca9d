#pragma once
#include <QPointer>

#include "platform/display.h"
#include "platform/widget.h"
#include "screens/AppScene.h"

namespace varnelle {

class NavBar;

// The avatar chooser over the sign-up form: four built-in avatars; a pick copies the
// avatar's byte copy into the documents folder as the form's next temporary picture.
class avatarList : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void alertClosed() override;

  // Picks avatar n (1 to 4).
  void pick(int n);

  QPointer<NavBar> bar;
  QPointer<platform::widget::ScrollView> scroll;

 private:
  bool picking_ = false;
  bool closing_ = false;
};

}  // namespace varnelle
