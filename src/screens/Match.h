#pragma once
#include <QJsonObject>
#include <QPointer>

#include "modules/match.h"
#include "screens/AppScene.h"

namespace varnelle {

class CircledAvatar;
class NavBar;

// Plays one match record for the signed-in user: the user's and the opponent's avatars,
// the question timer between them, and the match engine.
class Match : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;
  void destroy(const platform::SceneEvent& e) override;
  // The suspended app keeps the running total in the killed-match file.
  void onBackGroundApp() override;

  // Pauses the question timer (the push routing does before it alerts).
  void pause();
  // The match the screen plays; read by the push routing.
  QString currentMatchId;
  match::Match* engine() const { return engine_; }
  // The match screen that is current, if it is.
  static Match* current();

  NavBar* navBar = nullptr;
  CircledAvatar* myAvatar = nullptr;
  CircledAvatar* opponentAvatar = nullptr;

 private:
  void leave(const QString& why);
  void buildAvatars(const QJsonObject& record, double y, double scale);
  QPointer<match::Match> engine_;
};

}  // namespace varnelle
