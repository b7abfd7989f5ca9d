#pragma once
#include <QJsonValue>
#include <QPointer>

#include "platform/display.h"
#include "screens/AppScene.h"
#include "utilities/newButton.h"
#include "utilities/percentageDial.h"
#include "utilities/skylet.h"

namespace varnelle {

class NavBar;
class CircledAvatar;
class InformationText;

// The signed-in user's profile: picture and name, total and average score, and the shares
// of matches won, lost and drawn; from here the user edits the profile or signs out.
class Profile : public AppScene {
  Q_OBJECT
 public:
  // What the screen shows, from the user record's `gameStatus` and the `UserRank` row's
  // `Vocabulary`. A count that is missing, negative or not a whole number counts as 0.
  struct Figures {
    int wins = 0, draws = 0, losses = 0;
    double totalScore = 0;
    double averageScore = 0;                               // rounded down
    int winPercent = 0, lossPercent = 0, drawPercent = 0;  // each rounded, halves up
  };
  static Figures figures(const QJsonValue& gameStatus, const QJsonValue& rankRow);

  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void destroy(const platform::SceneEvent& e) override;

  void editProfile();

  QPointer<NavBar> bar;
  QPointer<platform::Group> editButton;
  QPointer<CircledAvatar> avatar;
  QPointer<InformationText> infoText;
  QPointer<platform::Group> stats;  // built once the figures have come
  QPointer<newButton::Button> logoutButton;
  QPointer<platform::Text> totalText, averageText;
  QPointer<percentageDial::Dial> winDial, lossDial, drawDial;
  Figures shown;

  static inline const QString loadingProfile = QStringLiteral("Loading profile");
  static inline const QString unableToLoad =
      QStringLiteral("Unable to load user stats.\nPlease check your internet connectivity.");

 private:
  void buildEditButton();
  void buildAvatar();
  void load();
  void meReply(const ResponseEvent& e);
  void rankReply(const QJsonValue& gameStatus, const ResponseEvent& e);
  // A session the backend no longer knows: the login is forgotten here, and the user asked
  // to sign in again.
  bool sessionGone(const ResponseEvent& e);
  void buildStats(const Figures& f);
  void buildDial(double x, const QString& label, const platform::Color& colour, int percent,
                 QPointer<percentageDial::Dial>& dial);

  platform::TimerHandle settle_;
};

}  // namespace varnelle
