#pragma once
#include <QJsonObject>
#include <QPointer>

#include <functional>

#include "ifc/AppScene.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "utilities/newButton.h"
#include "utilities/skylet.h"
#include "utilities/textField.h"

namespace varnelle {

class NavBar;

// The sign-in screen: user name and password, the link to the password reset, and the
// login against the backend.
class SignIn : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;
  void destroy(const platform::SceneEvent& e) override;
  void overlayEnded(const platform::SceneEvent& e) override;
  void alertClosed() override;

  // What follows a successful login: the device binding. It gets the login record and
  // answers once whether the device is bound; only then is the login saved and the home
  // screen opened. Nothing may be saved before that, so a road that stops leaves a guest.
  using Finish = std::function<void(bool bound)>;
  using SignedIn = std::function<void(const QJsonObject& login, Finish finish)>;
  static void setOnSignedIn(SignedIn hook);  // an empty hook puts the default back

  // The login record made of a login reply: none (empty) when the reply names no user or
  // carries no session token. `photoTag` defaults to 1 here, the social road's to 0.
  static QJsonObject loginRecord(const QJsonValue& response, int defaultPhotoTag);

  void signIn();
  void enableFields();
  void disableFields();

  QPointer<NavBar> bar;
  QPointer<AppTextField> username, password;
  QPointer<newButton::Button> forgot, submit;
  QPointer<platform::Rect> focusLayer;
  bool underWay = false;
  int repeatCounter = 1;  // of the binding steps

 private:
  void buildFields();
  void buildButtons();
  void onInput(AppTextField* field, platform::Event& e);
  void checkFailed(const QString& text);
  void onReply(const ResponseEvent& e);
  void afterLogin(const QJsonObject& login);
  void bind(const QJsonObject& login);

  bool leaving_ = false;
  bool resetShown_ = false;
  bool question_ = false;  // the other-device question is open
  bool binding_ = false;
  platform::TimerHandle doneTimer_;
  platform::TimerHandle questionTimer_;
};

}  // namespace varnelle
