#pragma once
// The home screen: round buttons into the word study, the search, and a side menu that
// the sliding foreground uncovers. On every entry it makes the first-launch offer once,
// shows a signed-in user's notification counts, and runs the donation check. Its module
// also serves the push controller, before the screen is ever built as well.
#include <QMap>
#include <QPointer>

#include <optional>
#include <utility>

#include "platform/display.h"
#include "platform/timer.h"
#include "platform/transition.h"
#include "screens/AppScene.h"
#include "utilities/utilsScreen.h"

namespace varnelle {

class NavBar;
class NotificationCountAndBar;
class RandomFindingAnimation;
namespace menuPanel {
class SideMenu;
}

// A round button: a circle inside a ring, with its label; the ring turns on release.
class RoundButton : public utils::TouchButton {
  Q_OBJECT
 public:
  explicit RoundButton(platform::Group* parent) : TouchButton(parent) {}
  platform::Image* circle = nullptr;
  platform::Image* ring = nullptr;
  platform::Text* label = nullptr;
  platform::Text* pressedLabel = nullptr;
};

class MainMenu : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void show(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;
  void destroy(const platform::SceneEvent& e) override;

  // --- What other modules call -------------------------------------------------
  // The entry of a "MatchJoined" push: the running search takes the match; otherwise the
  // user is asked "PLAY" or "LATER".
  static void removeTimerAndGotoMatchScene(const QString& matchId, const QString& alertText);
  // Asks for the notification counts and shows them.
  static void renewNotifications();
  // The counts, for a signed-in user only. (The push controller passes two arguments,
  // which it ignores; so does this.)
  static void getMyMatches();
  // The search overlay of the last creation of the screen; none before.
  static RandomFindingAnimation* lastAnimator();
  // The home screen that is current, if it is.
  static MainMenu* current();

  // The random-opponent search overlay, laid over the whole screen.
  RandomFindingAnimation* animator = nullptr;

  // --- The view -----------------------------------------------------------------
  NavBar* navBar = nullptr;
  platform::Group* foregroundGroup = nullptr;  // everything but the side menu
  NotificationCountAndBar* notificationCountAndBar = nullptr;
  platform::Rect* touchBlocker = nullptr;  // keeps touches off the side menu
  platform::Image* backgroundCopy = nullptr;
  platform::Group* practiceGroup = nullptr;
  platform::Group* multiplayerGroup = nullptr;
  QMap<QString, RoundButton*> roundButtons;
  platform::Rect* shade = nullptr;
  menuPanel::SideMenu* sideMenu = nullptr;

  bool sideMenuOpen() const { return sideMenuOpen_; }
  void openSideMenu();
  void closeSideMenu();
  void toggleSideMenu();
  // What a row of the side menu does, by its id.
  void sideMenuAction(const QString& id);
  // What a round button does, by its id, once its ring has turned.
  void roundButtonAction(const QString& id);

  static constexpr double kSideMenuShare = 0.6;  // of the content width

 private:
  // The steps of create, in the order they run.
  void buildForeground();
  void buildHidden();  // the search overlay and the side menu
  void buildSideMenu();
  double buildNavBar();  // the bar's height
  void buildRoundButtons(double barHeight);
  void buildShade();
  RoundButton* makeRoundButton(platform::Group* group, const QString& id, const QString& label, double y);
  void turnRing(RoundButton* button);
  void showCounts(int challenges, int results);
  void firstLaunchOffer();
  void slideForeground(double x, std::function<void()> done);
  void cancelPending();

  bool sideMenuOpen_ = false;
  // The challenges and results counts of a reply that came before the side menu was built.
  std::optional<std::pair<int, int>> sideMenuCounts_;
  bool left_ = false;
  platform::TimerHandle backgroundTimer_, actionTimer_;
  platform::TweenHandle slide_, ringTurn_;
  QPointer<platform::Rect> cover_;
};

}  // namespace varnelle
