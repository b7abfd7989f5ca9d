#pragma once
// The buttons of the guest entry screen: the social login, sign-up by e-mail, the link to
// the sign-in screen and the way on as a guest.
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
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

// What the social button starts. The social login is plugged in by the app shell; until
// then a tap is only logged and the guest entry screen stays.
using SocialLogin = std::function<void()>;
void setSocialLogin(SocialLogin login);

struct Group : platform::Group {
  using platform::Group::Group;
  QPointer<newButton::Button> facebook, signup, signIn, guest;
  QPointer<platform::Text> question;  // "Already have account?"
};

Group* create(platform::Group* parent, const Options& options = {});

}  // namespace varnelle::loginButtonsHandler
