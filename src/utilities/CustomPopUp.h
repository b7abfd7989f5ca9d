#pragma once
// The alert dialog: a title, a message, an optional quoted line, a stack of buttons and an
// optional check box on a panel over the dimmed screen. It lies above every screen and
// outlasts a screen change; while it is open it holds the back-key slot.
#include <QPointer>
#include <optional>
#include <vector>

#include "app.h"
#include "platform/composer.h"
#include "platform/display.h"
#include "platform/transition.h"
#include "utilities/newButton.h"
#include "utilities/utilsScreen.h"

namespace varnelle {

// The dialog's panel: a shadow under a face painted skin at the top to light skin at
// the bottom, 260 wide.
class PopupBackground : public platform::Group {
  Q_OBJECT
 public:
  static constexpr double kWidth = 260;
  explicit PopupBackground(platform::Group* parent);
  // Gives both rectangles the height (the initial 260 when none is given).
  void update(std::optional<double> height = std::nullopt);
  // Pops in: fully opaque, from a scale of 0.1 to 1 in 250 ms with an elastic ease.
  void show();
  // Fades out and shrinks to nothing.
  void hide(double time, std::function<void()> onComplete);
  double panelHeight() const { return face->height(); }
  platform::RoundedRect* shadow = nullptr;
  platform::RoundedRect* face = nullptr;

 private:
  platform::TweenHandle tween_;
};

class CustomPopUp : public platform::Group {
  Q_OBJECT
 public:
  // Builds the dialog, shows it and returns it; only showCustomAlert of utils calls it.
  static CustomPopUp* create(const std::optional<QString>& title, const std::optional<QString>& message,
                             const std::optional<QStringList>& buttons, utils::AlertListener listener,
                             const std::optional<QString>& quote, const std::optional<utils::AlertCheckBox>& checkBox);

  // The dialog that is open and not closing; none otherwise.
  static CustomPopUp* current();
  // Whether a dialog stands in the way: from its pop-in until a moment into its close,
  // when the screen below takes touches again and another dialog may open.
  static bool isOpen();

  // Closes the dialog as its button `index` would, or as the back key does.
  void close(int index, bool byBackKey);
  bool closing() const { return closing_; }
  // Runs, in place of the listener, when the back key closes the dialog: a road that waits
  // for the dialog's answer ends there.
  std::function<void()> onClosedByBackKey;

  PopupBackground* panel = nullptr;
  platform::Rect* dim = nullptr;
  utils::ModalLayer* modal = nullptr;
  platform::EmbossedText* titleText = nullptr;
  platform::EmbossedText* messageText = nullptr;
  platform::Text* quoteText = nullptr;
  platform::Image* quoteIcon = nullptr;
  std::vector<newButton::Button*> buttons;
  platform::RoundedRect* checkBox = nullptr;
  platform::Image* tick = nullptr;
  platform::Text* checkLabel = nullptr;
  bool ticked = false;

  // The smallest size a message is drawn at before it is cut.
  static constexpr double kSmallestMessageSize = 8;

 private:
  explicit CustomPopUp(platform::Group* parent);
  // The steps of create, in the order they run.
  void borrowBackKey();
  void buildPanel();
  void buildTexts(const QString& title, const QString& message);
  void buildQuote(const QString& quote);
  void buildCheckBox(const QString& text);
  void buildButtons(const QStringList& labels);
  void layOut(int buttonCount);
  void popIn();
  // Makes the texts fit the screen, then places the parts.
  void fitTexts(int buttonCount);
  void placeParts(int buttonCount);
  void finish();
  utils::AlertListener listener_;
  std::optional<utils::AlertCheckBox> checkBox_;
  BackAction kept_;
  BackAction ownClose_;
  QPointer<platform::Scene> opener_;
  bool closing_ = false;
  bool closedByBackKey_ = false;
  int closedIndex_ = 0;
};

}  // namespace varnelle
