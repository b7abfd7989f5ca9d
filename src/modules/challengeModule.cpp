/*
 * Asks the backend for a challenge match and turns its reply into what the user sees next. create
 * starts the activity indicator and hands the raw reply to the caller's callback; handleReply,
 * given that reply, stops the indicator, has read sort it into an outcome and shows an alert or
 * opens the match screen. toParam and fromParams carry a callback through a screen's parameters.
 */
#include "modules/challengeModule.h"

#include "app.h"
#include "platform/composer.h"
#include "screenNames.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/utils.h"

namespace varnelle::challengeModule {
using namespace platform;

namespace {
const QString kReminderSent = QStringLiteral("reminderSend");
}  // namespace

// The indicator is not stopped here, so the callback has to pass the reply to handleReply or stop
// the indicator itself.
int create(const Options& o) {
  app().activityIndicator->play(true, QStringLiteral("Creating challenge"));
  cloud::Challenge c;
  c.player2Id = o.player2Id;
  c.player2FbId = o.player2FbId;
  c.challengeMsg = o.challengeMsg;
  c.chapterNo = o.chapterNo;
  c.data = o.dataTable;
  c.categoryName = o.categoryName;
  // Copied out of the options, which may be gone when the reply comes.
  ResponseCallback callback = o._callback;
  return cloud::createChallengeMatch(c, [callback](const ResponseEvent& e) {
    if (callback) callback(e);
  });
}

Reply read(const ResponseEvent& e) {
  Reply r;
  if (e.failed()) {
    r.failure = e;
    r.outcome = e.error == cloud::facebookUserNotFound ? Outcome::OpponentNotFound : Outcome::Failed;
    return r;
  }
  const QJsonValue result = cloud::result(e);
  // A reply of another type simply compares unequal and goes on to the match test.
  if (result == QJsonValue(kReminderSent)) {
    r.outcome = Outcome::ReminderSent;
    return r;
  }
  // Only a record the match screen can load is a match; anything else would open it on
  // nothing, so it counts as a failure of the call.
  const QJsonObject match = result.toObject();
  if (!match.value(QStringLiteral("objectId")).toString().isEmpty()) {
    r.outcome = Outcome::MatchCreated;
    r.match = match;
    return r;
  }
  // The outcome keeps the value a new Reply starts with, so that default must remain a failure.
  // The event is copied and given an error text for handleReply to pass on.
  r.failure = e;
  r.failure.error = QStringLiteral("createChallengeMatch: the reply is neither a match nor a reminder");
  return r;
}

void handleReply(const ResponseEvent& e) {
  app().activityIndicator->stop();
  const Reply r = read(e);
  switch (r.outcome) {
    case Outcome::OpponentNotFound:
      utils::showCustomAlert(QStringLiteral("Varnelle"),
                             QStringLiteral("Opponent is not available for match. Plz try again with some other user."),
                             QStringList{QStringLiteral("OK")}, [](const utils::AlertEvent&) {
                               utils::GotoMenuOptions o;
                               o.effect = Effect::Fade;
                               o.transTime = 0;
                               utils::gotoMenu(o);
                             });
      return;
    case Outcome::Failed:
      utils::showOffLineAndReqTimeOut(r.failure);
      return;
    case Outcome::ReminderSent:
      utils::showCustomAlert(QStringLiteral("Alert"),
                             QStringLiteral("Reminder sent successfully. Please wait till the acceptance of opponent"),
                             QStringList{QStringLiteral("Ok")});
      return;
    case Outcome::MatchCreated:
      utils::goForward(screens::match, r.match.toVariantMap());
      return;
  }
}

QVariant toParam(const Callback& callback) { return QVariant::fromValue(callback); }

Callback fromParams(const QVariantMap& params) {
  const QVariant v = params.value(QStringLiteral("callback"));
  if (v.canConvert<Callback>()) {
    Callback c = v.value<Callback>();
    // Calling an empty std::function throws, so a missing or empty callback is replaced by one
    // that does nothing, and callers need no test.
    if (c.call) return c;
  }
  return {[](const std::optional<QString>&) {}};
}

}  // namespace varnelle::challengeModule
