// The social-network login from the guest entry screen, against the social-network sandbox
// and the development backend (whose auth adapter checks the login with the sandbox).
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include "app.h"
#include "config.h"
#include "platform/composer.h"
#include "platform/network.h"
#include "platform/social.h"
#include "support/driver.h"
#include "support/http.h"
#include "support/localServer.h"
#include "support/socialStandIn.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CustomPopUp.h"
#include "utilities/FacebookHandler.h"
#include "utilities/afterLogin.h"
#include "utilities/skylet.h"
#include "utilities/utils.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::FacebookHandler;

namespace {

struct Account {
  QString name, id, displayName;
};

// The sandbox's fixture accounts this test logs in with (backend/social-sandbox-accounts.json).
const Account kChandni{"chandni", "104857362910003", "Chandni Mirza"};
const Account kDawood{"dawood", "104857362910004", "Dawood Farooqi"};
const Account kEsha{"esha", "104857362910005", "Esha Rahman"};

// The backend's user of a social account, read as the master; empty when there is none.
QJsonObject backendUser(const Account& a) {
  QUrlQuery q;
  q.addQueryItem("where",
                 QString::fromUtf8(QJsonDocument(QJsonObject{{"facebook_id", a.id}}).toJson(QJsonDocument::Compact)));
  const HttpReply r =
      httpRequest("GET", varnelle::config::backendURL() + "users?" + q.toString(QUrl::FullyEncoded), masterHeaders());
  const QJsonArray results = r.json().value("results").toArray();
  return results.isEmpty() ? QJsonObject() : results.first().toObject();
}

// Each road starts from an account the backend has never seen, as a first login does.
void forgetBackendUser(const Account& a) {
  for (QJsonObject u = backendUser(a); !u.isEmpty(); u = backendUser(a))
    QCOMPARE(httpRequest("DELETE", varnelle::config::backendURL() + "users/" + u.value("objectId").toString(),
                         masterHeaders())
                 .status,
             200);
}

void startAtRegistration(AppDriver& d, const Persona& p = {}) {
  d.start(p);
  QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
  d.advance(300);
  composer::gotoScene("Registration");
  d.advance(600);
  QCOMPARE(d.currentScene(), QString("Registration"));
}

bool idle() { return network::pendingCount() == 0 && app().parse->requestQueue().isEmpty(); }

// Lets a road run its course on the real servers: until the network and the backend client
// are quiet for a while.
void settle(AppDriver& d) {
  int quiet = 0;
  d.waitUntil([&] { return (quiet = idle() ? quiet + 1 : 0) > 30; }, 15000);
}

}  // namespace

class SocialLoginTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { social::standIn::setTokenLifetime(std::nullopt); }

  // What the backend is sent, whatever the network's record says of itself.
  void backendLoginBody() {
    loadConfig();
    social::configureStandIn({varnelle::config::value("socialSandbox.host").toString()});
    const QJsonObject me{{"id", "42"}, {"name", "Ann Lee"}, {"updated_time", 1798412031}};
    const QJsonObject body = FacebookHandler::backendLoginBody(me, "tok");
    QCOMPARE(body.value("facebook_id").toString(), QString("42"));
    QCOMPARE(body.value("name").toString(), QString("Ann Lee"));
    QCOMPARE(body.value("photoTag").toInt(-1), 0);
    QCOMPARE(body.value("settings").toObject(), (QJsonObject{{"notifications", true}}));
    const QJsonObject image = body.value("image").toObject();
    QCOMPARE(image.value("__type").toString(), QString("Object"));
    QCOMPARE(image.value("userType").toString(), QString("Facebook"));
    QCOMPARE(image.value("name").toString(), QString("42"));
    QVERIFY(image.value("url").toString().startsWith("http://"));
    QVERIFY(image.value("url").toString().endsWith("/42/picture?type=large"));
    const QJsonObject facebook = body.value("authData").toObject().value("facebook").toObject();
    QCOMPARE(facebook.value("id").toString(), QString("42"));
    QCOMPARE(facebook.value("access_token").toString(), QString("tok"));
  }

  // `expiration_date` is the record's `updated_time` read as seconds since the epoch; what
  // is not such a count gives the time of the login.
  void expirationDate_data() {
    QTest::addColumn<QJsonValue>("updated");
    QTest::addColumn<QString>("sent");  // empty: now
    QTest::newRow("seconds") << QJsonValue(1798412031) << "2026-12-27T22:53:51.000Z";
    QTest::newRow("seconds as a text") << QJsonValue("1579080600") << "2020-01-15T09:30:00.000Z";
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "";
    QTest::newRow("an ISO text") << QJsonValue("2020-01-15T09:30:00+0000") << "";
    QTest::newRow("a record") << QJsonValue(QJsonObject{{"a", 1}}) << "";
  }
  void expirationDate() {
    QFETCH(QJsonValue, updated);
    QFETCH(QString, sent);
    loadConfig();
    social::configureStandIn({varnelle::config::value("socialSandbox.host").toString()});
    QJsonObject me{{"id", "42"}, {"name", "Ann Lee"}};
    if (!updated.isUndefined()) me.insert("updated_time", updated);
    const QString date = FacebookHandler::backendLoginBody(me, "tok")
                             .value("authData")
                             .toObject()
                             .value("facebook")
                             .toObject()
                             .value("expiration_date")
                             .toString();
    if (!sent.isEmpty()) {
      QCOMPARE(date, sent);
      return;
    }
    QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.000Z$").match(date).hasMatch(),
             qPrintable(date));
    QVERIFY(qAbs(QDateTime::fromString(date, Qt::ISODateWithMs).secsTo(QDateTime::currentDateTimeUtc())) < 5);
  }

  // A first social login: the backend makes the user from the network's record, the device
  // is bound, the login is kept and the home screen opens.
  void socialLoginRoad_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("account");
    QTest::newRow("Android") << "Android" << kChandni.name;
    QTest::newRow("iPhone") << "iPhone" << kDawood.name;
  }
  void socialLoginRoad() {
    QFETCH(QString, model);
    QFETCH(QString, account);
    const Account a = account == kChandni.name ? kChandni : kDawood;
    AppDriver d;
    Persona p;
    p.model = model;
    startAtRegistration(d, p);
    forgetBackendUser(a);
    social::standIn::chooseAccount(a.name);
    QVERIFY(d.tapText("Log in with Facebook"));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 20000));
    QVERIFY(!varnelle::CustomPopUp::isOpen());

    QVERIFY(app().parse->isUserLogin());
    QCOMPARE(app().parse->getName(), a.displayName);
    QCOMPARE(app().parse->getUserPhotoTag(), std::optional<int>(0));
    const QJsonObject image = app().parse->getUserImage();
    QCOMPARE(image.value("userType").toString(), QString("Facebook"));
    QCOMPARE(image.value("url").toString(),
             varnelle::config::value("socialSandbox.host").toString() + "/" + a.id + "/picture?type=large");
    QCOMPARE(varnelle::utils::facebookHandler().me().value("id").toString(), a.id);

    const QJsonObject user = backendUser(a);
    QCOMPARE(user.value("objectId").toString(), app().parse->getUserId());
    QCOMPARE(user.value("name").toString(), a.displayName);
    QCOMPARE(user.value("photoTag").toInt(-1), 0);
    // The backend keeps the record without its `__type`.
    QJsonObject kept = image;
    kept.remove("__type");
    QCOMPARE(user.value("image").toObject(), kept);
    QCOMPARE(user.value("settings").toObject(), (QJsonObject{{"notifications", true}}));
    if (model == "Android") {
      QCOMPARE(user.value("userDevice").toString(), QString("android"));
      QCOMPARE(user.value("deviceToken").toString(), varnelle::config::simulatorDeviceToken());
    } else {
      QVERIFY(!app().parse->getInstallationId().isEmpty());
      QCOMPARE(user.value("installationId").toString(), app().parse->getInstallationId());
    }
  }

  // The account logged in on one simulated device, then on a second: the second asks
  // before the account's pushes move to it.
  void secondDeviceIsAsked() {
    QString firstToken;
    {
      AppDriver first;
      startAtRegistration(first);
      forgetBackendUser(kChandni);
      social::standIn::chooseAccount(kChandni.name);
      QVERIFY(first.tapText("Log in with Facebook"));
      QVERIFY(first.waitUntil([&] { return first.currentScene() == "MainMenu"; }, 20000));
      firstToken = varnelle::config::simulatorDeviceToken();
    }
    QCOMPARE(backendUser(kChandni).value("deviceToken").toString(), firstToken);
    AppDriver second;
    startAtRegistration(second);
    social::standIn::chooseAccount(kChandni.name);
    QVERIFY(second.tapText("Log in with Facebook"));
    QVERIFY(second.waitUntil([] { return openAlert() != nullptr; }, 15000));
    second.advance(300);
    QCOMPARE(alertText(), "Varnelle / " + varnelle::afterLogin::otherDeviceText);
    QVERIFY(app().parse->isGuestUser());
    QVERIFY(answerAlert(second, 1));
    QVERIFY(second.waitUntil([&] { return second.currentScene() == "MainMenu"; }, 20000));
    QVERIFY(app().parse->isUserLogin());
    QCOMPARE(app().parse->getName(), kChandni.displayName);
    const QJsonObject user = backendUser(kChandni);
    QCOMPARE(user.value("objectId").toString(), app().parse->getUserId());
    QCOMPARE(user.value("deviceToken").toString(), varnelle::config::simulatorDeviceToken());
    QVERIFY(user.value("deviceToken").toString() != firstToken);
  }

  // Roads that stop before the backend lets the user in: nothing is said, nothing kept, and
  // the guest entry screen stays.
  void roadsThatStop_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("login cancelled") << "cancel";
    QTest::newRow("the network refuses the account") << "unknown";
    QTest::newRow("the network's token has expired") << "expired";
    QTest::newRow("the network cannot be reached") << "network down";
    QTest::newRow("backend offline") << "offline";
    QTest::newRow("backend refuses") << "refused";
    QTest::newRow("backend answers HTML") << "html";
  }
  void roadsThatStop() {
    QFETCH(QString, how);
    AppDriver d;
    startAtRegistration(d);
    LocalServer backend([how](LocalServer::Received& r) {
      if (how == "html")
        LocalServer::send(r, LocalServer::reply(502, "<html>Bad gateway</html>", "text/html"));
      else
        LocalServer::send(
            r, LocalServer::reply(404, "{\"code\":101,\"error\":\"Facebook auth is invalid for this user.\"}"));
    });
    if (how == "offline") {
      backend.setResponder([](LocalServer::Received& r) {
        if (r.socket) r.socket->abort();
      });
    }
    if (how == "offline" || how == "refused" || how == "html") app().parse->setEndpoint(backend.url());
    social::standIn::chooseAccount(how == "cancel" ? "" : how == "unknown" ? "nobody" : kEsha.name);
    if (how == "expired") social::standIn::setTokenLifetime(-60);
    LocalServer network([](LocalServer::Received& r) {
      if (r.socket) r.socket->abort();
    });
    if (how == "network down") social::configureStandIn({network.url("")});
    QVERIFY(d.tapText("Log in with Facebook"));
    settle(d);
    d.advance(500);
    QCOMPARE(d.currentScene(), QString("Registration"));
    QVERIFY2(!varnelle::CustomPopUp::isOpen(), qPrintable(alertText()));
    QVERIFY(!app().activityIndicator->isPlaying());
    QVERIFY(app().parse->isGuestUser());
    QVERIFY(app().parse->getSessionToken().isEmpty());
    // The backend is asked only once the network has named the user.
    const bool asked = how == "offline" || how == "refused" || how == "html";
    QCOMPARE(backend.requests.size() > 0, asked);
    // The buttons still work.
    QVERIFY(d.tapText("Continue as a Guest"));
    d.advance(400);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
  }

  // A backend reply that lets nobody in is said so; the user stays a guest.
  void replyWithoutSession() {
    AppDriver d;
    startAtRegistration(d);
    LocalServer backend([](LocalServer::Received& r) {
      LocalServer::send(r, LocalServer::reply(201, "{\"objectId\":\"u9\",\"createdAt\":\"2026-01-01T00:00:00.000Z\"}"));
    });
    app().parse->setEndpoint(backend.url());
    social::standIn::chooseAccount(kEsha.name);
    QVERIFY(d.tapText("Log in with Facebook"));
    QVERIFY(d.waitUntil([] { return openAlert() != nullptr; }, 15000));
    d.advance(300);
    QCOMPARE(alertText(), QString("Varnelle / Something is wrong. Please enter your correct username and password."));
    QCOMPARE(backend.requests.size(), 1);
    const QJsonObject sent = QJsonDocument::fromJson(backend.requests.first().body).object();
    QCOMPARE(sent.value("authData").toObject().value("facebook").toObject().value("id").toString(), kEsha.id);
    QCOMPARE(backend.requests.first().method, QByteArray("POST"));
    QVERIFY(backend.requests.first().target.endsWith("/users"));
    QVERIFY(answerAlert(d, 1));
    QCOMPARE(d.currentScene(), QString("Registration"));
    QVERIFY(app().parse->isGuestUser());
  }
};

QTEST_MAIN(SocialLoginTest)
#include "test_socialLogin.moc"
