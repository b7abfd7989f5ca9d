#pragma once
// The top bar of every screen: a title, a back or menu button on the left and an optional
// search or bookmark button on the right. On Android it also gives the hardware back key
// its action: the left button's, or on the home screen the quit question.
#include <QPointer>
#include <QVariant>
#include <optional>

#include "app.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "utilities/utilsScreen.h"

namespace varnelle {

class NavBar : public platform::Group {
  Q_OBJECT
 public:
  struct Button {
    QString id = QStringLiteral("back");  // back or menu on the left; search, bookmark or addFriend on the right
    platform::Listener onRelease, onPress, onEvent;
    bool hide = false;  // a back button without icon that takes no touches; the back key still works
  };
  struct Options {
    QString title = QStringLiteral("title");
    QString titleFont;            // FONT3 when empty
    std::optional<double> width;  // _W
    double height = 37;
    bool isBack = false;  // a visible background in brightSkin
    Button button;
    std::optional<Button> rightBtn;
  };

  static NavBar* create(platform::Group* parent, const Options& options);
  ~NavBar() override;

  // A text becomes the title (not fitted again); anything else is ignored.
  void setText(const QVariant& text);
  void updateTitle(const QVariant& text) { setText(text); }
  // On Android: empties the back-key slot and binds the bar's action again 1 ms later
  // (after an overlay with a top bar of its own has ended).
  void renew();

  // The action of the left button: its onRelease, or the way home.
  void leftAction();

  platform::Rect* background = nullptr;
  platform::Text* title = nullptr;
  platform::Rect* line = nullptr;
  utils::TouchButton* leftButton = nullptr;
  utils::TouchButton* rightButton = nullptr;

  // The home screen's back-key action: the quit question.
  static const BackAction& quitConfirmation();
  // The quit question is open (a screen change that was about to happen waits for no one
  // and is dropped, so that the question never stands over another screen).
  static bool quitQuestionOpen();

 private:
  explicit NavBar(platform::Group* parent) : Group(parent) {}
  utils::TouchButton* makeButton(const Button& b, bool left);
  void bindLater(double ms);
  Options options_;
  platform::TimerHandle binding_;
};

// The back-key handler; the start routine installs it once, on Android only.
namespace handleAndroidBackBtn {
void create();
}

}  // namespace varnelle
