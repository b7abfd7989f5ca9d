#pragma once
// The random-opponent search overlay, the `animator` of the home screen and the match
// result screen. A search takes the next chapter of the user's shuffled chapter list,
// draws ten word positions of it and asks the backend to join another player's waiting
// match or to make one for the user; a 10-second countdown with "Cancel" runs meanwhile.
// When it ends, when the user cancels, or when the push for the user's waiting match
// comes, the backend tells whether an opponent has joined. A found opponent is shown, and
// 500 ms later the match screen opens with the match record.
//
// One search runs at a time: the steps and their replies act on the overlay built last.
// A join reply that comes after its search has ended never opens a match: a waiting match
// it made is withdrawn, a match it joined is given up with the score "0".
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "platform/display.h"
#include "platform/timer.h"
#include "platform/transition.h"

namespace varnelle {

class CircledAvatar;
class OpponentPhoto;
namespace newButton {
class Button;
}

class RandomFindingAnimation : public platform::Group {
  Q_OBJECT
 public:
  using Group::Group;
  // The search runs: the push controller hands a joined match to it instead of asking.
  virtual bool isFindingAnimPlaying() const = 0;
  // Starts the search for a random opponent.
  virtual void createRandomMatch() = 0;
  // An opponent joined the match the search made: load it and open the match.
  virtual void loadMatchAndGoNext(const QString& matchId) = 0;
  // The screen that holds the overlay is left: a running search ends, its waiting match
  // is withdrawn and later replies are dropped.
  virtual void screenLeft() {}

  using Builder = std::function<RandomFindingAnimation*(platform::Group* parent)>;
  // Tests put their own overlay in place; an empty builder brings the app's back.
  static void setBuilder(Builder builder);
  // A new overlay in the parent.
  static RandomFindingAnimation* create(platform::Group* parent);
};

// The app's overlay.
class FindingOverlay : public RandomFindingAnimation {
  Q_OBJECT
 public:
  // What the event callback is told: the search ended without a match, or the user gave
  // a joined match up.
  using EventCallback = std::function<void(const QString& event)>;

  static FindingOverlay* create(platform::Group* parent);
  ~FindingOverlay() override;

  bool isFindingAnimPlaying() const override { return playing_; }
  void createRandomMatch() override { createRandomMatch({}); }
  void createRandomMatch(EventCallback callback);
  void loadMatchAndGoNext(const QString& matchId) override;
  void screenLeft() override;

  void show(std::function<void()> onComplete = {});
  void hide(std::function<void()> onComplete = {});
  void cancelTrans() {}
  // Shows the opponent of the record and opens the match 500 ms later; in debug mode (the
  // developer tools' sample, on an overlay of their own) the overlay goes then as well.
  void updateOpponent(const QJsonObject& record, bool isDebug = false);

  // The search's state, for the screens and tests.
  bool searching() const;
  QString waitingMatchId() const;
  int secondsLeft() const;

  platform::Rect* layer = nullptr;
  platform::Rect* bands[2] = {nullptr, nullptr};
  CircledAvatar* myAvatar = nullptr;
  platform::Text* myName = nullptr;
  OpponentPhoto* opponentPhoto = nullptr;
  platform::Text* countdownText = nullptr;
  newButton::Button* cancelButton = nullptr;

  // Called by the search steps.
  void setPlaying(bool on) { playing_ = on; }
  void showCountdown(bool on);

 private:
  explicit FindingOverlay(platform::Group* parent) : RandomFindingAnimation(parent) {}
  void build();
  void showUser();
  void slideBands(bool in, std::function<void()> done);
  bool playing_ = false;
  platform::TweenHandle bandTweens_[2];
  platform::TimerHandle openTimer_;
};

}  // namespace varnelle
