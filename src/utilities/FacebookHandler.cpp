#include "utilities/FacebookHandler.h"

#include <QJsonDocument>

#include <cmath>

#include "app.h"
#include "platform/log.h"
#include "platform/social.h"

namespace varnelle {
using namespace platform;

namespace {
void logOnly(const QJsonObject& me) {
  print(QStringLiteral("FacebookHandler: the network answered for %1").arg(me.value(QStringLiteral("id")).toString()));
}
}  // namespace

FacebookHandler::FacebookHandler(const Options& options, MeCallback callback)
    : options_(options), callback_(callback ? std::move(callback) : MeCallback(logOnly)) {}

FacebookHandler::~FacebookHandler() { *alive_ = false; }

void FacebookHandler::loginWithFacebookOnParse(const QStringList& permissions, MeCallback callback) {
  if (callback) callback_ = std::move(callback);
  std::weak_ptr<bool> alive = alive_;
  social::login(options_.fbAppId, permissions, [this, alive](const social::LoginResult& r) {
    if (alive.expired() || !*alive.lock()) return;
    if (r.outcome == social::LoginOutcome::Cancelled) return;
    if (r.outcome == social::LoginOutcome::Failed || !r.session.isValid()) {
      logoutFacebook();
      return;
    }
    accessToken_ = r.session.accessToken;
    social::request(QStringLiteral("me"), {}, [this, alive](const social::GraphResult& g) {
      if (alive.expired() || !*alive.lock()) return;
      // The answer becomes the "me" record as it came, an error answer included: a record
      // without an id then ends the road at the backend login.
      me_ = QJsonDocument::fromJson(g.response).object();
      if (callback_) callback_(me_);
    });
  });
}

// Converts to UTC and writes the milliseconds as zero: 23:13:51.400 at UTC+2 becomes
// 21:13:51.000Z. An invalid time would leave only the suffix, which is why backendLoginBody puts
// the current time in its place.
QString FacebookHandler::dateText(const QDateTime& time) {
  return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral(".000Z");
}

QJsonObject FacebookHandler::imageRecord(const QString& socialId) {
  return QJsonObject{{QStringLiteral("__type"), QStringLiteral("Object")},
                     {QStringLiteral("userType"), QStringLiteral("Facebook")},
                     {QStringLiteral("name"), socialId},
                     {QStringLiteral("url"), social::pictureAddress(socialId, QStringLiteral("large"))}};
}

QDateTime FacebookHandler::expirationOf(const QJsonObject& me) {
  // `updated_time` counts seconds since the epoch; as a text it must be nothing but that count.
  const QJsonValue v = me.value(QStringLiteral("updated_time"));
  if (v.isDouble() && std::isfinite(v.toDouble())) return QDateTime::fromSecsSinceEpoch(qint64(v.toDouble()), Qt::UTC);
  bool ok = false;
  const qint64 seconds = v.isString() ? v.toString().trimmed().toLongLong(&ok) : 0;
  return ok ? QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC) : QDateTime::currentDateTimeUtc();
}

QJsonObject FacebookHandler::backendLoginBody(const QJsonObject& me, const QString& accessToken) {
  const QString id = me.value(QStringLiteral("id")).toString();
  return QJsonObject{
      {QStringLiteral("facebook_id"), id},
      {QStringLiteral("name"), me.value(QStringLiteral("name"))},
      {QStringLiteral("photoTag"), 0},
      {QStringLiteral("image"), imageRecord(id)},
      {QStringLiteral("settings"), QJsonObject{{QStringLiteral("notifications"), true}}},
      {QStringLiteral("authData"),
       QJsonObject{
           {QStringLiteral("facebook"), QJsonObject{{QStringLiteral("id"), id},
                                                    {QStringLiteral("access_token"), accessToken},
                                                    {QStringLiteral("expiration_date"), dateText(expirationOf(me))}}}}},
  };
}

void FacebookHandler::loginToParse(ResponseCallback callback) {
  const QJsonValue id = me_.value(QStringLiteral("id"));
  if (!id.isString() || id.toString().isEmpty() || accessToken_.isEmpty()) {
    print(QStringLiteral("FacebookHandler: the network named no user; no backend login"));
    return;
  }
  app().parse->loginUser(backendLoginBody(me_, accessToken_), std::move(callback));
}

void FacebookHandler::logoutFacebook() {
  accessToken_.clear();
  social::logout();
}

}  // namespace varnelle
