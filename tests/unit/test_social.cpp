// The engine's social-network interface and its desktop stand-in, against the backend's
// social-network sandbox: login for a named account, graph requests, an expired token,
// the account dialog, the app-request dialog, and a sandbox that does not answer.
#include <QtTest>

#include <QApplication>
#include <QInputDialog>
#include <QJsonArray>
#include <QListView>
#include <QTcpServer>

#include "config.h"
#include "platform/runtime.h"
#include "platform/social.h"
#include "support/driver.h"
#include "support/engine.h"
#include "support/http.h"
#include "support/socialStandIn.h"

using namespace platform;

namespace {

// Reads the configuration on each call, so it is of use only after loadConfig().
QString sandbox() { return varnelle::config::value(QStringLiteral("socialSandbox.host")).toString(); }

// The sandbox's accounts, as its fixture holds them.
QJsonObject account(const QString& name) {
  // Looks the account up in the source tree and not through the sandbox, which gives the tests
  // expected values that do not come from the server they check.
  QFile f(qEnvironmentVariable("VARNELLE_SOURCE_DIR") + QStringLiteral("/backend/social-sandbox-accounts.json"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).object().value("accounts").toArray())
    if (v.toObject().value("account").toString() == name) return v.toObject();
  // An unknown name and an unreadable file both give an empty object. initTestCase() checks one
  // known account, so that later tests do not compare empty values with each other.
  return {};
}

// Collects what an asynchronous call reports. It keeps a list, so a completion that comes twice
// can be seen.
template <typename Result>
struct Completion {
  QList<Result> results;
  std::function<void(const Result&)> callback() {
    // The callback holds this, so the object must stay where it is until the call has completed.
    return [this](const Result& r) { results << r; };
  }
  // Runs the event loop until the first result, for at most 15 seconds, and returns at once if a
  // result is already there.
  bool wait() {
    return QTest::qWaitFor([this] { return !results.isEmpty(); }, 15000);
  }
};

// Chooses the account before logging in, so that no dialog is needed. ok is true only if exactly
// one result was there when the wait ended; otherwise a default result comes back. A login that
// failed or was cancelled still sets ok, so callers check the outcome themselves.
social::LoginResult logIn(const QString& accountName, bool* ok) {
  social::standIn::chooseAccount(accountName);
  Completion<social::LoginResult> c;
  social::login(varnelle::config::facebookAppId(), {"public_profile"}, c.callback());
  *ok = c.wait() && c.results.size() == 1;
  return *ok ? c.results.first() : social::LoginResult();
}

// Returns a default result if no answer comes in time.
social::GraphResult graph(const QString& path, const QMap<QString, QString>& parameters = {}) {
  Completion<social::GraphResult> c;
  social::request(path, parameters, c.callback());
  return c.wait() ? c.results.first() : social::GraphResult();
}

// An address where nothing listens: a port that was free a moment ago.
QString nothingListens() {
  // The server is closed when it goes out of scope on return. The port number is read before that,
  // and a later connection to it is refused.
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return QStringLiteral("http://127.0.0.1:%1").arg(s.serverPort());
}

}  // namespace

class TestSocial : public QObject {
  Q_OBJECT

 private slots:
  // The configuration has to be loaded first because sandbox() reads it. If a check fails here, Qt
  // Test runs none of the test functions.
  void initTestCase() {
    testsupport::loadConfig();
    QVERIFY2(!testsupport::runFile("social-sandbox.json").isEmpty(),
             "the sandbox must be running (scripts/servers test-start)");
    QVERIFY2(!account("amira").isEmpty(), "the sandbox's accounts (VARNELLE_SOURCE_DIR)");
  }
  void init() {
    testsupport::startEngine();
    // Runs before every data row and so also replaces the dead address that some tests set.
    social::configureStandIn({sandbox()});
  }
  void cleanup() { Runtime::destroy(); }

  // The session's expiry is the one the sandbox gave the token, not one of our own.
  void loginForANamedAccount() {
    Completion<social::LoginResult> c;
    social::standIn::chooseAccount("bilal");
    social::login(varnelle::config::facebookAppId(), {"public_profile", "user_friends"}, c.callback());
    // login() must return before it reports, so callers can finish their own setup first.
    QVERIFY2(c.results.isEmpty(), "the completion comes from the event loop");
    QVERIFY(c.wait());
    const social::LoginResult& r = c.results.first();
    QCOMPARE(r.outcome, social::LoginOutcome::LoggedIn);
    QCOMPARE(r.session.userId, account("bilal").value("id").toString());
    QCOMPARE(r.session.permissions, (QStringList{"public_profile", "user_friends"}));
    QCOMPARE(social::currentSession().accessToken, r.session.accessToken);
    // Asks the sandbox itself about the token. The token is encoded because it becomes part of a
    // query string.
    const auto debug = testsupport::httpRequest(
        "GET",
        sandbox() + "/debug_token?input_token=" + QString::fromLatin1(network::encodeComponent(r.session.accessToken)));
    QVERIFY2(debug.status == 200, debug.body.constData());
    const QJsonObject data = debug.json().value("data").toObject();
    // JSON numbers are doubles, so the expiry is converted to whole seconds before the comparison.
    QCOMPARE(r.session.expiration.toSecsSinceEpoch(), qint64(data.value("expires_at").toDouble()));
    // Seconds since the epoch are the same in every time zone, so the comparison above would not
    // notice a local time.
    QCOMPARE(r.session.expiration.timeSpec(), Qt::UTC);
    QVERIFY(data.value("is_valid").toBool());
    // Checked at the end, so that a repeated completion that came in the meantime is counted.
    QCOMPARE(c.results.size(), 1);
  }

  void graphRequests_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fields");
    QTest::newRow("me, two fields") << "amira"
                                    << "me"
                                    << "id,name";
    QTest::newRow("me, every field") << "chandni"
                                     << "me"
                                     << "";
    QTest::newRow("me/friends") << "amira"
                                << "me/friends"
                                << "";
  }
  void graphRequests() {
    QFETCH(QString, account);
    QFETCH(QString, path);
    QFETCH(QString, fields);
    bool ok = false;
    logIn(account, &ok);
    QVERIFY(ok);
    QMap<QString, QString> parameters;
    // A row without fields leaves the parameter out altogether and does not send an empty one.
    if (!fields.isEmpty()) parameters.insert("fields", fields);
    const social::GraphResult g = graph(path, parameters);
    QVERIFY2(!g.isError, qPrintable(g.errorText));
    QCOMPARE(g.status, 200);
    // The fetched column is also called account and hides the function, hence the leading colons.
    const QJsonObject me = ::account(account);
    const QJsonObject data = g.data.toObject();
    if (path == "me/friends") {
      QStringList names, expected;
      for (const QJsonValue& f : data.value("data").toArray()) names << f.toObject().value("name").toString();
      // The fixture lists friends by account name, while the answer gives display names, so each
      // one is looked up. The lists are compared in order.
      for (const QJsonValue& f : me.value("friends").toArray())
        expected << ::account(f.toString()).value("name").toString();
      QCOMPARE(names, expected);
      // Two empty lists would also be equal.
      QVERIFY(!names.isEmpty());
      return;
    }
    QCOMPARE(data.value("id").toString(), me.value("id").toString());
    QCOMPARE(data.value("name").toString(), me.value("name").toString());
    if (fields.isEmpty()) {
      QCOMPARE(data.value("email").toString(), me.value("email").toString());
      QVERIFY(data.contains("updated_time"));
    } else {
      // keys() returns the names sorted, so the expected list has to be in alphabetical order. Any
      // extra field fails the comparison.
      QCOMPARE(data.keys(), (QStringList{"id", "name"}));
    }
  }

  void anExpiredTokenFailsClearly() {
    // With a lifetime of -60 the token has already expired when it is issued. The login itself
    // still succeeds, and only the graph request meets the error.
    social::standIn::setTokenLifetime(-60);
    bool ok = false;
    const social::LoginResult r = logIn("amira", &ok);
    QVERIFY(ok);
    QCOMPARE(r.outcome, social::LoginOutcome::LoggedIn);
    QVERIFY(r.session.expiration < QDateTime::currentDateTimeUtc());
    const social::GraphResult g = graph("me");
    QVERIFY(g.isError);
    QCOMPARE(g.status, 400);
    QCOMPARE(g.errorCode, 190);
    QCOMPARE(g.errorSubcode, 463);
    QVERIFY2(g.errorText.contains("expired"), qPrintable(g.errorText));
    // A failed request must not hand over data next to the error.
    QVERIFY(g.data.isUndefined() || g.data.isNull());
  }

  void loginThatDoesNotSucceed_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("sandboxAnswers");
    QTest::addColumn<social::LoginOutcome>("outcome");
    QTest::addColumn<QString>("error");
    QTest::newRow("the user cancels") << "" << true << social::LoginOutcome::Cancelled << "";
    QTest::newRow("unknown account") << "nobody" << true << social::LoginOutcome::Failed << "No such sandbox account.";
    QTest::newRow("sandbox down") << "amira" << false << social::LoginOutcome::Failed << "cannot be reached";
  }
  void loginThatDoesNotSucceed() {
    QFETCH(QString, account);
    QFETCH(bool, sandboxAnswers);
    QFETCH(social::LoginOutcome, outcome);
    QFETCH(QString, error);
    // Has to come before logIn(), which contacts the sandbox. init() restores the address for the
    // next row.
    if (!sandboxAnswers) social::configureStandIn({nothingListens()});
    bool ok = false;
    const social::LoginResult r = logIn(account, &ok);
    QVERIFY(ok);
    QCOMPARE(r.outcome, outcome);
    // contains() is true for an empty text, so a row that expects no message checks nothing here.
    QVERIFY2(r.errorText.contains(error), qPrintable(r.errorText));
    QVERIFY(!r.session.isValid());
    // The failed login must leave no session behind, neither in its result nor in the shared state
    // that graph requests use.
    QVERIFY(!social::currentSession().isValid());
    // Without a session a graph request fails at once, without asking anyone.
    const social::GraphResult g = graph("me");
    QVERIFY(g.isError);
    QVERIFY2(g.errorText.contains("not logged in"), qPrintable(g.errorText));
  }

  void aGraphRequestWhileTheSandboxIsDown() {
    bool ok = false;
    // Logs in while the sandbox is still reachable. Without a session the request would fail with
    // "not logged in" and never try the network.
    logIn("amira", &ok);
    QVERIFY(ok);
    social::configureStandIn({nothingListens()});
    const social::GraphResult g = graph("me/friends");
    QVERIFY(g.isError);
    // There was no HTTP answer, so the status is -1 and not a code from the server.
    QCOMPARE(g.status, -1);
    QVERIFY2(g.errorText.contains("cannot be reached"), qPrintable(g.errorText));
  }

  void logoutEndsTheSession() {
    bool ok = false;
    logIn("amira", &ok);
    QVERIFY(ok);
    // Shows that the session worked before the logout, so the failure afterwards comes from the
    // logout.
    QVERIFY(!graph("me").isError);
    social::logout();
    QVERIFY(!social::currentSession().isValid());
    QVERIFY(graph("me").errorText.contains("not logged in"));
  }

  // The simulator asks which sandbox account logs in, from the sandbox's own list.
  void theAccountDialog_data() {
    QTest::addColumn<int>("row");  // -1: cancelled
    // Row 1 and not 0, so that code which simply took the first account would fail.
    QTest::newRow("the second account") << 1;
    QTest::newRow("cancelled") << -1;
  }
  void theAccountDialog() {
    QFETCH(int, row);
    social::standIn::askForAccount();
    Completion<social::LoginResult> c;
    social::login(varnelle::config::facebookAppId(), {"public_profile"}, c.callback());
    // login() returns before the choice is made, and the dialog is not handed to the caller. The
    // test therefore looks through the application's widgets while the event loop runs, until a
    // visible input dialog appears.
    QInputDialog* dialog = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
          for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<QInputDialog*>(w); d && d->isVisible()) dialog = d;
          return dialog != nullptr;
        },
        15000));
    const QStringList items = dialog->comboBoxItems();
    const auto accounts = testsupport::httpRequest("GET", sandbox() + "/sandbox/accounts");
    QCOMPARE(items.size(), QJsonDocument::fromJson(accounts.body).array().size());
    QVERIFY(items.value(0).contains("Amira Sethi"));
    // Saves a picture of the dialog only when VARNELLE_SHOTS names a directory, which is created
    // if needed.
    if (const QByteArray shots = qgetenv("VARNELLE_SHOTS"); !shots.isEmpty()) {
      QDir().mkpath(QString::fromLocal8Bit(shots));
      dialog->grab().save(QString::fromLocal8Bit(shots) + "/social-account-dialog.png");
    }
    if (row < 0) {
      dialog->reject();
    } else {
      // Selects by the item's own text, whatever form the dialog gives it, so the test does not
      // depend on how entries are worded.
      dialog->setTextValue(items[row]);
      dialog->accept();
    }
    QVERIFY(c.wait());
    const social::LoginResult& r = c.results.first();
    // A cancelled dialog has no chosen account to compare with.
    if (row < 0) {
      QCOMPARE(r.outcome, social::LoginOutcome::Cancelled);
      return;
    }
    QCOMPARE(r.outcome, social::LoginOutcome::LoggedIn);
    // Uses the same row in the sandbox's list, so this also checks that the dialog keeps the order
    // of that list.
    const QJsonObject chosen = QJsonDocument::fromJson(accounts.body).array().at(row).toObject();
    QCOMPARE(r.session.userId, chosen.value("id").toString());
  }

  void theAppRequestDialogIsRecorded() {
    Completion<social::DialogResult> c;
    // Kept in a variable because the recorded dialog is compared with the whole map at the end.
    const QVariantMap parameters{{"message", "Play with me"}, {"to", "104857362910002"}, {"title", "Invite"}};
    social::showDialog("apprequests", parameters, c.callback());
    QVERIFY(c.results.isEmpty());
    QVERIFY(c.wait());
    const social::DialogResult& r = c.results.first();
    QVERIFY(!r.isError && !r.cancelled);
    // The request id is not known in advance, so the test only asks that there is one.
    QVERIFY(!r.result.value("request").toString().isEmpty());
    QCOMPARE(r.result.value("to").toString(), QStringLiteral("104857362910002"));
    // Exactly one entry is expected, which relies on the engine that init() starts for each test.
    QCOMPARE(social::standIn::dialogs().size(), 1);
    QCOMPARE(social::standIn::dialogs().first().first, QStringLiteral("apprequests"));
    QCOMPARE(social::standIn::dialogs().first().second, parameters);
  }
};

// The application object made here must be a QApplication, because the account dialog is a widget.
QTEST_MAIN(TestSocial)
#include "test_social.moc"
