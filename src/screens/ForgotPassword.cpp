/*
 * Shows a modal form that asks for an e-mail address and requests a password reset for it. open()
 * parks the caller's callback in the shared feature state, and create() takes it out again when it
 * builds the form. submit() disables the field and sends the address, and onReply() turns the
 * answer into an alert. Two flags steer the rest: underWay spans a request, and closing_ ends the
 * form's life, so that later replies, alerts and second closes find nothing to do.
 */
#include "screens/ForgotPassword.h"

#include "app.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/native.h"
#include "screenNames.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

namespace {
const QString kTitle = QStringLiteral("Alert");

// What the next form is opened with: a callback does not travel in the scene parameters.
struct State {
  ForgotPassword::Callback callback;
};
State& state() { return app().featureState<State>(); }
}  // namespace

void ForgotPassword::registerScreen() {
  composer::registerScene(screens::forgotPassword, [] { return new ForgotPassword; });
}

void ForgotPassword::open(Callback callback, const QString& text) {
  state().callback = std::move(callback);
  composer::Options o;
  o.isModal = true;
  o.params.insert(QStringLiteral("text"), text);
  composer::showOverlay(screens::forgotPassword, o);
}

void ForgotPassword::create(const SceneEvent& e) {
  const AppState& a = app();
  // Taking the callback out also empties the slot, so its captures are not held there once this
  // form is gone and no later form can pick it up.
  callback_ = std::exchange(state().callback, {});
  if (!callback_) callback_ = [] { print(QStringLiteral("ForgotPassword: closed")); };
  // The listeners below can outlive the scene, so they hold a QPointer, which turns null when the
  // scene is deleted, and not a bare `this`.
  QPointer<ForgotPassword> self(this);

  auto* bg = new Image(view, QStringLiteral("assets/images/bg.png"), Folder::Resource, a.W, a.H);
  bg->setAnchor(0, 0);
  bg->setPosition(0, 0);
  // Behind the form: a tap beside the field puts the keyboard away.
  utils::makeItModal(bg);
  bg->addEventListener(QStringLiteral("touch"), [](Event& t) {
    if (t.phase == TouchPhase::Ended) native::clearKeyboardFocus();
    return true;
  });
  bg->addEventListener(QStringLiteral("tap"), [](Event&) {
    native::clearKeyboardFocus();
    return true;
  });

  NavBar::Options no;
  no.title = QStringLiteral("Forgot Password");
  no.button.onRelease = [self](Event&) {
    if (self) self->close();
    return true;
  };
  bar = NavBar::create(view, no);

  TextFieldBackground bo;
  bo.y = 0.3 * a.H;
  email = newTextField(view, bo);
  email->setInputType(QStringLiteral("email"));
  email->setPlaceholder(QStringLiteral("Enter your email"));
  email->setText(e.params.value(QStringLiteral("text")).toString());
  email->addEventListener(QStringLiteral("userInput"), [self](Event& ev) {
    if (self) self->onInput(ev);
    return true;
  });

  TextOptions to;
  to.text = QStringLiteral("Enter your email, we will send you password");
  to.font = a.FONT1;
  to.fontSize = 13;
  to.width = 293;
  to.align = Align::Center;
  hint = new Text(view, to);
  hint->setTextColor(COLORS.red);
  hint->setPosition(a.w, 0.3 * a.H + 35);

  newButton::Options so;
  so.id = QStringLiteral("submit");
  so.label = QStringLiteral("Submit");
  so.width = 0.8 * a.W;
  so.onRelease = [self](Event&) {
    if (self && !self->underWay) self->submit();
    return true;
  };
  submitButton = newButton::create(view, so);
  submitButton->setPosition(a.w, 0.3 * a.H + 85);
}

void ForgotPassword::onInput(Event& e) {
  // While a request runs, keyboard events only drop the focus; the text is left alone.
  if (underWay) {
    native::clearKeyboardFocus();
    return;
  }
  if (e.inputPhase == InputPhase::Editing) {
    // trimmed() cuts the ends only: " a@b" becomes "a@b", while a space in the middle stays.
    if (email && email->text().contains(QLatin1Char(' '))) email->setText(email->text().trimmed());
  } else if (e.inputPhase == InputPhase::Submitted) {
    // Sending is the button's job.
    native::clearKeyboardFocus();
  }
}

void ForgotPassword::alert(const QString& text, std::function<void()> onOk) {
  utils::showCustomAlert(kTitle, text, QStringList{QStringLiteral("OK")}, [onOk](const utils::AlertEvent&) {
    if (onOk) onOk();
  });
}

void ForgotPassword::submit() {
  if (email) email->disable();
  native::clearKeyboardFocus();
  const QString address = email ? email->text().trimmed() : QString();
  if (address.isEmpty()) {
    // "OK", or the back key, gives the field back (alertClosed).
    alert(QStringLiteral("Please enter an email"));
    return;
  }
  // Set before the request goes out: from here the button ignores taps and alertClosed() leaves
  // the field disabled, until onReply() clears the flag.
  underWay = true;
  app().activityIndicator->play(true, QStringLiteral("Sending password"));
  QPointer<ForgotPassword> self(this);
  // The address goes as typed: the backend matches it to the account's.
  app().parse->requestPassword(address, [self](const ResponseEvent& e) {
    if (self) self->onReply(e);
  });
}

void ForgotPassword::onReply(const ResponseEvent& e) {
  // Stopped ahead of the closing_ test, so a form that is already closing still takes the
  // indicator down.
  app().activityIndicator->stop();
  // Must be cleared before an alert is shown, because alertClosed() gives the field back only when
  // no request is under way.
  underWay = false;
  if (closing_) return;
  if (!e.failed()) {
    QPointer<ForgotPassword> self(this);
    alert(QStringLiteral("Instructions to reset your password have been sent to the email you have provided"), [self] {
      if (self) self->close();
    });
  } else if (e.code == -1) {
    alert(QStringLiteral("The Internet connection appears to be offline, please connect Inernet and retry"));
  } else {
    alert(*e.error);
  }
}

void ForgotPassword::alertClosed() {
  if (!closing_ && !underWay && email) email->enable();
}

void ForgotPassword::close() {
  // The flag is tested and set before anything else, so a second call returns here and the
  // callback runs once at most.
  if (closing_) return;
  closing_ = true;
  native::clearKeyboardFocus();
  if (email) email->disable();
  // A local copy, so that the call after hideOverlay() reads no member of a form that hiding may
  // have torn down.
  const Callback callback = callback_;
  composer::hideOverlay();
  if (callback) callback();
}

// From here on onReply() shows no alert and close() returns at once.
void ForgotPassword::destroy(const SceneEvent&) { closing_ = true; }

}  // namespace varnelle
