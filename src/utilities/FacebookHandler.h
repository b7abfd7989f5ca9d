#pragma once
// The social-network login: the network's own login (through the platform's social
// interface), its "me" record, and the backend login with that record's `authData`.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "utilities/skylet.h"

namespace varnelle {

class FacebookHandler {
 public:
  struct Options {
    QString fbAppId;
  };
  // Gets the "me" record once the network has answered for the logged-in user.
  using MeCallback = std::function<void(const QJsonObject& me)>;

  explicit FacebookHandler(const Options& options, MeCallback callback = {});
  ~FacebookHandler();

  // Logs in to the network; `callback`, when given, replaces the handler's. A cancelled or
  // failed login ends here without a word.
  void loginWithFacebookOnParse(const QStringList& permissions = {QStringLiteral("public_profile")},
                                MeCallback callback = {});
  // The backend login with the kept "me" record. `callback` gets the reply; a "me" record
  // without an id ends the road here, without a request and without a callback.
  void loginToParse(ResponseCallback callback);
  void logoutFacebook();

  QString accessToken() const { return accessToken_; }
  QJsonObject me() const { return me_; }

  // The body of the backend login for a "me" record and the session's access token.
  static QJsonObject backendLoginBody(const QJsonObject& me, const QString& accessToken);
  // The `expiration_date` sent: the record's `updated_time` as seconds since the epoch; now
  // when it is missing or not such a count.
  static QDateTime expirationOf(const QJsonObject& me);
  // The image record of a social-network user: the network's large picture of the id.
  static QJsonObject imageRecord(const QString& socialId);
  // "2026-12-27T21:13:51.000Z"
  static QString dateText(const QDateTime& time);

 private:
  Options options_;
  MeCallback callback_;
  QString accessToken_;
  QJsonObject me_;
  // Completions of the platform that come after the handler is gone find this flag down.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace varnelle
