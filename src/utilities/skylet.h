#pragma once
// The backend client `parse`: every request to the backend goes through it, and it keeps
// the session store (the box "parse") with the helpers that tell a signed-in user from a
// guest.
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "platform/storage.h"
#include "settingsKeys.h"

namespace platform::network {
struct Event;
}

namespace varnelle {

// What a callback of the client receives: one response event ("parseResponse") when the
// reply has ended; an upload first also gets progress events ("parseProgress").
struct ResponseEvent {
  QString name;
  int requestId = 0;
  QString requestType;                         // the request's path word; "ERROR" for a failed reply
  QJsonValue response{QJsonValue::Undefined};  // the decoded body of a success
  std::optional<int> code;                     // a failure: the body's `code`; offline: -1
  std::optional<QString> error;                // set exactly when the call failed, never empty then
  QJsonValue results{QJsonValue::Undefined};   // a success body's `results`, when it has them
  int status = 0;                              // progress events: the status as the network gives it
  qint64 bytesTransferred = 0;                 // progress events: bytes sent so far
  bool failed() const { return error.has_value(); }
};
using ResponseCallback = std::function<void(const ResponseEvent&)>;

struct UploadOptions {
  QString filename;                         // folder parts are dropped
  std::optional<platform::Folder> baseDir;  // the temporary folder when not given
};

class Skylet : public QObject {
  Q_OBJECT
 public:
  static inline const QString ERROR = QStringLiteral("ERROR");
  static constexpr int EXPIRED = 101;  // the backend's code for an invalid session
  static inline const QString OFFLINE_TEXT =
      QStringLiteral("oh, It seams that internet connection is offline, please connect inernet and try again.");
  // The `error` of a failure that the backend did not word itself.
  static inline const QString TIMED_OUT_TEXT = QStringLiteral("The server did not answer in time. Please try again.");
  static inline const QString CONNECTION_LOST_TEXT =
      QStringLiteral("The connection to the server was lost. Please try again.");
  static inline const QString NOT_SERVED_TEXT =
      QStringLiteral("The server could not handle the request. Please try again.");

  struct RequestEntry {
    int requestId = 0;
    QString requestType;
    ResponseCallback callback;
  };

  // Opens the session store; the backend's address comes from the configuration.
  Skylet();
  ~Skylet() override;

  void init(const QString& applicationId, const QString& restApiKey);
  QString applicationId() const { return applicationId_; }
  bool hasRestKey() const { return !restApiKey_.isEmpty(); }
  // The base address, ending in "/"; every path is appended to it.
  QString endpoint() const { return endpoint_; }
  void setEndpoint(const QString& url);

  // Debug logging: failure replies, each decoded reply, each raw reply. Session tokens and
  // passwords are never written to the log.
  void showErrors(bool on) { showErrors_ = on; }
  void showStatus(bool on) { showStatus_ = on; }
  void showJSON(bool on) { showJSON_ = on; }
  bool errorLogging() const { return showErrors_; }
  bool statusLogging() const { return showStatus_; }
  bool bodyLogging() const { return showJSON_; }

  // The version text that every cloud-function call carries.
  QString appVerisionNo = QStringLiteral("0");

  // Requests. Each sends at once and returns its request id; its callback gets exactly one
  // response event. A call that breaks a precondition sends nothing, returns 0, and its
  // callback gets a failure event with the refusal text.
  int getObjects(const QString& className, const QJsonObject& query, ResponseCallback callback);
  int updateObject(const QString& className, const QString& objectId, const QJsonObject& fields,
                   ResponseCallback callback);
  int createUser(const QJsonObject& fields, ResponseCallback callback);
  // With `authData`: the social-network login (POST users); else user name and password.
  int loginUser(const QJsonObject& credentials, ResponseCallback callback);
  int updateUser(const QString& userId, const QJsonObject& fields, ResponseCallback callback);
  int getMe(ResponseCallback callback);
  int deleteUser(const QString& userId, ResponseCallback callback);
  int requestPassword(const QString& email, ResponseCallback callback);
  int createInstallation(const QJsonObject& fields, ResponseCallback callback);
  int updateInstallation(const QString& installationId, const QJsonObject& fields, ResponseCallback callback);
  int uploadFile(const UploadOptions& options, ResponseCallback callback);
  // A cloud function; `appVerisionNo` of the params is always the client's.
  int run(const QString& functionName, QJsonObject params, ResponseCallback callback);
  // The chat message of a match; without a callback the reply is only logged.
  int sendMessage(const QString& matchId, const QString& message, ResponseCallback callback = {});

  // Every network event of the client's requests comes through here.
  void onResponse(const platform::network::Event& e);
  const QList<RequestEntry>& requestQueue() const { return requestQueue_; }

  // The session store. Each setter writes the box at once; an empty value clears its key.
  void setSessionToken(const QString& token);
  // The token sent with JSON requests: the stored one, or one that a reply has just carried.
  QString getSessionToken() const { return sessionToken_; }
  // Forgets a token that a reply brought but no login saved (a sign-in road that stops).
  void dropUnsavedSessionToken();
  void setUserId(const QString& id);
  QString getUserId() const;  // empty for a guest
  void setInstallationId(const QString& id);
  QString getInstallationId() const;
  void setUsername(const QString& username);
  QString getUsername() const;  // "Guest" when none is stored
  void setName(const QString& name);
  QString getName() const;  // "Guest" when none is stored
  void setUserEmail(const QString& email);
  QString getUserEmail() const;  // empty when unset
  void setUserImage(const QJsonObject& image);
  QJsonObject getUserImage() const;  // empty when unset
  void setUserPhotoTag(std::optional<int> tag);
  std::optional<int> getUserPhotoTag() const;
  void setUserSettings(const QJsonObject& settings);
  QJsonObject getUserSettings() const;  // empty when none is stored
  QString getUserCountry() const { return QStringLiteral("None"); }

  bool isUserLogin() const;
  bool isGuestUser() const { return !isUserLogin(); }
  // A guest is sent to the guest entry screen (true); a signed-in user stays (false).
  bool isGuestUserAlert();
  // Stores a login record: sessionToken, userObjId, username, name, email, userImage,
  // userPhotoTag, userSettings; a missing field clears its key. Saved in one write.
  void saveUserCredentials(const QJsonObject& login);
  // Forgets the login; the installation id stays, it belongs to the device.
  void deleteUserCredentials();
  // {__type "Pointer", objectId, className "_User"} of the stored user.
  QJsonObject getUserPointer();
  QJsonObject userPointer;

 private:
  // `asSession`: the stored session token goes along; a login or sign-up goes without it,
  // since the backend refuses a new session asked for under a stale one.
  int send(const QString& method, const QByteArray& path, const QString& requestType, const QJsonObject* body,
           ResponseCallback callback, bool asSession = true);
  int refuse(const QString& text, ResponseCallback callback);
  // The steps of onResponse.
  void onProgress(const platform::network::Event& e);
  QJsonValue decodeBody(const platform::network::Event& e) const;  // undefined unless the body is JSON
  std::optional<RequestEntry> takeEntry(int requestId);            // out of the queue
  // The event for the callback; a success's session token is sent from now on.
  ResponseEvent responseEvent(const platform::network::Event& e, const QJsonValue& body, const QString& requestType);
  static QString failureText(const platform::network::Event& e, const QJsonValue& body);
  QList<QPair<QByteArray, QByteArray>> jsonHeaders(bool asSession = true) const;
  QString storedText(const QString& key) const;
  void store(const QString& key, const QJsonValue& value);

  QString applicationId_;
  QString restApiKey_;
  QString endpoint_;
  QString sessionToken_;
  bool showErrors_ = true;
  bool showStatus_ = false;
  bool showJSON_ = false;
  QList<RequestEntry> requestQueue_;
  platform::Box box_{keys::sessionBox};
};

}  // namespace varnelle
