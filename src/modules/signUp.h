#pragma once
// The sign-up and profile form: user name, display name, e-mail and (to sign up) the
// password twice, with the picture control at its top; its input rules and checks, its
// back road, and the two save roads (the account's creation with its picture and the
// device binding, or the profile's update).
#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

#include "modules/displayPicture.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "platform/transition.h"
#include "utilities/newButton.h"
#include "utilities/textField.h"

namespace varnelle {

struct ResponseEvent;

struct SignUpOptions {
  QString fromScene = QStringLiteral("Signup");  // or "Profile"
};

class signUp : public platform::Group {
  Q_OBJECT
 public:
  using Options = SignUpOptions;
  static constexpr int usernameMaxBytes = 30;
  static signUp* create(platform::Group* parent, const Options& options = {});

  // The first `maxBytes` bytes of the text's UTF-8, never cutting a character apart.
  static QString cutToBytes(const QString& text, int maxBytes);

  void backBtnPressed();
  void resetTrans();
  void showOrHideTextFields(bool show);
  void cleanUp();
  // The submit button's release.
  void submit();
  // An alert opened over the form has closed.
  void alertClosed();
  // Whether a save road runs (its fields stay hidden and Save does nothing).
  bool underWay() const { return underWay_; }
  // Whether anything would be saved: a field differs from the session store or a picture was made.
  bool changed() const;

  QString mode;
  QPointer<displayPicture> picture;  // `displayPicture`
  QPointer<AppTextField> username, name, email, password, rePassword;
  QPointer<newButton::Button> submitButton;
  QPointer<platform::Rect> touchLayer;
  double restY = 0;
  bool overlayOpen = false;  // the screen tells it while an overlay covers the form

 private:
  using Group::Group;
  void build(platform::Group* parent);
  AppTextField* addField(const QString& id, const QString& placeholder, double y);
  void onInput(AppTextField* field, platform::Event& e);
  void placeAboveKeyboard(AppTextField* field);
  void slideTo(double y, std::function<void()> then = {});
  std::vector<AppTextField*> fields() const;
  AppTextField* successor(AppTextField* field) const;
  // The checks; a failing one opens its alert and returns false.
  bool checks();
  void failCheck(const QString& text);
  void save();
  void moveTemporaryPicture();
  void leaveToProfile();
  // An alert of the roads: the road ends there unless `then` goes on after it closes.
  void alert(const QString& title, const QString& text, const QString& button, std::function<void()> then = {});
  void endRoad();

  // --- The sign-up road (signUpSave.cpp) ---
  void signUpRoad();
  void createAccount();
  void onCreated(const ResponseEvent& e);
  void uploadPicture();
  void onUploaded(const ResponseEvent& e);
  void afterUpload();
  void bindIos();
  void bindAndroid();
  void signedUp();
  // Deletes the half-made account; `then` gets the delete's reply (none when there was no account).
  void rollBack(std::function<void(const ResponseEvent* reply)> then = {});
  // --- The profile save road (signUpSave.cpp) ---
  void profileRoad();
  void putPicture(const QJsonObject& image);
  void putFields();

  Options options_;
  platform::TweenHandle slide_;
  platform::TimerHandle limitTimer_;
  bool underWay_ = false;
  bool sliding_ = false;  // a submit waits for the form to slide back
  std::function<void()> afterAlert_;
  bool cleaned_ = false;
  // The sign-up road's account: made by the create, kept until the login is saved or the
  // account is deleted again, so that a new try never leaves two accounts behind.
  QJsonObject login_;
  QString pendingAccount_;
  int repeatCount_ = 0;
  QString userName_, displayName_, email_;  // as sent
};

}  // namespace varnelle
