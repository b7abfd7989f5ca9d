// The session store (the box "parse") and the user helpers of the backend client.
#include <QtTest>

#include <QJsonDocument>

#include "app.h"
#include "platform/composer.h"
#include "support/driver.h"
#include "support/standIn.h"
#include "utilities/skylet.h"
#include "utilities/updateData.h"

using namespace testsupport;
using varnelle::app;

namespace {
// The store is looked up through app() at each call and no reference is kept, so the same helper
// serves before and after a restart. The app has to be started first, since the pointer is
// dereferenced unchecked.
varnelle::Skylet& parse() { return *app().parse; }

// Reads the file on disk and not the store's memory, so a comparison with it proves that a change
// was written. A missing or unparsable file gives an empty object too, which is why freshInstall
// checks separately that the file exists.
QJsonObject readBox(const AppDriver& d) {
  QFile f(d.documents() + "/parse.json");
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(f.readAll()).object();
}

const QJsonObject kImage{
    {"__type", "Object"}, {"userType", "Parse"}, {"name", "abc_userPicture.png"}, {"url", "http://x/abc"}};

// The login uses other key names than the box: userObjId is stored as userId, email as userEmail
// and userImage as image. saveAndForgetALogin checks this renaming.
QJsonObject fullLogin() {
  return {{"sessionToken", "r:token1"},
          {"userObjId", "User0001"},
          {"username", "ali"},
          {"name", "Ali Khan"},
          {"email", "ali@example.com"},
          {"userImage", kImage},
          {"userPhotoTag", 1},
          {"userSettings", QJsonObject{{"notifications", false}}},
          // carried by the sign-in roads, never stored
          {"installationId", "inst9"},
          {"deviceToken", "dev9"}};
}
}  // namespace

class SessionTest : public QObject {
  Q_OBJECT

 private slots:
  void freshInstall() {
    AppDriver d;
    d.start();
    QVERIFY(QFile::exists(d.documents() + "/parse.json"));
    QVERIFY(readBox(d).isEmpty());  // created empty, no defaults
    // The box was just shown to be empty, so "Guest" and "None" come from the getters and are not
    // stored values.
    QCOMPARE(parse().getName(), QString("Guest"));
    QCOMPARE(parse().getUsername(), QString("Guest"));
    QCOMPARE(parse().getUserSettings(), QJsonObject());
    QCOMPARE(parse().getUserCountry(), QString("None"));
    QVERIFY(parse().getUserId().isEmpty());
    QVERIFY(parse().getUserEmail().isEmpty());
    QVERIFY(parse().getUserImage().isEmpty());
    // An absent tag must differ from a stored 0, hence the optional: valuesSurviveARestart expects
    // 0 to come back as 0.
    QVERIFY(!parse().getUserPhotoTag().has_value());
    QVERIFY(parse().isGuestUser());
  }

  void signedInNeedsTokenAndUserId_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("neither") << ""
                             << "" << false;
    QTest::newRow("token only") << "r:t"
                                << "" << false;
    QTest::newRow("user id only") << ""
                                  << "U1" << false;
    QTest::newRow("both") << "r:t"
                          << "U1" << true;
  }
  // Token and user id are set separately, so a half-filled login can be tried: "r:t" without an id
  // still counts as a guest. The two queries must give opposite answers in each row.
  void signedInNeedsTokenAndUserId() {
    QFETCH(QString, token);
    QFETCH(QString, userId);
    QFETCH(bool, signedIn);
    AppDriver d;
    d.start();
    parse().setSessionToken(token);
    parse().setUserId(userId);
    QCOMPARE(parse().isUserLogin(), signedIn);
    QCOMPARE(parse().isGuestUser(), !signedIn);
  }

  void saveAndForgetALogin() {
    AppDriver d;
    d.start();
    // The login saved next carries an installation id of its own, "inst9". The box must still hold
    // "inst1" afterwards, because the id belongs to the installation and not to the user.
    parse().setInstallationId("inst1");
    parse().saveUserCredentials(fullLogin());
    const QJsonObject box = readBox(d);
    // The whole object is compared, so one key too many, such as deviceToken, fails the test just
    // as a missing one does.
    QCOMPARE(box, (QJsonObject{{"installationId", "inst1"},
                               {"sessionToken", "r:token1"},
                               {"userId", "User0001"},
                               {"username", "ali"},
                               {"name", "Ali Khan"},
                               {"userEmail", "ali@example.com"},
                               {"image", kImage},
                               {"userPhotoTag", 1},
                               {"userSettings", QJsonObject{{"notifications", false}}}}));
    QVERIFY(parse().isUserLogin());
    QCOMPARE(parse().getSessionToken(), QString("r:token1"));
    QCOMPARE(parse().getUserImage(), kImage);
    QCOMPARE(parse().getUserPhotoTag(), std::optional<int>(1));
    QCOMPARE(parse().getUserPointer(),
             (QJsonObject{{"__type", "Pointer"}, {"objectId", "User0001"}, {"className", "_User"}}));
    // The pointer is held in a field as well as built by the getter, and saving a login has to
    // bring the field up to date.
    QCOMPARE(parse().userPointer, parse().getUserPointer());

    // A later login without a picture clears the one stored before.
    QJsonObject second = fullLogin();
    // With userImage and email gone from the second login, a save that merely overwrote the keys
    // it was given would leave the first user's picture and address in the box.
    second.remove("userImage");
    second.remove("email");
    parse().saveUserCredentials(second);
    QVERIFY(!readBox(d).contains("image"));
    QVERIFY(!readBox(d).contains("userEmail"));
    QVERIFY(parse().getUserImage().isEmpty());

    parse().deleteUserCredentials();
    // Forgetting a login takes out the user's keys and leaves the installation id, the one value
    // that outlives a sign-out.
    QCOMPARE(readBox(d), (QJsonObject{{"installationId", "inst1"}}));
    QVERIFY(parse().isGuestUser());
    QVERIFY(parse().getSessionToken().isEmpty());
    QCOMPARE(parse().getName(), QString("Guest"));
    QCOMPARE(parse().getInstallationId(), QString("inst1"));
  }

  void valuesSurviveARestart() {
    AppDriver d;
    d.start();
    parse().saveUserCredentials(fullLogin());
    // These setters run after the login was saved, so the restart must bring back the later
    // values: "Renamed" instead of "Ali Khan", and tag 0 instead of 1.
    parse().setInstallationId("inst2");
    parse().setName("Renamed");
    parse().setUserPhotoTag(0);
    d.restart();
    QVERIFY(parse().isUserLogin());
    QCOMPARE(parse().getSessionToken(), QString("r:token1"));
    QCOMPARE(parse().getUserId(), QString("User0001"));
    QCOMPARE(parse().getUsername(), QString("ali"));
    QCOMPARE(parse().getName(), QString("Renamed"));
    QCOMPARE(parse().getUserEmail(), QString("ali@example.com"));
    QCOMPARE(parse().getUserImage(), kImage);
    QCOMPARE(parse().getUserPhotoTag(), std::optional<int>(0));
    QCOMPARE(parse().getUserSettings(), (QJsonObject{{"notifications", false}}));
    QCOMPARE(parse().getInstallationId(), QString("inst2"));
  }

  // A box cut short by a power loss is set aside, whole, before the start writes the box
  // again: the login and the user's choices can still be found.
  void boxCutShortIsSetAsideAtStart_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("session") << "parse";
    QTest::newRow("settings") << "data";
  }
  void boxCutShortIsSetAsideAtStart() {
    QFETCH(QString, box);
    AppDriver d;
    d.start();
    parse().saveUserCredentials(fullLogin());
    // A first start gives practiceUrdu the value 1. Storing 0 here makes it possible to tell a
    // kept choice from a default at the end.
    app().updateData->setValue("practiceUrdu", 0);
    // The app is stopped before its file is cut, so that the running store cannot write over the
    // damage and the next start meets it.
    d.stop();
    const QString path = d.documents() + "/" + box + ".json";
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The bytes are kept to be compared with the file set aside, which must hold the damaged text
    // unchanged, not a repaired form of it.
    const QByteArray cut = f.readAll().left(40);
    f.close();
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(cut);
    f.close();
    d.start();
    QVERIFY(d.logged(box + ".json.bad"));
    QFile aside(path + ".bad");
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), cut);
    // The box itself starts again, as on a first start.
    QVERIFY(QJsonDocument::fromJson([&] {
              QFile again(path);
              again.open(QIODevice::ReadOnly);
              return again.readAll();
            }())
                .isObject());
    // The boxes are separate files, and damage to one must not touch the other. With "parse" cut
    // the login is gone and practiceUrdu stays 0; with "data" cut the login stays and practiceUrdu
    // is back at 1.
    QCOMPARE(parse().isUserLogin(), box != "parse");
    QCOMPARE(d.setting("practiceUrdu"), QJsonValue(box == "data" ? 1 : 0));
  }

  // A null string and an empty optional mean removal. The last comparison is with an empty object,
  // so a key left behind with an empty or null value would fail.
  void clearingAValueRemovesItsKey() {
    AppDriver d;
    d.start();
    parse().setUserEmail("a@b.c");
    parse().setUserPhotoTag(1);
    QVERIFY(readBox(d).contains("userEmail") && readBox(d).contains("userPhotoTag"));
    parse().setUserEmail(QString());
    parse().setUserPhotoTag(std::nullopt);
    QCOMPARE(readBox(d), QJsonObject());
  }

  void guestCheck() {
    AppDriver d;
    d.start();
    standIn({"Registration"});
    d.advance(100);
    const QString before = d.currentScene();

    parse().saveUserCredentials(fullLogin());
    QVERIFY(!parse().isGuestUserAlert());
    d.advance(400);
    QCOMPARE(d.currentScene(), before);

    parse().deleteUserCredentials();
    QVERIFY(parse().isGuestUserAlert());
    d.advance(400);
    QCOMPARE(d.currentScene(), QString("Registration"));
  }
};

QTEST_MAIN(SessionTest)
#include "test_session.moc"
