#pragma once
// The social network: login with permissions, graph requests, dialogs and logout.
//
// Every call ends in exactly one completion, delivered on the app thread from the event
// loop, never from inside the call. On a desktop the social network is played by a
// sandbox service that the stand-in reaches over HTTP (see configureStandIn); its login
// dialog asks which sandbox account to use.
#include <QDateTime>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace platform::social {

// The session of a login.
struct Session {
  QString accessToken;
  QDateTime expiration;  // UTC, when the access token stops being valid
  QString userId;        // the user's id on the social network
  QStringList permissions;
  bool isValid() const { return !accessToken.isEmpty(); }
};

enum class LoginOutcome { LoggedIn, Cancelled, Failed };

struct LoginResult {
  LoginOutcome outcome = LoginOutcome::Failed;
  Session session;    // LoggedIn
  QString errorText;  // Failed
};

// Logs in for the application with the permissions asked ("public_profile", ...). A
// successful login becomes the current session.
void login(const QString& appId, const QStringList& permissions, std::function<void(const LoginResult&)> done);

struct GraphResult {
  bool isError = false;
  QString errorText;     // the network's message, or why no answer came
  int errorCode = 0;     // the network's error code (190: the access token is not valid)
  int errorSubcode = 0;  // 463: the access token has expired
  int status = 0;        // the HTTP status; -1 when the network could not be reached
  QJsonValue data;       // the decoded answer
  QByteArray response;   // the answer as it came
};

// A graph request with the current session's access token: the path ("me", "me/friends")
// and its parameters ({"fields": "id,name"}); method GET, POST or DELETE.
void request(const QString& path, const QMap<QString, QString>& parameters,
             std::function<void(const GraphResult&)> done, const QString& method = QStringLiteral("GET"));

struct DialogResult {
  bool isError = false;
  bool cancelled = false;
  QString errorText;
  QVariantMap result;  // what the dialog reports back ("request", "to" for "apprequests")
};

// Shows a dialog of the network ("apprequests": {"message", "to", "title"}).
void showDialog(const QString& action, const QVariantMap& parameters, std::function<void(const DialogResult&)> done);

// The address of a user's picture at the network ("small", "normal", "large", "square"):
// a plain HTTP address that redirects to the picture file.
QString pictureAddress(const QString& userId, const QString& type);

// Ends the current session.
void logout();
Session currentSession();

// The desktop stand-in: the sandbox's address (http://host:port).
struct StandInSettings {
  QString sandbox;
};
void configureStandIn(const StandInSettings& settings);

// Forgets the session and the settings; completions still to come are dropped (the
// runtime's end calls it).
void reset();

}  // namespace platform::social
