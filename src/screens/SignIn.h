#pragma once
#include <QJsonObject>
#include <QPointer>

#include <functional>

#include "platform/display.h"
#include "platform/timer.h"
#include "screens/AppScene.h"
#include "utilities/afterLogin.h"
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

  // The binding that follows a successful login (afterLogin::setBinder; an empty hook puts
  // the push controller's back).
  using Finish = afterLogin::Finish;
  using SignedIn = afterLogin::Binder;
  static void setOnSignedIn(SignedIn hook);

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

  bool leaving_ = false;
  bool resetShown_ = false;
  bool afterLogin_ = false;  // the other-device question or the binding is under way
  platform::TimerHandle doneTimer_;
};

}  // namespace varnelle
