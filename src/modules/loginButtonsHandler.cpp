/*
 * Stacks the entry buttons in one group and gives each its way onward: a fade to another screen,
 * the menu, or the social login. The social login is a chain of replies, first from the network,
 * then from the backend, and ends in the shared after-login steps. A weak pointer to the group is
 * checked in each reply, so destroying the group ends the chain. From the backend's reply until
 * the after-login steps take over, a session token may be waiting unsaved, and every exit in that
 * stretch drops it.
 */
#include "modules/loginButtonsHandler.h"

#include "app.h"
#include "config.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "screenNames.h"
#include "utilities/FacebookHandler.h"
#include "utilities/afterLogin.h"
#include "utilities/colors.h"
#include "utilities/skylet.h"
#include "utilities/utils.h"

namespace varnelle::loginButtonsHandler {
using namespace platform;

namespace {
constexpr double kPitch = 46;  // between two push buttons
constexpr double kFadeTime = 150;

void fadeTo(const QString& screen, const QVariantMap& params = {}) {
  composer::Options o;
  o.effect = Effect::Fade;
  o.time = kFadeTime;
  o.params = params;
  composer::gotoScene(screen, o);
}

// Adapts an action without arguments to a listener; the true it returns reports the event as
// handled.
Listener released(std::function<void()> action) {
  return [action](Event&) {
    action();
    return true;
  };
}

newButton::Button* pushButton(platform::Group* parent, const QString& id, const QString& label, double width, double y,
                              std::function<void()> action) {
  newButton::Options o;
  o.id = id;
  o.label = label;
  o.width = width;
  o.fontSize = 16;
  o.onRelease = released(std::move(action));
  auto* b = newButton::create(parent, o);
  b->setPosition(0, y);
  return b;
}
}  // namespace

void socialLogin(platform::Group* buttons) {
  QPointer<platform::Group> guard(buttons);
  utils::facebookHandler().loginWithFacebookOnParse({QStringLiteral("public_profile")}, [guard](const QJsonObject&) {
    if (!guard) return;
    utils::facebookHandler().loginToParse([guard](const ResponseEvent& e) {
      if (!guard) {
        // Not kept: nothing will send it, and a later login must not carry it.
        app().parse->dropUnsavedSessionToken();
        return;
      }
      // A refusal is logged but not shown, and the buttons stay usable for another try.
      if (e.failed()) {
        print(QStringLiteral("loginButtonsHandler: the backend refused the social login: %1").arg(*e.error));
        app().parse->dropUnsavedSessionToken();
        return;
      }
      // What the network says of the user counts over what the backend holds.
      const QJsonObject me = utils::facebookHandler().me();
      const QString id = me.value(QStringLiteral("id")).toString();
      // The backend's reply is the base and the network's id, picture and name are inserted over
      // it, so loginRecord() sees one merged record.
      QJsonObject reply = e.response.toObject();
      reply.insert(QStringLiteral("facebook_id"), id);
      reply.insert(QStringLiteral("image"), FacebookHandler::imageRecord(id));
      reply.insert(QStringLiteral("photoTag"), 0);
      reply.insert(QStringLiteral("name"), me.value(QStringLiteral("name")));
      const QJsonObject login = afterLogin::loginRecord(reply, 0);
      if (login.isEmpty()) {
        app().parse->dropUnsavedSessionToken();
        utils::showCustomAlert(config::appName(), afterLogin::wrongLoginText, QStringList{QStringLiteral("OK")});
        return;
      }
      afterLogin::Options o;
      o.forward = true;
      // Ties the after-login steps to the button group as their owner.
      o.owner = QPointer<QObject>(guard.data());
      afterLogin::run(login, o);
    });
  });
}

Group* create(platform::Group* parent, const Options& options) {
  // A missing list means all four buttons, while a list that is given but empty builds an empty
  // group.
  const QStringList ids = options.buttons.value_or(QStringList{siginFB, signup, signIn, guest});
  auto* g = new Group(parent);
  g->setPosition(app().w, options.y);
  // y moves on after a button that was built, so leaving one out closes the gap. With all four the
  // centres lie at 0, 46, 92 and 162.
  double y = 0;
  if (ids.contains(siginFB)) {
    QPointer<Group> group(g);
    g->facebook = pushButton(g, siginFB, QStringLiteral("Log in with Facebook"), options.width, y, [group] {
      if (group) socialLogin(group);
    });
    y += kPitch;
  }
  if (ids.contains(signup)) {
    g->signup = pushButton(g, signup, QStringLiteral("Sign Up with Email"), options.width, y, [] {
      fadeTo(screens::signup, {{QStringLiteral("from"), QStringLiteral("Signup")}});
    });
    y += kPitch;
  }
  if (ids.contains(signIn)) {
    // "Already have account?" and the link after it, centred together on one line.
    TextOptions to;
    to.text = QStringLiteral("Already have account?");
    to.font = app().FONT1;
    to.fontSize = 14;
    g->question = new Text(g, to);
    g->question->setTextColor(COLORS.red);
    newButton::Options lo;
    lo.id = signIn;
    lo.label = QStringLiteral("Sign In");
    lo.isLableButton = true;
    lo.fontSize = 15;
    lo.width = 60;
    lo.height = 26;
    lo.onRelease = released([] { fadeTo(screens::signIn); });
    g->signIn = newButton::create(g, lo);
    const double gap = 4;
    // Text, gap and link count as one line centred on x = 0. A question 130 wide gives 130 + 4 +
    // 60 = 194: its centre lands at -97 + 65 = -32 and the link's at 97 - 30 = 67, which leaves
    // the 4 between 33 and 37.
    const double line = g->question->width() + gap + *lo.width;
    g->question->setPosition(-0.5 * line + 0.5 * g->question->width(), y);
    g->signIn->setPosition(0.5 * line - 0.5 * *lo.width, y);
    y += kPitch + 24;  // the guest button stands apart
  }
  if (ids.contains(guest)) {
    g->guest = pushButton(g, guest, QStringLiteral("Continue as a Guest"), options.width, y, [] {
      utils::GotoMenuOptions o;
      o.effect = Effect::Fade;
      o.transTime = kFadeTime;
      utils::gotoMenu(o);
    });
  }
  return g;
}

}  // namespace varnelle::loginButtonsHandler
