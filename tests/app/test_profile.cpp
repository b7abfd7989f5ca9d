// The profile screen and the sign-out: the figures from the user record and the ranking
// row, the screen against the development backend in every dial state, its failures, and
// the sign-out from the profile and from the home screen.
#include <QtTest>

#include <QJsonArray>

#include "app.h"
#include "app/study_fixtures.h"
#include "platform/composer.h"
#include "screens/MainMenu.h"
#include "screens/Profile.h"
#include "support/backendUsers.h"
#include "support/driver.h"
#include "support/http.h"
#include "support/localServer.h"
#include "support/standIn.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/NotificationsController.h"
#include "utilities/utils.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::Profile;

namespace {

// SignupStand fills this with the parameters the edit button hands over. init() empties it before
// each test and each data row, so a "from" left by an earlier row cannot make a later one pass.
QVariantMap g_signupParams;
// Takes the place of the "Signup" scene in editButton(), where what matters is how the scene is
// opened and not what it draws.
struct SignupStand : StandIn {
  void create(const SceneEvent& e) override { g_signupParams = e.params; }
};

// Gives null when there is no such scene or it has another type, so callers check the pointer
// before they use it.
Profile* profileScreen() { return qobject_cast<Profile*>(composer::getScene("Profile")); }

// The order of the checks matters: the text object is tested for null before its text is read. A
// playing overlay with another text counts as false, which lets tests tell "Loading profile" from
// "Signing out".
bool busyWith(const QString& text) {
  return app().activityIndicator->isPlaying() && app().activityIndicator->text() &&
         app().activityIndicator->text()->text() == text;
}

// Brings the app to a settled home screen, the starting point of the screen tests here. It returns
// void because QVERIFY leaves a function with a plain return.
void startHome(AppDriver& d, const Persona& p = {}) {
  d.start(p);
  QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 20000));
  d.advance(300);
}

// Opens the screen and waits until its loading is over, well or badly. The stopped overlay is the
// signal for both, so the offline and odd-reply tests can use this too. The login and the endpoint
// must be in place before the call, since the screen starts loading as it opens.
void openProfile(AppDriver& d) {
  composer::gotoScene("Profile");
  // The screen is built at once; its reply can come in the first frame.
  QVERIFY(busyWith("Loading profile"));
  QVERIFY(d.waitUntil([&] { return !app().activityIndicator->isPlaying(); }, 15000));
  d.advance(300);
}

void shoot(AppDriver& d, const QString& name) { QVERIFY(d.screenshot(AppDriver::shotPath(name))); }

// Builds the reply bodies that strangeReplies() has its local server send.
QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

}  // namespace

// figures() checks the arithmetic alone, without an app. The other tests each start an app of
// their own through AppDriver and point it at the development backend, at a local server with
// scripted replies, or at a closed port for the offline case.
class ProfileTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { loadConfig(); }
  void init() { g_signupParams.clear(); }

  // --- The figures ---------------------------------------------------------------------

  void figures_data() {
    // Both inputs are plain JSON values, not objects, so that rows can also pass null or text
    // where a record belongs.
    QTest::addColumn<QJsonValue>("gameStatus");
    QTest::addColumn<QJsonValue>("rank");
    QTest::addColumn<QList<double>>("expected");  // total, average, win %, loss %, draw %
    // The counts come as JSON values in the order wins, draws, losses, so a row can pass a
    // fraction, a text or null for any of them. The expected list has another order: win, loss,
    // draw.
    auto status = [](QJsonValue w, QJsonValue d, QJsonValue l) {
      return QJsonValue(QJsonObject{{"wins", w}, {"draws", d}, {"losses", l}});
    };
    const QJsonValue rank412 = QJsonObject{{"Vocabulary", 412}};
    // Four games in all: 412 / 4 = 103 on average, 3 / 4 = 75% won and 1 / 4 = 25% drawn.
    QTest::newRow("3 won, 1 drawn, 412") << status(3, 1, 0) << rank412 << QList<double>{412, 103, 75, 0, 25};
    // With no games there is nothing to divide by: the average and the percentages are 0, while
    // the total still counts.
    QTest::newRow("no games, a total") << status(0, 0, 0) << QJsonValue(QJsonObject{{"Vocabulary", 50}})
                                       << QList<double>{50, 0, 0, 0, 0};
    QTest::newRow("no ranking row") << status(2, 0, 2) << QJsonValue() << QList<double>{0, 0, 50, 50, 0};
    QTest::newRow("a row without Vocabulary")
        << status(1, 0, 0) << QJsonValue(QJsonObject{{"objectId", "r1"}}) << QList<double>{0, 0, 100, 0, 0};
    // The ranking row holds 412, yet the total is 0: without a gameStatus record the ranking is
    // ignored.
    QTest::newRow("no gameStatus at all") << QJsonValue() << rank412 << QList<double>{0, 0, 0, 0, 0};
    QTest::newRow("gameStatus not a record") << QJsonValue("3-1-0") << rank412 << QList<double>{0, 0, 0, 0, 0};
    // Wins alone make one game, so the average is 412 / 1.
    QTest::newRow("missing counts are 0")
        << QJsonValue(QJsonObject{{"wins", 1}}) << rank412 << QList<double>{412, 412, 100, 0, 0};
    // The -5 wins drop out before the games are added up. That leaves 1 + 1 = 2 games, an average
    // of 412 / 2 = 206 and 50% each for losses and draws.
    QTest::newRow("negative counts are 0") << status(-5, 1, 1) << rank412 << QList<double>{412, 206, 0, 50, 50};
    // A text "3" is not converted and true does not count as 1. No games remain, so the average is
    // 0, but the total of 412 stands.
    QTest::newRow("counts that are not numbers")
        << status("3", true, QJsonValue()) << rank412 << QList<double>{412, 0, 0, 0, 0};
    // 1.5 wins count as 0 and are not cut to 1. With 1 there would be two games and an average of
    // 206; the expected 412 and 100% lost come from the single loss.
    QTest::newRow("counts that are not whole") << status(1.5, 0, 1) << rank412 << QList<double>{412, 412, 0, 100, 0};
    // Of 8 games, 1 / 8 = 12.5% becomes 13 and 7 / 8 = 87.5% becomes 88, so the percentages may
    // add up to 101. The average, 81 / 8 = 10.125, becomes 10.
    QTest::newRow("halves round up") << status(1, 0, 7) << QJsonValue(QJsonObject{{"Vocabulary", 81}})
                                     << QList<double>{81, 10, 13, 88, 0};
    // Each share is rounded by itself: three times 33 makes 99, and nothing is added to reach 100.
    // The average is 10 / 3, given as 3.
    QTest::newRow("thirds need not add up")
        << status(1, 1, 1) << QJsonValue(QJsonObject{{"Vocabulary", 10}}) << QList<double>{10, 3, 33, 33, 33};
    // A total below zero is taken as 0, and the average follows it.
    QTest::newRow("a negative total") << status(1, 0, 0) << QJsonValue(QJsonObject{{"Vocabulary", -40}})
                                      << QList<double>{0, 0, 100, 0, 0};
    QTest::newRow("a total that is text")
        << status(1, 0, 0) << QJsonValue(QJsonObject{{"Vocabulary", "412"}}) << QList<double>{0, 0, 100, 0, 0};
  }
  void figures() {
    QFETCH(QJsonValue, gameStatus);
    QFETCH(QJsonValue, rank);
    QFETCH(QList<double>, expected);
    const Profile::Figures f = Profile::figures(gameStatus, rank);
    // The percentages are cast so that one list of doubles can hold every figure. The parentheses
    // around the braced list keep its commas from being read as separate macro arguments.
    QCOMPARE((QList<double>{f.totalScore, f.averageScore, double(f.winPercent), double(f.lossPercent),
                            double(f.drawPercent)}),
             expected);
  }

  // --- The screen against the backend --------------------------------------------------

  void profileOnTheBackend_data() {
    QTest::addColumn<QJsonObject>("gameStatus");  // empty: none written
    QTest::addColumn<int>("rank");                // -1: no ranking row
    QTest::addColumn<QStringList>("shown");       // total, average, the three percentages
    QTest::newRow("won, drawn") << QJsonObject{{"wins", 3}, {"draws", 1}, {"losses", 0}} << 412
                                << QStringList{"412", "103", "75%", "0%", "25%"};
    QTest::newRow("no games yet") << QJsonObject{{"wins", 0}, {"draws", 0}, {"losses", 0}} << 50
                                  << QStringList{"50", "0", "0%", "0%", "0%"};
    QTest::newRow("no ranking row") << QJsonObject{{"wins", 1}, {"draws", 0}, {"losses", 3}} << -1
                                    << QStringList{"0", "0", "25%", "75%", "0%"};
    // From 1000 on, these figures are shortened by cutting and not by rounding: 12345 gives
    // "12.3k", and the average of 12345 / 2 = 6172.5 gives "6.1k", where rounding would give 6.2k.
    QTest::newRow("a long total") << QJsonObject{{"wins", 1}, {"draws", 1}, {"losses", 0}} << 12345
                                  << QStringList{"12.3k", "6.1k", "50%", "0%", "50%"};
    // The average is 7 / 2 = 3.5 and shows as "3": unlike the percentages, it does not round a
    // half up.
    QTest::newRow("all lost") << QJsonObject{{"wins", 0}, {"draws", 0}, {"losses", 2}} << 7
                              << QStringList{"7", "3", "0%", "100%", "0%"};
    // Without gameStatus the ranking row is not read: its total does not show.
    QTest::newRow("no gameStatus") << QJsonObject() << 999 << QStringList{"0", "0", "0%", "0%", "0%"};
  }
  // The records are written with master rights before the screen opens, because the screen asks
  // for them on opening. The login is stored last before that, so the requests carry the new
  // user's session.
  void profileOnTheBackend() {
    QFETCH(QJsonObject, gameStatus);
    QFETCH(int, rank);
    QFETCH(QStringList, shown);
    AppDriver d;
    startHome(d);
    const BackendUser u = signUpUser(d, "Profile Tester");
    QVERIFY(!u.token.isEmpty());
    if (!gameStatus.isEmpty()) asMaster(d, "PUT", "users/" + u.id, {{"gameStatus", gameStatus}});
    // The ranking row belongs to the user through a pointer. The -1 of "no ranking row" leaves the
    // class without a row for this user.
    if (rank >= 0) asMaster(d, "POST", "classes/UserRank", {{"user", u.pointer()}, {"Vocabulary", rank}});
    storeLogin(u);
    openProfile(d);
    Profile* p = profileScreen();
    QVERIFY(p && p->stats);
    QVERIFY(d.findText("Profile Tester"));
    QCOMPARE(p->totalText->text(), shown[0]);
    QCOMPARE(p->averageText->text(), shown[1]);
    // This finds the percentages as text anywhere on the screen. Since "0%" can stand on several
    // dials at once, the checks after it ask each dial for its own value.
    for (const QString& percent : shown.mid(2)) QVERIFY2(d.findText(percent), qPrintable(percent));
    QCOMPARE(QString::number(p->winDial->percent()) + "%", shown[2]);
    QCOMPARE(QString::number(p->lossDial->percent()) + "%", shown[3]);
    QCOMPARE(QString::number(p->drawDial->percent()) + "%", shown[4]);
    QVERIFY(p->logoutButton && p->logoutButton->isVisible());
    QVERIFY(p->editButton->isVisible());
    shoot(d, "profile-" + QString(QTest::currentDataTag()).replace(' ', '-'));
  }

  void everySize_data() {
    QTest::addColumn<QString>("screen");
    for (const char* size : {"720x1280", "480x800", "iPad"}) QTest::newRow(size) << QString(size);
  }
  void everySize() {
    QFETCH(QString, screen);
    AppDriver d;
    const Persona p = studyfixtures::personaOf(screen);
    startHome(d, p);
    const BackendUser u = signUpUser(d, "Every Size");
    // Ten games, so that all three dials show a share above zero: 50%, 30% and 20%.
    asMaster(d, "PUT", "users/" + u.id, {{"gameStatus", QJsonObject{{"wins", 5}, {"draws", 2}, {"losses", 3}}}});
    asMaster(d, "POST", "classes/UserRank", {{"user", u.pointer()}, {"Vocabulary", 1234}});
    storeLogin(u);
    openProfile(d);
    Profile* prof = profileScreen();
    QVERIFY(prof && prof->stats);
    // The block stands between the scores and "Logout".
    QVERIFY(prof->averageText->contentBounds().bottom() < prof->winDial->contentBounds().top() - 20);
    // y grows downwards, so a smaller value is higher up: the dials must end above the top of
    // "Logout", and the button must end within the height of the screen.
    QVERIFY(prof->winDial->contentBounds().bottom() < prof->logoutButton->contentBounds().top());
    QVERIFY(prof->logoutButton->contentBounds().bottom() <= app().H);
    shoot(d, "profile-" + screen);
  }

  // --- Failures ------------------------------------------------------------------------

  void offline() {
    AppDriver d;
    startHome(d);
    storeLogin({"u1", "r:token", "Offline Tester", "offline"});
    // Changed only once the home screen is up, so the start itself runs against the usual endpoint
    // and just the profile's requests fail.
    app().parse->setEndpoint(QStringLiteral("http://127.0.0.1:%1/parse/").arg(LocalServer::closedPort()));
    openProfile(d);
    Profile* p = profileScreen();
    QVERIFY(p);
    // The dials and the button exist only after a load that worked. After a failure both pointers
    // stay null, and the message takes their place.
    QVERIFY(!p->stats && !p->logoutButton);
    QVERIFY(!d.findText("Logout"));
    QCOMPARE(p->infoText->alpha(), 1.0);
    QVERIFY(d.findText(Profile::unableToLoad));
    // On the screen, 50 units below its middle.
    const QRectF shown = p->infoText->messageText()->contentBounds();
    // app().w and app().h are the middle of the screen here, whereas app().H is its full height.
    QCOMPARE(shown.center(), QPointF(app().w, app().h + 50));
    QVERIFY(!openAlert());
    shoot(d, "profile-offline");
  }

  // A backend that answers what this one never would: the user record and the ranking reply.
  void strangeReplies_data() {
    QTest::addColumn<QByteArray>("me");
    QTest::addColumn<QByteArray>("ranking");  // empty: no ranking request may come
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("no gameStatus") << json({{"objectId", "u1"}}) << QByteArray() << QStringList{"0", "0", "0%"};
    QTest::newRow("gameStatus null") << json({{"objectId", "u1"}, {"gameStatus", QJsonValue()}}) << QByteArray()
                                     << QStringList{"0", "0", "0%"};
    // Only the 4 losses count, so the average is 80 / 4 = 20 and nothing is won.
    QTest::newRow("negative and text counts")
        << json({{"gameStatus", QJsonObject{{"wins", -3}, {"draws", "2"}, {"losses", 4}}}})
        << json({{"results", QJsonArray{QJsonObject{{"Vocabulary", 80}}}}}) << QStringList{"80", "20", "0%"};
    QTest::newRow("a row without Vocabulary")
        << json({{"gameStatus", QJsonObject{{"wins", 2}}}})
        << json({{"results", QJsonArray{QJsonObject{{"objectId", "r"}}}}}) << QStringList{"0", "0", "100%"};
    QTest::newRow("results not a list") << json({{"gameStatus", QJsonObject{{"wins", 2}}}})
                                        << json({{"results", "none"}}) << QStringList{"0", "0", "100%"};
  }
  void strangeReplies() {
    QFETCH(QByteArray, me);
    QFETCH(QByteArray, ranking);
    QFETCH(QStringList, shown);
    AppDriver d;
    startHome(d);
    // Declared before the server because the server's handler counts into it by reference and must
    // not outlive it.
    int rankingRequests = 0;
    LocalServer server([&](LocalServer::Received& r) {
      if (r.target.contains("users/me"))
        LocalServer::send(r, LocalServer::reply(200, me));
      else if (r.target.contains("classes/UserRank")) {
        ++rankingRequests;
        // An unexpected ranking request still gets a valid empty list. The screen can then finish
        // loading, and the count below reports the request instead of a timeout.
        LocalServer::send(r, LocalServer::reply(200, ranking.isEmpty() ? QByteArray("{\"results\":[]}") : ranking));
      } else
        LocalServer::send(r, LocalServer::reply(404, "{}"));
    });
    storeLogin({"u1", "r:token", "Odd Replies", "odd"});
    app().parse->setEndpoint(server.url());
    openProfile(d);
    Profile* p = profileScreen();
    QVERIFY(p && p->stats);
    // The ranking is asked for exactly once, and not at all when the user record has no usable
    // gameStatus.
    QCOMPARE(rankingRequests, ranking.isEmpty() ? 0 : 1);
    QCOMPARE(p->totalText->text(), shown[0]);
    QCOMPARE(p->averageText->text(), shown[1]);
    QCOMPARE(QString::number(p->winDial->percent()) + "%", shown[2]);
  }

  // The screen is left before its reply (a push opened another screen): nothing stays on.
  void leftBeforeTheReply() {
    AppDriver d;
    startHome(d);
    const BackendUser u = signUpUser(d, "Leaving Early");
    storeLogin(u);
    // Not openProfile(), which would wait for the very reply that has to come too late here.
    composer::gotoScene("Profile");
    QVERIFY(busyWith("Loading profile"));
    composer::gotoScene("MainMenu");
    // An empty queue means that the request is over. The time after it gives a late handler the
    // chance to bring the overlay or the scene back, which the checks would then see.
    QVERIFY(d.waitUntil([&] { return app().parse->requestQueue().isEmpty(); }, 15000));
    d.advance(600);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
    QVERIFY(!app().activityIndicator->isPlaying());
  }

  // A session the backend no longer knows: the user is told, and the login goes.
  void expiredSession() {
    AppDriver d;
    startHome(d);
    const BackendUser u = signUpUser(d, "Expired");
    // The account is real but the token was never issued, so the login looks complete on the
    // device and it is the backend that refuses it.
    storeLogin({u.id, "r:no-such-session", u.name, u.username});
    composer::gotoScene("Profile");
    QVERIFY(d.waitUntil([&] { return openAlert() != nullptr; }, 15000));
    d.advance(300);
    QCOMPARE(alertText(), QString("Varnelle / Your session has expired. Please sign in again."));
    QVERIFY(!app().activityIndicator->isPlaying());
    shoot(d, "profile-session-expired");
    QVERIFY(answerAlert(d, 1));
    d.advance(400);
    QCOMPARE(d.currentScene(), QString("Registration"));
    QVERIFY(app().parse->isGuestUser());
  }

  void editButton_data() {
    QTest::addColumn<int>("photoTag");  // -2: none stored
    QTest::addColumn<bool>("shown");
    QTest::newRow("uploaded picture") << 1 << true;
    QTest::newRow("no tag stored") << -2 << true;
    // Tag 0 is the one value here that hides the button; a missing tag shows it like the others.
    QTest::newRow("social-network account") << 0 << false;
    QTest::newRow("built-in avatar") << 2 << true;
  }
  void editButton() {
    QFETCH(int, photoTag);
    QFETCH(bool, shown);
    AppDriver d;
    startHome(d);
    standIn<SignupStand>({"Signup"});
    QJsonObject login{{"sessionToken", "r:token"}, {"userObjId", "u1"}, {"username", "e"}, {"name", "Editor"}};
    // For -2 the key is left out, so the login truly has no tag and does not hold the marker
    // itself.
    if (photoTag != -2) login.insert("userPhotoTag", photoTag);
    app().parse->saveUserCredentials(login);
    // With the port closed the profile cannot load, which shows that the edit button depends on
    // the stored login and not on the reply.
    app().parse->setEndpoint(QStringLiteral("http://127.0.0.1:%1/parse/").arg(LocalServer::closedPort()));
    openProfile(d);
    Profile* p = profileScreen();
    QVERIFY(p && p->editButton);
    QCOMPARE(p->editButton->isVisible(), shown);
    if (!shown) return;
    d.tap(p->editButton);
    d.advance(400);
    QCOMPARE(d.currentScene(), QString("Signup"));
    QCOMPARE(g_signupParams.value("from").toString(), QString("Profile"));
  }

  // --- Sign-out --------------------------------------------------------------------------

  void logoutFromProfile() {
    AppDriver d;
    startHome(d);
    // A real account is needed, since the last check asks the backend about this session.
    const BackendUser u = signUpUser(d, "Leaving");
    storeLogin(u);
    openProfile(d);
    // Pressed and released by hand: the overlay starts inside the release, before any reply.
    const QPointF at = AppDriver::centreOf(d.findText("Logout"));
    d.touchAt(TouchPhase::Began, at.x(), at.y());
    d.advance(50);
    d.touchAt(TouchPhase::Ended, at.x(), at.y());
    QVERIFY(busyWith("Signing out"));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "Registration"; }, 15000));
    QVERIFY(app().parse->isGuestUser());
    // A device without an installation signs out with "" and stores none.
    QVERIFY(!d.setting("installationId").isString());
    QFile box(d.documents() + "/parse.json");
    // Read from the disk, so the test sees that the sign-out was saved and did not just change the
    // state in memory.
    QVERIFY(box.open(QIODevice::ReadOnly));
    const QJsonObject session = QJsonDocument::fromJson(box.readAll()).object();
    QVERIFY(!session.contains("installationId") || session.value("installationId").isNull());
    QVERIFY(!session.value("sessionToken").isString());
    // The backend has let the session go.
    HttpReply me = httpRequest("GET", varnelle::config::backendURL() + "users/me",
                               {{"X-Parse-Application-Id", varnelle::config::applicationId().toUtf8()},
                                {"X-Parse-REST-API-Key", varnelle::config::restApiKey().toUtf8()},
                                {"X-Parse-Session-Token", u.token.toUtf8()}});
    // The token kept from the sign-up is used, as the app has dropped its own copy. Code 209 is
    // the backend's answer to an invalid session.
    QCOMPARE(me.json().value("code").toInt(), 209);
  }

  // The home screen's "logout", with every answer the backend can give.
  void logoutRoads_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("signedOut");
    QTest::addColumn<QString>("alert");
    QTest::newRow("signed out") << QByteArray("200") << QByteArray("{\"result\":true}") << true << QString();
    // A reply of 200 is not enough: unless the result is true, the user stays signed in, and
    // without an alert.
    QTest::newRow("not confirmed") << QByteArray("200") << QByteArray("{\"result\":false}") << false << QString();
    // The session is already gone on the backend, so the app signs out as if the call had worked.
    // Code 141 in the next row leaves the login in place.
    QTest::newRow("session unknown to the backend")
        << QByteArray("400") << QByteArray("{\"code\":209,\"error\":\"Invalid session token\"}") << true << QString();
    QTest::newRow("another failure") << QByteArray("400") << QByteArray("{\"code\":141,\"error\":\"boom\"}") << false
                                     << QString();
    // An empty status stands for "offline": the test then uses a closed port instead of the local
    // server.
    QTest::newRow("offline")
        << QByteArray() << QByteArray() << false
        << "Alert / oh, It seams that internet connection is offline, please connect inernet and try again.";
  }
  void logoutRoads() {
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, signedOut);
    QFETCH(QString, alert);
    AppDriver d;
    startHome(d);
    QByteArray sent;
    // Requests other than the sign-out get 200 and an empty object, so a row's failure concerns
    // the sign-out alone.
    LocalServer server([&](LocalServer::Received& r) {
      if (r.target.contains("functions/signOutUser")) sent = r.body;
      LocalServer::send(r, LocalServer::reply(r.target.contains("functions/signOutUser") ? status.toInt() : 200,
                                              r.target.contains("functions/signOutUser") ? body : QByteArray("{}")));
    });
    storeLogin({"u1", "r:token", "Leaving", "leaving"});
    app().parse->setEndpoint(
        status.isEmpty() ? QStringLiteral("http://127.0.0.1:%1/parse/").arg(LocalServer::closedPort()) : server.url());
    auto* home = qobject_cast<varnelle::MainMenu*>(composer::getScene("MainMenu"));
    QVERIFY(home);
    home->sideMenuAction("logout");
    // The side menu closes first; the sign-out starts in the frame its wait ends.
    d.advance(240);
    bool busy = false;
    // Small steps, because the overlay may come and go within a longer one. After the first 240,
    // six frames of 17 add at most 102.
    for (int frame = 0; frame < 6 && !busy; ++frame) {
      d.advance(17);
      busy = busyWith("Signing out");
    }
    // Offline, the refusal can come back within the frame the request left in; the alert
    // below shows that it was asked.
    QVERIFY(busy || !sent.isEmpty() || status.isEmpty());
    QVERIFY(d.waitUntil([&] { return !app().activityIndicator->isPlaying(); }, 15000));
    d.advance(400);
    // toString("none") returns "none" for a missing or non-text value, so the comparison passes
    // only if the id was really sent as an empty text. Offline nothing reaches the server, and
    // there is no body to look at.
    if (!status.isEmpty())
      QCOMPARE(QJsonDocument::fromJson(sent).object().value("installationId").toString("none"), QString(""));
    QCOMPARE(app().parse->isGuestUser(), signedOut);
    QCOMPARE(d.currentScene(), signedOut ? QString("Registration") : QString("MainMenu"));
    QCOMPARE(alertText(), alert);
    // An installation id is never made up.
    QVERIFY(app().parse->getInstallationId().isEmpty());
  }
};

QTEST_MAIN(ProfileTest)
#include "test_profile.moc"
