#pragma once
// The buttons of the guest entry screen: the social login, sign-up by e-mail, the link to
// the sign-in screen and the way on as a guest.
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

#include "platform/display.h"
#include "utilities/newButton.h"

namespace varnelle::loginButtonsHandler {

// The ids of the buttons, from top to bottom.
inline const QString siginFB = QStringLiteral("siginFB");
inline const QString signup = QStringLiteral("signup");
inline const QString signIn = QStringLiteral("signIn");
inline const QString guest = QStringLiteral("guest");

struct Options {
  double y = 0;
  double width = 208;
  // The ids to build; all of them when not given.
  std::optional<QStringList> buttons;
};

// The road of the social button: the network's login and its "me" record, the backend
// login with that record, then the after-login steps (the way home slides forward). A road
// that stops on the way (the login cancelled or refused, the backend refusing, no
// connection) shows nothing and leaves the guest where it was; a backend reply that lets
// nobody in says so. A reply that comes once the buttons are gone is dropped.
void socialLogin(platform::Group* buttons);

struct Group : platform::Group {
  using platform::Group::Group;
  QPointer<newButton::Button> facebook, signup, signIn, guest;
  QPointer<platform::Text> question;  // "Already have account?"
};

Group* create(platform::Group* parent, const Options& options = {});

}  // namespace varnelle::loginButtonsHandler
