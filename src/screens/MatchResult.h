#pragma once
// The result of one match record: both players, the chapter, both totals and the verdict
// (or that the result is awaited), the challenge text and the one chat message each player
// may leave. From here the user sends that message, shares the upper part of the screen,
// searches a random opponent or challenges the same opponent again. Only the chat area
// changes in place; a fresh record builds the screen anew.
#include <QJsonObject>
#include <QPointer>

#include "platform/display.h"
#include "platform/timer.h"
#include "screens/AppScene.h"

namespace varnelle {

class NavBar;
class RandomFindingAnimation;

class MatchResult : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;
  // The result screen that is current, if it is.
  static MatchResult* current();

  // The match shown (its `objectId`) and the screen's own search overlay; read by the push routing.
  QString currentMatchId;
  RandomFindingAnimation* animator = nullptr;
  // Whether the screen's own search runs.
  bool isSearching() const;

  const QJsonObject& record() const { return record_; }
  // The verdict of the record: "You Win!", "Quiz Tie!", "You Lose!" or "Result awaiting!".
  static QString verdictOf(const QJsonObject& record);
  // Whether "Challenge again" is offered for the record.
  static bool offersChallengeAgain(const QJsonObject& record);

  // The players' part: the avatars' scale and the gaps down to the chat.
  struct Layout {
    double avatarScale = 0.4, playersGap = 88, chapterGap = 55, totalsGap = 95, chatGap = 28;
  };

  NavBar* navBar = nullptr;
  platform::Text* verdict = nullptr;
  platform::Text* myTotal = nullptr;
  platform::Text* opponentTotal = nullptr;
  platform::Group* chat = nullptr;
  platform::Group* messageBar = nullptr;  // none once the user's message is in the record

  // The message bar's touch: the editor for the user's message.
  void openEditor();
  // The editor's done function: sends the message, if there is one.
  void send(const std::optional<QString>& message);

 private:
  void buildPlayers(double y);
  void buildTotals(double y);
  void buildButtons();
  void layOutChat();
  double bubble(double y, bool mine, const QString& text, bool challenge);
  void back();
  void share();
  void playRandom();
  void challengeAgain();

  QJsonObject record_;
  Layout layout_;
  double chatTop_ = 0;
  double shareBottom_ = 0;
};

// The pass-through screen: it shows nothing, and 500 ms after its entry stops the busy
// overlay and opens the screen its params name (`sceneName`, the home screen when absent)
// with `result` as that screen's params. The push routing builds the result screen anew
// through it.
class Dummy : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void show(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;

 private:
  QVariantMap params_;
  platform::TimerHandle timer_;
};

}  // namespace varnelle
