/*
 * Logs the user in to the social network, fetches the friend list and turns its entries into
 * records with a picture address and a cache file name. The constructor starts the whole chain:
 * logout, login, the login's outcome, the friends request, then the callback. The callback runs
 * only when a usable list arrives; a failed or cancelled login and an unreadable reply end without
 * it. The busy overlay is started before the login and stopped either by the login's outcome or by
 * the friends reply.
 */
#include "modules/facebookFriends.h"

#include <QJsonDocument>
#include <QPointer>

#include "app.h"
#include "config.h"
#include "platform/log.h"
#include "platform/network.h"
#include "platform/social.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/device.h"
#include "utilities/utils.h"

namespace varnelle::facebookFriends {
using namespace platform;

namespace {
const QStringList kPermissions{QStringLiteral("publish_actions"), QStringLiteral("email"),
                               QStringLiteral("user_friends")};

QString graphHost() {
  QString host = config::value(QStringLiteral("socialSandbox.host")).toString();
  while (host.endsWith(QLatin1Char('/'))) host.chop(1);
  return host;
}
}  // namespace

QString pictureURL(const QString& socialId) {
  // Encoding keeps a slash or question mark inside an id from changing the path of the address.
  return graphHost() + QLatin1Char('/') + QString::fromLatin1(network::encodeComponent(socialId)) +
         QStringLiteral("/picture");
}

QString pictureName(const QString& socialId) {
  // Only ASCII letters, digits, "_" and "-" are kept: "12.34/a" becomes "social_1234a.png", and an
  // id with none of them becomes "social_unknown.png".
  QString safe;
  for (const QChar c : socialId)
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
        (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_') || c == QLatin1Char('-'))
      safe += c;
  // A prefix keeps the social pictures apart from the uploaded ones in the one cache.
  return QStringLiteral("social_") + (safe.isEmpty() ? QStringLiteral("unknown") : safe) + QStringLiteral(".png");
}

QJsonObject friendRecord(const QJsonObject& entry) {
  QJsonObject record = entry;
  const QJsonValue idValue = entry.value(QStringLiteral("id"));
  // A JSON number would give an empty toString(), so it is converted by hand. Going through an
  // integer avoids the exponent form: 1234567890 as a double would print as "1.23457e+09".
  const QString id = idValue.isDouble() ? QString::number(qint64(idValue.toDouble())) : idValue.toString();
  QJsonObject image;
  if (!id.isEmpty()) {
    image.insert(QStringLiteral("url"), pictureURL(id));
    image.insert(QStringLiteral("name"), pictureName(id));
  }
  // `image` is set even without an id, then as an empty object, and it replaces an `image` the
  // entry already had.
  record.insert(QStringLiteral("image"), image);
  return record;
}

std::optional<QJsonArray> friendRecords(const QByteArray& reply) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(reply, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonValue data = doc.object().value(QStringLiteral("data"));
  // An empty `data` array passes and gives an empty list, so a user without friends differs from a
  // reply that could not be read.
  if (!data.isArray()) return std::nullopt;
  QJsonArray records;
  for (const QJsonValue& v : data.toArray())
    if (v.isObject()) records.append(friendRecord(v.toObject()));
  return records;
}

List::List(QObject* parent, ResponseCallback callback) : QObject(parent), callback_(std::move(callback)) {
  // Ending the old session first means that the login below does not simply continue it.
  logOutFB();
  if (device().isSimulator) return;
  app().activityIndicator->play(true, QStringLiteral("Loading friends"));
  QPointer<List> self(this);
  social::login(config::facebookAppId(), kPermissions, [self](const social::LoginResult& r) {
    // The login may answer after the list object is destroyed; the guarded pointer then skips the
    // rest.
    if (!self) return;
    self->onLogin(int(r.outcome), r.session.accessToken);
  });
}

void List::onLogin(int outcome, const QString& token) {
  ActivityIndicator* busy = app().activityIndicator;
  // The header passes the outcome as a plain int, which keeps the social platform types out of it;
  // here it becomes the enum again.
  switch (social::LoginOutcome(outcome)) {
    case social::LoginOutcome::Failed:
      busy->stop();
      logOutFB();
      return;
    case social::LoginOutcome::Cancelled:
      busy->stop();
      utils::showCustomAlert(QStringLiteral("Varnelle"), QStringLiteral("You have cancelled request."),
                             QStringList{QStringLiteral("OK")});
      return;
    case social::LoginOutcome::LoggedIn:
      break;
  }
  // A login that reports success but brings no token ends here, without a message or a callback.
  if (token.isEmpty()) {
    busy->stop();
    return;
  }
  QPointer<List> self(this);
  social::request(QStringLiteral("me/friends"), {}, [self](const social::GraphResult& g) {
    if (!self) return;
    app().activityIndicator->stop();
    const std::optional<QJsonArray> records = friendRecords(g.response);
    if (!records) {
      print(QStringLiteral("facebookFriends: the friend list came without data"));
      return;
    }
    // The records are wrapped like a server reply, so that the receiver can read them as
    // `response.result`.
    ResponseEvent e;
    e.name = QStringLiteral("parseResponse");
    e.response = QJsonObject{{QStringLiteral("result"), *records}};
    if (self->callback_) self->callback_(e);
  });
}

void List::showDialog(const QString& message, const QString& link) {
  QVariantMap options{{QStringLiteral("message"), message},
                      {QStringLiteral("link"), link},
                      {QStringLiteral("appLink"), config::facebookAppLink()}};
  // The handler captures nothing, so it may run after the list object is gone; the outcome is only
  // logged.
  social::showDialog(QStringLiteral("apprequests"), options, [](const social::DialogResult& r) {
    print(QStringLiteral("facebookFriends: the app-request dialog: %1")
              .arg(r.isError ? r.errorText : (r.cancelled ? QStringLiteral("cancelled") : QStringLiteral("sent"))));
  });
}

void List::logOutFB() { social::logout(); }

}  // namespace varnelle::facebookFriends
