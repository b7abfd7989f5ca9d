// The desktop stand-in of the social network: the backend's sandbox plays the network.
// Its POST /sandbox/login stands for the network's login dialog (the account is chosen in
// a small dialog of our own, or by a test), its graph requests answer as the network does.
#include "platform/social.h"

#include <QGraphicsView>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

#include "platform/log.h"
#include "platform/network.h"
#include "platform/posted.h"
#include "platform/runtime.h"

namespace platform::social {

namespace {

struct State {
  StandInSettings settings;
  Session session;
  QSet<int> pending;  // network requests under way
  Posted posted;
  QPointer<QInputDialog> accountDialog;
  std::optional<QString> chosenAccount;            // set by tests: no dialog; empty: the user cancels
  std::optional<int> tokenSeconds;                 // set by tests: the lifetime of the next tokens
  QList<std::pair<QString, QVariantMap>> dialogs;  // action, parameters
};

State& state() {
  static State s;
  return s;
}

// Puts off a completion that is known at once, such as a login with no sandbox set up. Calling
// done directly there would run it inside the caller's own login() or request(), which the
// interface rules out.
void later(std::function<void()> fn) { state().posted.later(std::move(fn)); }

// A request to the sandbox; onEnd gets its "ended" event unless reset() came first.
void call(network::Request r, std::function<void(const network::Event&)> onEnd) {
  // The handler needs the id, but the id exists only once network::request() has returned. Both
  // share this int: the handler keeps the pointer and the next statement fills in the number; a
  // plain copy would stay 0.
  auto id = std::make_shared<int>(0);
  *id = network::request(r, [id, onEnd = std::move(onEnd)](const network::Event& e) {
    if (e.phase != QLatin1String("ended")) return;
    // Taken out before onEnd runs, since onEnd may start a further request or lead to reset(),
    // which then finds only requests still under way.
    state().pending.remove(*id);
    onEnd(e);
  });
  state().pending.insert(*id);
}

QString unreachable(const network::Event& e) {
  return QStringLiteral("the social network cannot be reached (%1)").arg(e.errorText);
}

// The network's own message in an error answer, else what the answer was.
QString errorMessage(const QJsonObject& error, int status) {
  // A missing "error" arrives here as an empty object, so the message is empty and a 503, for
  // example, becomes "the social network answered HTTP 503".
  const QString message = error.value(QStringLiteral("message")).toString();
  return message.isEmpty() ? QStringLiteral("the social network answered HTTP %1").arg(status) : message;
}

QString base() {
  // Trailing slashes go because callers append paths that begin with one: a setting that ends in
  // "//" loses both. An unset sandbox gives an empty string, which login() and request() test for
  // before they build an address.
  QString b = state().settings.sandbox;
  while (b.endsWith(QLatin1Char('/'))) b.chop(1);
  return b;
}

void fail(const std::function<void(const LoginResult&)>& done, const QString& text) {
  print(QStringLiteral("social: login failed: %1").arg(text));
  LoginResult r;
  r.outcome = LoginOutcome::Failed;
  r.errorText = text;
  done(r);
}

void cancelled(const std::function<void(const LoginResult&)>& done) {
  print(QStringLiteral("social: login cancelled"));
  LoginResult r;
  r.outcome = LoginOutcome::Cancelled;
  done(r);
}

// The sandbox's login for the account: an access token, its expiry and the user's id.
void logInAs(const QString& account, const QStringList& permissions, std::function<void(const LoginResult&)> done) {
  QJsonObject body{{QStringLiteral("account"), account}};
  if (state().tokenSeconds) body.insert(QStringLiteral("expiresIn"), *state().tokenSeconds);
  network::Request r;
  r.method = QStringLiteral("POST");
  r.url = base() + QStringLiteral("/sandbox/login");
  r.headers = {{"Content-Type", "application/json"}};
  r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
  call(r, [permissions, done](const network::Event& e) {
    if (e.isError) return fail(done, unreachable(e));
    const QJsonObject reply = QJsonDocument::fromJson(e.response).object();
    if (e.status != 200) return fail(done, errorMessage(reply.value(QStringLiteral("error")).toObject(), e.status));
    const QString token = reply.value(QStringLiteral("access_token")).toString();
    const QJsonValue expiresAt = reply.value(QStringLiteral("expires_at"));
    // A 200 reply that is not a JSON object is read as an empty one, so it ends here as well: the
    // token is empty and expires_at is undefined. The current session is left as it was.
    if (token.isEmpty() || !expiresAt.isDouble())
      return fail(done, QStringLiteral("the login answer holds no access token and expiry"));
    LoginResult result;
    result.outcome = LoginOutcome::LoggedIn;
    result.session.accessToken = token;
    // JSON numbers are doubles, so the seconds are cut to a whole number: 86400.7 becomes 86400,
    // one day after the epoch in UTC.
    result.session.expiration = QDateTime::fromSecsSinceEpoch(qint64(expiresAt.toDouble()), Qt::UTC);
    result.session.userId = reply.value(QStringLiteral("user_id")).toString();
    result.session.permissions = permissions;
    // Stored before done runs, so that the completion can already call request() with the new
    // token.
    state().session = result.session;
    print(QStringLiteral("social: logged in as %1").arg(result.session.userId));
    done(result);
  });
}

// The login dialog of the simulator: which of the sandbox's accounts logs in.
void askForAccount(const QStringList& permissions, std::function<void(const LoginResult&)> done) {
  network::Request r;
  r.url = base() + QStringLiteral("/sandbox/accounts");
  call(r, [permissions, done](const network::Event& e) {
    if (e.isError) return fail(done, unreachable(e));
    const QJsonDocument doc = QJsonDocument::fromJson(e.response);
    if (e.status != 200 || !doc.isArray() || doc.array().isEmpty())
      return fail(done, QStringLiteral("the social network has no accounts to log in with"));
    QStringList labels, accounts;
    for (const QJsonValue& v : doc.array()) {
      const QJsonObject a = v.toObject();
      // The account is part of the label so that two accounts of the same name stay apart, because
      // the chosen label is later looked up by its text. labels and accounts grow together, so one
      // index serves both.
      labels << QStringLiteral("%1 (%2)").arg(a.value(QStringLiteral("name")).toString(),
                                              a.value(QStringLiteral("account")).toString());
      accounts << a.value(QStringLiteral("account")).toString();
    }
    QWidget* parent = Runtime::exists() ? Runtime::instance().view() : nullptr;
    auto* dialog = new QInputDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Log in"));
    dialog->setLabelText(QStringLiteral("Log in to the social network as:"));
    dialog->setComboBoxItems(labels);
    dialog->setOption(QInputDialog::UseListViewForComboBoxItems);
    QObject::connect(dialog, &QDialog::finished, state().posted.context(),
                     [dialog, labels, accounts, permissions, done](int code) {
                       const qsizetype chosen = labels.indexOf(dialog->textValue());
                       // A text that matches no label gives -1. That counts as cancelled, as does
                       // closing the dialog without accepting, and keeps accounts from being read
                       // at -1.
                       if (code != QDialog::Accepted || chosen < 0) return cancelled(done);
                       logInAs(accounts[chosen], permissions, done);
                     });
    state().accountDialog = dialog;
    dialog->open();
  });
}

// Each segment of a graph path encoded on its own, so a path never leaves the graph.
QString graphPath(const QString& path) {
  QStringList segments;
  for (const QString& s : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    segments << QString::fromLatin1(network::encodeComponent(s));
  return segments.join(QLatin1Char('/'));
}

GraphResult graphError(const QString& text) {
  GraphResult r;
  r.isError = true;
  r.errorText = text;
  return r;
}

}  // namespace

void login(const QString& appId, const QStringList& permissions, std::function<void(const LoginResult&)> done) {
  // The sandbox issues tokens for the one application it was started with.
  print(QStringLiteral("social: login for the application %1").arg(appId));
  if (base().isEmpty()) return later([done] { fail(done, QStringLiteral("no social network is set up")); });
  const std::optional<QString> account = state().chosenAccount;
  if (!account) return askForAccount(permissions, std::move(done));
  if (account->isEmpty()) return later([done] { cancelled(done); });
  logInAs(*account, permissions, std::move(done));
}

void request(const QString& path, const QMap<QString, QString>& parameters,
             std::function<void(const GraphResult&)> done, const QString& method) {
  const Session session = state().session;
  if (base().isEmpty()) return later([done] { done(graphError(QStringLiteral("no social network is set up"))); });
  // isValid() only asks whether there is a token. One that has expired is still sent, and it is
  // left to the network to refuse it.
  if (!session.isValid())
    return later([done] { done(graphError(QStringLiteral("not logged in to the social network"))); });
  // The token comes first after the "?", so that each parameter can follow with "&". Parameters
  // travel in the address for POST and DELETE too; no body is set.
  QString url = base() + QLatin1Char('/') + graphPath(path) + QStringLiteral("?access_token=") +
                QString::fromLatin1(network::encodeComponent(session.accessToken));
  for (auto it = parameters.begin(); it != parameters.end(); ++it)
    url += QLatin1Char('&') + QString::fromLatin1(network::encodeComponent(it.key())) + QLatin1Char('=') +
           QString::fromLatin1(network::encodeComponent(it.value()));
  network::Request r;
  r.method = method;
  r.url = url;
  call(r, [path, done](const network::Event& e) {
    if (e.isError) {
      GraphResult g = graphError(unreachable(e));
      g.status = e.status;
      print(QStringLiteral("social: request %1 failed: %2").arg(path, g.errorText));
      return done(g);
    }
    GraphResult g;
    g.status = e.status;
    g.response = e.response;
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(e.response, &parse);
    // Tested before the status: a 502 with an HTML page is reported as not being JSON, with 502 in
    // the text and in status, while errorCode stays 0.
    if (parse.error != QJsonParseError::NoError) {
      g.isError = true;
      g.errorText = QStringLiteral("the social network's answer is not JSON (HTTP %1)").arg(e.status);
    } else if (e.status < 200 || e.status > 299) {
      const QJsonObject error = doc.object().value(QStringLiteral("error")).toObject();
      g.isError = true;
      g.errorText = errorMessage(error, e.status);
      g.errorCode = error.value(QStringLiteral("code")).toInt();
      g.errorSubcode = error.value(QStringLiteral("error_subcode")).toInt();
    } else {
      g.data = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    }
    if (g.isError) print(QStringLiteral("social: request %1 failed: %2").arg(path, g.errorText));
    done(g);
  });
}

void showDialog(const QString& action, const QVariantMap& parameters, std::function<void(const DialogResult&)> done) {
  // A desktop has no dialog of the network: the request is kept and reported as sent.
  state().dialogs.append({action, parameters});
  print(QStringLiteral("social: the %1 dialog").arg(action));
  DialogResult r;
  // Only "apprequests" reports anything back: a made-up request number from 0 to 999999999 as
  // text, and the recipients as they were passed in. Another action ends with an empty result,
  // neither failed nor cancelled.
  if (action == QLatin1String("apprequests")) {
    r.result.insert(QStringLiteral("request"), QString::number(QRandomGenerator::global()->bounded(1000000000)));
    r.result.insert(QStringLiteral("to"), parameters.value(QStringLiteral("to")));
  }
  later([r, done] { done(r); });
}

QString pictureAddress(const QString& userId, const QString& type) {
  return base() + QLatin1Char('/') + QString::fromLatin1(network::encodeComponent(userId)) +
         QStringLiteral("/picture?type=") + QString::fromLatin1(network::encodeComponent(type));
}

void logout() {
  state().session = Session();
  print(QStringLiteral("social: logged out"));
}

Session currentSession() { return state().session; }

void configureStandIn(const StandInSettings& settings) { state().settings = settings; }

void reset() {
  State& s = state();
  // Requests are cancelled and the dialog deleted while their ids and pointer are still known; the
  // final assignment forgets both, along with the session, the settings, the tests' choices and
  // the recorded dialogs.
  for (int id : s.pending) network::cancel(id);
  delete s.accountDialog.data();
  s.posted.dropAll();
  s = State();
}

// Test controls (declared in the tests' support, not part of the interface).
namespace standIn {

// Stays in force for later logins until askForAccount() or reset() clears it; one login does not
// use it up.
void chooseAccount(const QString& account) { state().chosenAccount = account; }
void askForAccount() { state().chosenAccount.reset(); }
// Read when the login request is built, so it also applies to a login whose account dialog is
// still open. Passing no value leaves the lifetime out of the request again.
void setTokenLifetime(std::optional<int> seconds) { state().tokenSeconds = seconds; }
QList<std::pair<QString, QVariantMap>> dialogs() { return state().dialogs; }

}  // namespace standIn

}  // namespace platform::social
