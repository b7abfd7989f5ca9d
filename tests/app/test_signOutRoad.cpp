// Signing out with a session the development backend has already let go: the login is
// forgotten on the device and the device's installation no longer points at the user, as
// after a sign-out the backend confirmed, so that nobody is kept signed in by a session
// that no longer exists.
#include <QtTest>

#include <QJsonArray>
#include <QUrl>

#include "app.h"
#include "platform/composer.h"
#include "screens/MainMenu.h"
#include "support/backendUsers.h"
#include "support/driver.h"
#include "support/http.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/NotificationsController.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;

namespace {

QJsonObject parseBox(const AppDriver& d) {
  QFile box(d.documents() + "/parse.json");
  return box.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(box.readAll()).object() : QJsonObject();
}

// Ends the user's session on the backend, as an expiry or a sign-out elsewhere would.
void endSession(AppDriver& d, const BackendUser& u) {
  const QByteArray where = QJsonDocument(QJsonObject{{"sessionToken", u.token}}).toJson(QJsonDocument::Compact);
  const QJsonArray found = asMaster(d, "GET", "sessions?where=" + QString::fromLatin1(QUrl::toPercentEncoding(where)))
                               .value("results")
                               .toArray();
  QCOMPARE(found.size(), 1);
  asMaster(d, "DELETE", "sessions/" + found[0].toObject().value("objectId").toString());
  HttpReply me = httpRequest("GET", varnelle::config::backendURL() + "users/me",
                             {{"X-Parse-Application-Id", varnelle::config::applicationId().toUtf8()},
                              {"X-Parse-REST-API-Key", varnelle::config::restApiKey().toUtf8()},
                              {"X-Parse-Session-Token", u.token.toUtf8()}});
  QCOMPARE(me.json().value("code").toInt(), 209);
}

}  // namespace

class SignOutRoadTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QCoreApplication::setApplicationName("varnelle-tests"); }

  // An Apple device registers an installation as it starts; an Android device has none and
  // signs out with "".
  void endedSessionSignsOut_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("installation");
    QTest::newRow("iPhone, installation bound to the user") << "iPhone" << true;
    QTest::newRow("Android, no installation") << "Android" << false;
  }
  void endedSessionSignsOut() {
    QFETCH(QString, model);
    QFETCH(bool, installation);
    AppDriver d;
    Persona p;
    p.model = model;
    d.start(p);
    d.settleRegistration();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 20000));
    d.advance(300);
    QVERIFY2(!masterKey().isEmpty(), "the development backend must be running (scripts/servers test-start)");

    const BackendUser u = signUpUser(d, "Lapsed");
    QVERIFY(!u.token.isEmpty());
    storeLogin(u);
    const QString installationId = app().parse->getInstallationId();
    QCOMPARE(!installationId.isEmpty(), installation);
    QCOMPARE(app().notification->objectId(), installationId);
    if (installation) {
      // Bound to the user, as a sign-in on this device leaves it.
      asMaster(d, "PUT", "installations/" + installationId, QJsonObject{{"pushId", u.id}});
      QCOMPARE(asMaster(d, "GET", "installations/" + installationId).value("pushId").toString(), u.id);
    }
    endSession(d, u);

    auto* home = qobject_cast<varnelle::MainMenu*>(composer::getScene("MainMenu"));
    QVERIFY(home);
    home->sideMenuAction("logout");
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "Registration"; }, 20000));
    QVERIFY(d.waitUntil([] { return app().parse->requestQueue().isEmpty(); }, 20000));
    d.advance(400);
    QVERIFY(app().parse->isGuestUser());
    QVERIFY(!app().activityIndicator->isPlaying());
    const QJsonObject box = parseBox(d);
    QVERIFY(!box.value("sessionToken").isString());
    QVERIFY(!box.value("userObjId").isString());

    if (installation) {
      // The installation stays the device's, and no longer names the user.
      QCOMPARE(app().parse->getInstallationId(), installationId);
      const QJsonObject stored = asMaster(d, "GET", "installations/" + installationId);
      QCOMPARE(stored.value("objectId").toString(), installationId);
      QVERIFY2(!stored.value("pushId").isString(), qPrintable(QJsonDocument(stored).toJson()));
    } else {
      // "" went with the request; nothing is kept of it.
      QVERIFY(app().parse->getInstallationId().isEmpty());
      QVERIFY(!box.contains("installationId") || box.value("installationId").isNull());
      QVERIFY(!d.setting("installationId").isString());
    }

    // A restart finds a guest.
    d.restart();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu" || d.currentScene() == "Registration"; }, 20000));
    QVERIFY(app().parse->isGuestUser());
  }
};

QTEST_MAIN(SignOutRoadTest)
#include "test_signOutRoad.moc"
