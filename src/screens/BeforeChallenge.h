#pragma once
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "platform/display.h"
#include "screens/AppScene.h"
#include "utilities/CircledAvatar.h"
#include "utilities/newButton.h"

namespace varnelle {

class NavBar;

// The last step of challenging a friend: both players and the chosen chapter, an optional
// message, and "Start Now", which hands the message to the friend list's callback.
class BeforeChallenge : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;

  // The message in the bar; none while the bar shows the placeholder.
  const std::optional<QString>& message() const { return message_; }
  void openEditor();
  void startNow();

  QPointer<NavBar> bar;
  QPointer<CircledAvatar> me, opponent;
  QPointer<platform::Text> chapterText, messageText;
  QPointer<platform::Rect> messageBar;
  QPointer<newButton::Button> startButton;

 private:
  void buildBar();
  void buildPlayers(double y);
  void buildMessageBar(double y);
  void showMessage(const std::optional<QString>& message);
  void goBack();

  QVariantMap params_;
  bool chain_ = false;
  std::optional<QString> message_;
};

}  // namespace varnelle
