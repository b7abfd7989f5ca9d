// The home screen: its round buttons, the side menu and its actions with the guest
// check, the entry steps (first-launch offer, notification counts, donation check) and
// the push entry, against the development backend with real match records.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include "app.h"
#include "config.h"
#include "modules/NotificationCountAndBar.h"
#include "modules/RandomFindingAnimation.h"
#include "modules/menuPanel.h"
#include "platform/composer.h"
#include "platform/native.h"
#include "platform/network.h"
#include "platform/runtime.h"
#include "screens/AppScene.h"
#include "screens/MainMenu.h"
#include "support/desktop.h"
#include "support/driver.h"
#include "support/localServer.h"
#include "support/standIn.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CustomPopUp.h"
#include "utilities/NavBar.h"
#include "utilities/skylet.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::CustomPopUp;
using varnelle::MainMenu;
using varnelle::ResponseEvent;
namespace menuPanel = varnelle::menuPanel;

namespace {

// --- Stand-ins for the screens home opens: they record how they were opened -------------

struct Opened {
  QString name;
  QVariantMap params;
};
// Openings in the order they happened. The list is global and outlives a test, so startHome()
// empties it; a test that starts the app by itself finds what was there before.
QList<Opened> g_opened;

class Stand : public StandIn {
 public:
  void create(const SceneEvent& e) override { g_opened << Opened{sceneName, e.params}; }
};

// A screen with a top bar of its own: its back button (and so the back key) counts.
int g_ownBack = 0;
class WithBar : public varnelle::AppScene {
 public:
  void create(const SceneEvent&) override {
    varnelle::NavBar::Options o;
    o.title = "Elsewhere";
    o.button.onRelease = [](Event&) {
      ++g_ownBack;
      return true;
    };
    varnelle::NavBar::create(view, o);
  }
};

void registerStands() {
  composer::registerScene("WithBar", [] { return new WithBar; });
  standIn<Stand>({"Lessons", "CW", "CWQuiz", "Search", "Registration", "ChallengeNotifications", "ResultsNotifications",
                  "Profile", "FriendList", "History", "BookMark", "Setting", "Donate", "Match", "Ranking",
                  "Elsewhere"});
}

// --- The backend ---------------------------------------------------------------------

QString unique(const QString& prefix) { return prefix + QString::number(QRandomGenerator::global()->generate64(), 36); }

// Trimmed because a line end in the file would otherwise become part of the header value. An empty
// key is what counts() takes as the sign that the backend is not running.
QByteArray masterKey() { return testsupport::runFile(QStringLiteral("master.key")).trimmed(); }

// One REST request as the master, waited for.
QJsonObject master(AppDriver& d, const QString& method, const QString& path, const QJsonObject& body = {}) {
  network::Request r;
  r.method = method;
  r.url = varnelle::config::backendURL() + path;
  r.headers = {{"X-Parse-Application-Id", varnelle::config::applicationId().toUtf8()},
               {"X-Parse-REST-API-Key", varnelle::config::restApiKey().toUtf8()},
               {"X-Parse-Master-Key", masterKey()},
               {"Content-Type", "application/json"}};
  // A request without fields, such as a GET, goes out with no body at all.
  if (!body.isEmpty()) r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
  QJsonObject reply;
  bool done = false;
  // The callback is called for other phases too; the reply is read at "ended" and nowhere else.
  network::request(r, [&](const network::Event& e) {
    if (e.phase != "ended") return;
    reply = QJsonDocument::fromJson(e.response).object();
    done = true;
  });
  // The request is asynchronous, so the app is run until the callback has set done. When 15
  // seconds pass without that, the reply is returned empty, and callers see an empty objectId.
  d.waitUntil([&] { return done; }, 15000);
  return reply;
}

struct User {
  QString id, token, name, username;
  // The form in which Parse stores a reference to another object; the match records need it for
  // player1 and player2.
  QJsonObject pointer() const { return {{"__type", "Pointer"}, {"className", "_User"}, {"objectId", id}}; }
};

User signUp(AppDriver& d, const QString& name) {
  User u;
  u.username = unique("home");
  u.name = name;
  bool done = false;
  app().parse->createUser({{"username", u.username}, {"password", "secret1"}, {"name", name}},
                          [&](const ResponseEvent& e) {
                            if (!e.failed()) {
                              u.id = e.response.toObject().value("objectId").toString();
                              u.token = e.response.toObject().value("sessionToken").toString();
                            }
                            done = true;
                          });
  d.waitUntil([&] { return done; }, 15000);
  app().parse->dropUnsavedSessionToken();
  return u;
}

void signIn(const User& u) {
  app().parse->saveUserCredentials({{"sessionToken", u.token},
                                    {"userObjId", u.id},
                                    {"username", u.username},
                                    {"name", u.name},
                                    {"userPhotoTag", 1}});
}

QString makeMatch(AppDriver& d, QJsonObject fields) {
  fields.insert("categoryName", "vocabulary");
  fields.insert("matchChapterNo", 12);
  fields.insert("matchData", QJsonArray{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  if (!fields.contains("isRejected")) fields.insert("isRejected", false);
  return master(d, "POST", "classes/Match", fields).value("objectId").toString();
}
// A challenge from one to the other that has not been answered.
QString challenge(AppDriver& d, const User& from, const User& to) {
  return makeMatch(d, {{"player1", from.pointer()},
                       {"player2", to.pointer()},
                       {"matchType", "challenge"},
                       {"isWaiting", true},
                       {"isCurrent", "true"}});
}
// A finished match whose result the player has not seen.
QString unseenResult(AppDriver& d, const User& other, const User& player) {
  return makeMatch(d, {{"player1", other.pointer()},
                       {"player2", player.pointer()},
                       {"matchType", "random"},
                       {"isWaiting", false},
                       {"isCurrent", "false"},
                       {"player1Score", 40},
                       {"player2Score", 70},
                       {"needToViewResult", player.name}});
}
// The player has played; the opponent has not.
QString theirTurn(AppDriver& d, const User& player, const User& other) {
  return makeMatch(d, {{"player1", player.pointer()},
                       {"player2", other.pointer()},
                       {"matchType", "random"},
                       {"isWaiting", false},
                       {"isCurrent", "true"},
                       {"player1Score", 55}});
}

// --- The app -------------------------------------------------------------------------

MainMenu* home() { return qobject_cast<MainMenu*>(composer::getScene("MainMenu")); }

// Starts the app and lands on the home screen, past its first-launch offer unless the
// test wants the offer.
void startHome(AppDriver& d, bool offer = false, Persona p = {}) {
  // The argument overrides the persona's own setting, so a caller that passes a persona still
  // chooses the offer through the second parameter.
  p.firstLaunchOffer = offer;
  d.start(p);
  registerStands();
  g_opened.clear();
  // With the offer wanted, reaching the scene is not enough, since the pop-up comes after it; the
  // wait then goes on until one is open.
  QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu" && home() && (!offer || CustomPopUp::isOpen()); }));
  d.advance(300);
}

// Leaves the home screen and comes back to it, so that its entry steps run again.
void reenter(AppDriver& d) {
  composer::gotoScene("Elsewhere", {});
  d.advance(50);
  varnelle::utils::gotoMenu({Effect::Fade, 0.0});
  d.advance(50);
}

// Opens the side menu and chooses an entry: the rows the menu shows are touched; the
// others come as the menu would send them.
bool chooseInSideMenu(AppDriver& d, MainMenu* m, const QString& id) {
  m->openSideMenu();
  d.advance(300);
  // A null row means that the menu does not show this entry. The action is then called directly,
  // and the true returned says no more than that it was sent.
  if (menuPanel::Row* row = m->sideMenu->row(id)) return d.tap(row->area);
  m->sideMenuAction(id);
  return true;
}

// Both places have to be looked at: a Parse call may still stand in the app's own queue while
// nothing is pending on the network.
bool requestsDone() { return network::pendingCount() == 0 && app().parse->requestQueue().isEmpty(); }

DisplayObject* badge(AppDriver& d) { return d.findNamed("notificationBadge"); }

// Gives an empty string when no alert is open, so comparing with QString() is how the tests say
// that none has come up.
QString alertTitle() {
  const varnelle::CustomPopUp* p = openAlert();
  return p ? p->titleText->text() : QString();
}

// A search overlay as the multiplayer module would give it.
class FakeSearch : public varnelle::RandomFindingAnimation {
 public:
  using RandomFindingAnimation::RandomFindingAnimation;
  // The home screen asks this to decide what a push does, so setting the flag by hand is enough to
  // play a running search.
  bool isFindingAnimPlaying() const override { return playing; }
  void createRandomMatch() override { playing = true; }
  // Notes the id instead of loading the match, which lets pushEntryDuringTheSearch() see what was
  // passed on.
  void loadMatchAndGoNext(const QString& id) override { handed << id; }
  bool playing = false;
  QStringList handed;
};

}  // namespace

class HomeTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this after every test and every data row. The builders capture local variables
  // of a test by reference, so one left in place would write to a dead variable when the next home
  // screen is made.
  void cleanup() { varnelle::RandomFindingAnimation::setBuilder({}); }

  // --- Creation and the round buttons ----------------------------------------------

  void guestHome() {
    AppDriver d;
    startHome(d);
    MainMenu* m = home();
    QVERIFY(m);
    QCOMPARE(m->navBar->title->text(), QString("Home"));
    QCOMPARE(d.setting("Attempts"), QJsonValue(1));
    for (const QString& label : {"Vocabulary", "Common\nWords", "Results"})
      QVERIFY2(d.findText(label), qPrintable(label));
    for (const QString& label : {"Challenge Friends", "Random Player", "Ranking"}) {
      QVERIFY(!d.findText(label));
      QVERIFY(d.findText(label, false));
    }
    QVERIFY(!m->sideMenu->isVisible());
    QVERIFY(m->backgroundCopy->isVisible());
    // No count request for a guest, no badge.
    QVERIFY(requestsDone());
    QVERIFY(!badge(d));
    QVERIFY(!m->notificationCountAndBar);
    QVERIFY(d.screenshot(AppDriver::shotPath("home-guest")));
  }

  // Once the home screen stands, the fonts of the word cards and the quiz load in idle
  // frames, one step a frame; coming home again asks for nothing more in the same run.
  void studyFontsLoadInIdleFramesOnceARun() {
    // Does not use startHome(), because its 300 ms at the end would run many of the idle frames
    // that are counted here.
    AppDriver d;
    d.start();
    registerStands();
    Runtime& rt = Runtime::instance();
    QVERIFY(d.waitUntil([&] { return rt.idleCallsWaiting() > 0; }));
    QCOMPARE(d.currentScene(), QString("MainMenu"));
    const int steps = rt.idleCallsWaiting();
    QVERIFY(steps > 1);
    d.advance(16);
    QCOMPARE(rt.idleCallsWaiting(), steps - 1);
    // One step is done, so steps - 1 remain and this leaves one frame to spare. With 5 steps, 4
    // are left and 5 frames of 16 ms run.
    d.advance(16.0 * steps);
    QCOMPARE(rt.idleCallsWaiting(), 0);
    reenter(d);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
    QCOMPARE(rt.idleCallsWaiting(), 0);
  }

  void roundButtons_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QJsonValue>("fromMenu");
    QTest::newRow("Vocabulary") << "Vocabulary"
                                << "Lessons" << QJsonValue("Practice");
    QTest::newRow("Common Words") << "Common\nWords"
                                  << "CW" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("Results") << "Results"
                             << "Lessons" << QJsonValue("Results");
  }
  void roundButtons() {
    QFETCH(QString, label);
    QFETCH(QString, screen);
    QFETCH(QJsonValue, fromMenu);
    AppDriver d;
    startHome(d);
    app().updateData->setValue("FromMenu", QJsonValue());
    MainMenu* m = home();
    DisplayObject* text = d.findText(label);
    varnelle::RoundButton* button = nullptr;
    for (auto* b : m->roundButtons)
      if (b->label == text) button = b;
    QVERIFY(button);
    const QPointF c = AppDriver::centreOf(button->circle);
    d.touchAt(TouchPhase::Began, c.x(), c.y());
    QVERIFY(button->pressedLabel->isVisible() && !button->label->isVisible());
    d.touchAt(TouchPhase::Ended, c.x(), c.y());
    d.advance(250);
    QVERIFY(button->ring->rotation() > 45 && button->ring->rotation() < 135);
    // The cover takes every touch while the ring turns: another button does nothing.
    QVERIFY(d.tap(m->roundButtons.value(button->id == "CWPractice" ? "results" : "CWPractice")->circle));
    QCOMPARE(d.currentScene(), QString("MainMenu"));
    d.advance(300);
    QCOMPARE(d.currentScene(), screen);
    QCOMPARE(g_opened.size(), 1);
    QCOMPARE(d.setting("FromMenu"), fromMenu);
  }

  // The actions that no visible button carries.
  void hiddenActions_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("screen");  // empty: stays
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");  // the FromMenu value or the screen's parameter
    QTest::newRow("ranking") << "ranking"
                             << "Ranking"
                             << "" << QVariant();
    QTest::newRow("challenge") << "challenge"
                               << "FriendList"
                               << "" << QVariant();
    QTest::newRow("bookMark") << "bookMark"
                              << "BookMark"
                              << "" << QVariant();
    QTest::newRow("vocabularyTest") << "vocabularyTest"
                                    << "Lessons"
                                    << "FromMenu" << QVariant("Quiz");
    QTest::newRow("CWTest") << "CWTest"
                            << "CWQuiz"
                            << "isFromMenu" << QVariant(true);
    QTest::newRow("random without all lessons") << "random"
                                                << ""
                                                << "" << QVariant();
  }
  void hiddenActions() {
    QFETCH(QString, id);
    QFETCH(QString, screen);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    AppDriver d;
    startHome(d);
    home()->roundButtonAction(id);
    d.advance(400);
    if (screen.isEmpty()) {
      QCOMPARE(d.currentScene(), QString("MainMenu"));
      QCOMPARE(alertTitle(), QString("Varnelle"));
      QVERIFY(d.findText("Download all lessons first before playing with random users."));
      return;
    }
    QCOMPARE(d.currentScene(), screen);
    if (key == "FromMenu") QCOMPARE(d.setting("FromMenu").toString(), expected.toString());
    if (key == "isFromMenu") QCOMPARE(g_opened.last().params.value("isFromMenu"), expected);
  }

  void randomStartsTheSearch() {
    FakeSearch* made = nullptr;
    // Must be set before startHome(), because the home screen calls the builder while it is being
    // made.
    varnelle::RandomFindingAnimation::setBuilder([&](Group* parent) { return made = new FakeSearch(parent); });
    AppDriver d;
    startHome(d);
    QVERIFY(made);
    QCOMPARE(home()->animator, made);
    // The overlay has to be the last child, since later children are drawn over earlier ones and
    // the search must cover the whole screen.
    QCOMPARE(home()->view->children().back(), static_cast<DisplayObject*>(made));
    // With this setting the same action that gives the alert in hiddenActions() starts the search.
    app().updateData->setValue("allLessonsDownloaded", true);
    home()->roundButtonAction("random");
    QVERIFY(made->playing);
    QVERIFY(!CustomPopUp::isOpen());
  }

  // --- The side menu --------------------------------------------------------------

  void sideMenuOpensAndCloses() {
    AppDriver d;
    startHome(d);
    MainMenu* m = home();
    QVERIFY(d.tap(m->navBar->leftButton));
    QVERIFY(m->sideMenuOpen());
    QVERIFY(m->sideMenu->isVisible());
    d.advance(300);
    // The foreground slides right by the width of the menu, 0.6 of the screen: 192 units when W is
    // 320.
    QCOMPARE(m->foregroundGroup->x(), 0.6 * app().W);
    QCOMPARE(m->shade->alpha(), 0.2);
    QCOMPARE(m->sideMenu->menuWidth, 0.6 * app().W);
    QVERIFY(d.screenshot(AppDriver::shotPath("home-side-menu")));
    // The Android back key still asks whether to quit.
    d.pressBack();
    d.advance(300);
    QVERIFY(d.findText("Are you sure, you want to quit Varnelle?"));
    QVERIFY(d.tapText("No"));
    d.advance(300);
    // A touch on the shade closes the menu and goes no further.
    const double x = 0.6 * app().W + 0.5 * (0.4 * app().W);
    // The tap falls in the middle of the strip of home screen still showing: 0.6 W plus half of
    // 0.4 W is 0.8 W, or 256 when W is 320.
    d.tapAt(x, app().h);
    // The menu counts as closed, and the shade is clear, as soon as the touch is taken. The menu
    // itself is hidden later, when the slide has ended, so the two states differ for a moment.
    QVERIFY(!m->sideMenuOpen());
    QCOMPARE(m->shade->alpha(), 0.0);
    QVERIFY(m->sideMenu->isVisible());  // until the slide ends
    d.advance(300);
    QCOMPARE(m->foregroundGroup->x(), 0.0);
    QVERIFY(!m->sideMenu->isVisible());
    QCOMPARE(d.currentScene(), QString("MainMenu"));
    QVERIFY(g_opened.isEmpty());
    // The menu button opens it again, and closes it.
    QVERIFY(d.tap(m->navBar->leftButton));
    d.advance(300);
    QVERIFY(m->sideMenuOpen());
    d.tapAt(27, 18);
    d.advance(300);
    QVERIFY(!m->sideMenuOpen());
  }

  // Guests are sent to Registration by the entries that need an account. Bookmarks, settings and
  // the donation page open for them as well.
  void sideMenuActions_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("screen");
    QTest::newRow("challenges, guest") << "challenges" << false << "Registration";
    QTest::newRow("challenges, signed in") << "challenges" << true << "ChallengeNotifications";
    QTest::newRow("results, guest") << "results" << false << "Registration";
    QTest::newRow("results, signed in") << "results" << true << "ResultsNotifications";
    QTest::newRow("profile, guest") << "profile" << false << "Registration";
    QTest::newRow("profile, signed in") << "profile" << true << "Profile";
    QTest::newRow("friends, signed in") << "friends" << true << "FriendList";
    QTest::newRow("history, guest") << "history" << false << "Registration";
    QTest::newRow("history, signed in") << "history" << true << "History";
    QTest::newRow("bookmark, guest") << "bookmark" << false << "BookMark";
    QTest::newRow("setting, guest") << "setting" << false << "Setting";
    QTest::newRow("donation, guest") << "donation" << false << "Donate";
  }
  void sideMenuActions() {
    QFETCH(QString, id);
    QFETCH(bool, signedIn);
    QFETCH(QString, screen);
    AppDriver d;
    startHome(d);
    if (signedIn) {
      // Made-up values will do, since the guest check looks at what the app has stored. They are
      // set after the entry steps ran, so the home screen has not used them for a count request.
      app().parse->setSessionToken("r:placeholder-session");
      app().parse->setUserId("someone");
    }
    MainMenu* m = home();
    QVERIFY(chooseInSideMenu(d, m, id));
    QVERIFY(!m->sideMenuOpen());
    // The two steps of 150 ms lie on either side of the 250 ms wait: at 150 the home screen must
    // still be there, at 300 the new screen must have opened.
    d.advance(150);
    QCOMPARE(d.currentScene(), QString("MainMenu"));  // the action waits 250 ms
    QVERIFY(m->backgroundCopy->isVisible());
    d.advance(150);
    QVERIFY(g_opened.size() == 1);
    QCOMPARE(g_opened[0].name, screen);
  }

  void otherAppsPages_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("page");
    QTest::newRow("Brisvane, Android") << "Brisvane"
                                       << "Android"
                                       << "https://play.google.com/store/apps/details?id=com.varnelle.brisvane";
    QTest::newRow("Brisvane, iPhone") << "Brisvane"
                                      << "iPhone"
                                      << "https://apps.apple.com/app/brisvane/id1029384758";
    QTest::newRow("Gellomir, Android") << "Gellomir"
                                       << "Android"
                                       << "https://play.google.com/store/apps/details?id=com.varnelle.gellomir";
  }
  void otherAppsPages() {
    QFETCH(QString, id);
    QFETCH(QString, model);
    QFETCH(QString, page);
    AppDriver d;
    Persona p;
    p.model = model;
    startHome(d, false, p);
    MainMenu* m = home();
    QVERIFY(chooseInSideMenu(d, m, id));
    d.advance(300);
    QCOMPARE(native::desktop::lastOpenedURL(), page);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
  }

  // The back key while a round button's ring turns or a side-menu row's step waits asks
  // to quit, and the step is dropped: nothing opens under the question, and "No" leaves
  // the home screen with its quit question.
  void quitQuestionDropsThePendingStep_data() {
    QTest::addColumn<QString>("road");
    QTest::newRow("round button") << "round button";
    QTest::newRow("side-menu row") << "side-menu row";
  }
  void quitQuestionDropsThePendingStep() {
    QFETCH(QString, road);
    AppDriver d;
    startHome(d);
    d.advance(600);
    MainMenu* m = home();
    if (road == "round button") {
      // Touches the circle by hand instead of tapping, then stops after 200 ms, while the ring is
      // still turning and the screen has not changed.
      const QPointF c = AppDriver::centreOf(m->roundButtons.value("vocabularyPractice")->circle);
      d.touchAt(TouchPhase::Began, c.x(), c.y());
      d.touchAt(TouchPhase::Ended, c.x(), c.y());
      d.advance(200);
    } else {
      QVERIFY(chooseInSideMenu(d, m, "setting"));
      // 100 ms is well within the 250 ms that a side-menu action waits, so the step is still
      // pending when the back key comes.
      d.advance(100);
    }
    d.pressBack();
    // Long enough for either step to have fired if it had not been dropped.
    d.advance(1000);
    QVERIFY(d.findText("Are you sure, you want to quit Varnelle?"));
    QCOMPARE(d.currentScene(), QString("MainMenu"));
    QVERIFY(g_opened.isEmpty());
    QVERIFY(d.tapText("No"));
    d.advance(300);
    QVERIFY(!CustomPopUp::isOpen());
    // A second press must ask again: answering "No" has to leave the home screen's back key bound.
    d.pressBack();
    d.advance(300);
    QVERIFY(d.findText("Are you sure, you want to quit Varnelle?"));
    // The buttons take touches again.
    QVERIFY(d.tapText("No"));
    d.advance(300);
    // A round button that works shows that the cover laid over the screen for the dropped step was
    // taken away again.
    QVERIFY(d.tapText("Results"));
    d.advance(1000);
    QCOMPARE(d.currentScene(), QString("Lessons"));
  }

  // "No" on the quit question while another screen has come up leaves that screen's own
  // back key in place.
  void quitQuestionAnsweredOverAnotherScreen() {
    AppDriver d;
    startHome(d);
    d.advance(600);
    d.pressBack();
    d.advance(300);
    QVERIFY(d.findText("Are you sure, you want to quit Varnelle?"));
    composer::gotoScene("WithBar", {});
    d.advance(600);  // its top bar binds the back key while the question is open
    QVERIFY(d.tapText("No"));
    d.advance(300);
    // The counter is global and is set to 0 just before the press, so the 1 expected below comes
    // from that press alone.
    g_ownBack = 0;
    d.pressBack();
    d.advance(300);
    QCOMPARE(g_ownBack, 1);
    QVERIFY(!CustomPopUp::isOpen());
  }

  // A side-menu action that waits when the screen is left acts on nothing.
  void pendingActionEndsWithTheScreen() {
    AppDriver d;
    startHome(d);
    home()->sideMenuAction("setting");
    // The screen is left after 100 of the 250 ms; the 500 ms that follow take the clock well past
    // the moment at which the action would have run.
    d.advance(100);
    composer::gotoScene("Elsewhere", {});
    d.advance(500);
    QCOMPARE(d.currentScene(), QString("Elsewhere"));
    QCOMPARE(g_opened.size(), 1);
    QCOMPARE(g_opened[0].name, QString("Elsewhere"));
  }

  // --- The first-launch offer ----------------------------------------------------

  void firstLaunchOfferOnce() {
    AppDriver d;
    startHome(d, true);
    QCOMPARE(alertTitle(), QString("Download"));
    // Stored before any answer.
    QCOMPARE(d.setting("firstTimeAppLaunch"), QJsonValue(false));
    QVERIFY(d.tapText("No"));
    d.advance(300);
    QVERIFY(g_opened.isEmpty());
    reenter(d);
    d.advance(300);
    QCOMPARE(alertTitle(), QString());
    d.restart();
    registerStands();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
    d.advance(500);
    QCOMPARE(alertTitle(), QString());
  }

  void firstLaunchOfferYes_data() {
    QTest::addColumn<bool>("online");
    QTest::newRow("online") << true;
    QTest::newRow("offline") << false;
  }
  void firstLaunchOfferYes() {
    QFETCH(bool, online);
    AppDriver d;
    startHome(d, true);
    // A closed port refuses the connection at once, which makes the app believe it is offline
    // without touching the real network.
    if (!online) network::desktop::setConnectivityProbe(QString("127.0.0.1:%1").arg(LocalServer::closedPort()));
    QVERIFY(d.tapText("Yes"));
    d.advance(400);
    // The probe is set outside the driver and would stay in force for later tests, so it goes back
    // to the default as soon as the answer has been handled.
    network::desktop::setConnectivityProbe(QString());
    if (online) {
      QCOMPARE(d.currentScene(), QString("Lessons"));
      QCOMPARE(g_opened.last().params.value("downloadAll"), QVariant(true));
      QCOMPARE(d.setting("FromMenu"), QJsonValue("Practice"));
    } else {
      QCOMPARE(d.currentScene(), QString("MainMenu"));
      QCOMPARE(alertTitle(), QString("Oops!"));
      QVERIFY(d.findText("Please check your internet connectivity as it seems to be down"));
      // The flag was stored when the offer appeared, so a "Yes" that fails for want of a
      // connection uses the offer up too.
      QCOMPARE(d.setting("firstTimeAppLaunch"), QJsonValue(false));
    }
  }

  // An offer that finds another alert open is not made, and comes at the next entry.
  void firstLaunchOfferDroppedComesAgain() {
    AppDriver d;
    startHome(d);
    // startHome() went past the offer, so the flag is set back to make it due again at the next
    // entry.
    app().updateData->setValue("firstTimeAppLaunch", true);
    composer::gotoScene("Elsewhere", {});
    d.advance(50);
    // The alert must be open before the home screen is entered, since it is what the offer finds
    // in its way.
    varnelle::utils::showAlert("Alert", "Something else");
    varnelle::utils::gotoMenu({Effect::Fade, 0.0});
    d.advance(300);
    QCOMPARE(alertTitle(), QString("Alert"));
    // The flag is cleared when the offer is shown, not when it is due, so an offer that was held
    // back stays due.
    QCOMPARE(d.setting("firstTimeAppLaunch"), QJsonValue(true));
    QVERIFY(d.tapText("Ok"));
    d.advance(300);
    reenter(d);
    d.advance(300);
    QCOMPARE(alertTitle(), QString("Download"));
    QCOMPARE(d.setting("firstTimeAppLaunch"), QJsonValue(false));
  }

  // --- The donation check ------------------------------------------------------------

  void donationCheck_data() {
    QTest::addColumn<int>("counter");
    QTest::addColumn<bool>("never");
    QTest::addColumn<QString>("answer");  // empty: no prompt expected
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("counterAfter");
    // The prompt is due from 10 on. Here the counter stays at 9, which also shows that coming home
    // does not raise it.
    QTest::newRow("9: no prompt") << 9 << false << "" << false << "MainMenu" << 9;
    QTest::newRow("10, Cancel") << 10 << false << "Cancel" << false << "MainMenu" << 0;
    QTest::newRow("10, OK") << 10 << false << "OK" << false << "Donate" << 0;
    // Past 10 the prompt is still due, so the check is for at least 10 and not for exactly that
    // number. The tick is kept even though the answer is Cancel.
    QTest::newRow("12, ticked, Cancel") << 12 << false << "Cancel" << true << "MainMenu" << 0;
    // With neverDonate set, the prompt is left out whatever the counter says, and the counter is
    // not reset.
    QTest::newRow("never donate") << 30 << true << "" << false << "MainMenu" << 30;
  }
  void donationCheck() {
    QFETCH(int, counter);
    QFETCH(bool, never);
    QFETCH(QString, answer);
    QFETCH(bool, tick);
    QFETCH(QString, screen);
    QFETCH(int, counterAfter);
    AppDriver d;
    startHome(d);
    // The check runs as an entry step, so the settings are written first and the screen is entered
    // again.
    app().updateData->setValue("donateCounter", counter);
    app().updateData->setValue("neverDonate", never);
    reenter(d);
    d.advance(400);
    if (answer.isEmpty()) {
      QCOMPARE(alertTitle(), QString());
    } else {
      QCOMPARE(alertTitle(), QString("Donate Us"));
      QVERIFY(d.findText("If you like this App please donate for this good cause. JazakAllah Khair"));
      if (tick) {
        auto* dialog = alertOnStage(d);
        QVERIFY(d.tap(dialog ? dialog->checkBox : nullptr));
      }
      QVERIFY(d.tapText(answer));
      d.advance(400);
    }
    QCOMPARE(d.currentScene(), screen);
    // Either answer sets the counter back to 0; without a prompt it keeps its value.
    QCOMPARE(d.setting("donateCounter"), QJsonValue(counterAfter));
    QCOMPARE(d.setting("neverDonate").toBool(), never || tick);
  }

  // --- The notification counts, from real match records ------------------------------

  void counts_data() {
    QTest::addColumn<int>("challenges");
    QTest::addColumn<int>("results");
    QTest::addColumn<int>("waiting");
    QTest::addColumn<QString>("badge");  // empty: none
    QTest::addColumn<QString>("bar");
    QTest::newRow("2 challenges, 3 results, 1 waiting") << 2 << 3 << 1 << "5"
                                                        << "You have 3 result and 2 challenge notifications";
    QTest::newRow("1 challenge") << 1 << 0 << 0 << "1"
                                 << "You have 1 challenge notifications";
    QTest::newRow("only waiting games") << 0 << 0 << 2 << ""
                                        << "";
    QTest::newRow("nothing") << 0 << 0 << 0 << ""
                             << "";
  }
  void counts() {
    QFETCH(int, challenges);
    QFETCH(int, results);
    QFETCH(int, waiting);
    QFETCH(QString, badge);
    QFETCH(QString, bar);
    AppDriver d;
    startHome(d);
    QVERIFY2(!masterKey().isEmpty(), "the development backend must be running (scripts/servers test-start)");
    const User me = signUp(d, unique("Player")), other = signUp(d, "Opponent"), third = signUp(d, "Third");
    QVERIFY(!me.id.isEmpty() && !other.id.isEmpty());
    for (int i = 0; i < challenges; ++i) QVERIFY(!challenge(d, other, me).isEmpty());
    for (int i = 0; i < results; ++i) QVERIFY(!unseenResult(d, other, me).isEmpty());
    for (int i = 0; i < waiting; ++i) QVERIFY(!theirTurn(d, me, other).isEmpty());
    // Records of other users count for them, not for the user.
    challenge(d, other, third);
    unseenResult(d, other, third);
    theirTurn(d, third, me);
    signIn(me);
    reenter(d);
    QVERIFY(d.waitUntil([&] { return requestsDone(); }, 15000));
    d.advance(20);
    MainMenu* m = home();
    QCOMPARE(app().theirTurnCount, waiting);
    QCOMPARE(m->notificationCountAndBar != nullptr, true);
    QCOMPARE(badge.isEmpty(), m->notificationCountAndBar->badge == nullptr);
    if (!badge.isEmpty()) {
      QCOMPARE(m->notificationCountAndBar->badgeText->text(), badge);
      QCOMPARE(m->notificationCountAndBar->barLabel->text(), bar);
      // By the menu button, and in the foreground, so that it slides with it.
      const QRectF b = m->notificationCountAndBar->badge->contentBounds(),
                   menu = m->navBar->leftButton->contentBounds();
      QVERIFY(b.intersects(menu.adjusted(-5, -10, 15, 5)));
      QCOMPARE(m->notificationCountAndBar->parentGroup(), m->foregroundGroup);
      if (challenges == 2) {
        d.advance(1500);
        QVERIFY(d.screenshot(AppDriver::shotPath("home-signed-in-counts")));
        d.advance(2100);  // the bar has risen; the badge stays
        QVERIFY(m->notificationCountAndBar->bar->contentBounds().bottom() <= 0);
        QVERIFY(d.screenshot(AppDriver::shotPath("home-signed-in-badge")));
      }
    } else {
      QVERIFY(!m->notificationCountAndBar->bar);
    }
  }

  // A later reply replaces the badge of an earlier one, also when it falls to 0; a
  // failed reply counts as none.
  void newerCountsReplaceOlder() {
    AppDriver d;
    startHome(d);
    const User me = signUp(d, unique("Player")), other = signUp(d, "Opponent"), quiet = signUp(d, "Quiet");
    challenge(d, other, me);
    challenge(d, other, me);
    signIn(me);
    reenter(d);
    QVERIFY(d.waitUntil([&] { return requestsDone(); }, 15000));
    d.advance(20);
    QVERIFY(badge(d));
    QCOMPARE(home()->notificationCountAndBar->badgeText->text(), QString("2"));
    signIn(quiet);
    // Asks for the counts without a new entry, so the home screen and the old badge are still
    // there when the reply comes.
    MainMenu::renewNotifications();
    QVERIFY(d.waitUntil([&] { return requestsDone(); }, 15000));
    d.advance(20);
    QVERIFY(!badge(d));
    // Searches hidden objects too: the group of the earlier reply must be gone, not just covered
    // or made invisible.
    QCOMPARE(d.findAll([](DisplayObject* o) { return o->name == "notificationCountAndBar"; }, false).size(), 1);
    // An expired session: the call fails, and nothing is shown.
    signIn(me);
    MainMenu::renewNotifications();
    QVERIFY(d.waitUntil([&] { return requestsDone(); }, 15000));
    d.advance(20);
    QVERIFY(badge(d));
    // The user id stays and the token alone is spoilt, so the app still sends the request and it
    // is the backend that turns it down.
    app().parse->setSessionToken("r:not-a-session");
    MainMenu::renewNotifications();
    QVERIFY(d.waitUntil([&] { return requestsDone(); }, 15000));
    d.advance(20);
    QVERIFY(!badge(d));
    QCOMPARE(app().theirTurnCount, 0);
  }

  // A reply that comes after the home screen was left changes only the their-turn
  // count; nothing is drawn on any screen.
  void replyAfterTheScreenWasLeft() {
    AppDriver d;
    startHome(d);
    const User me = signUp(d, unique("Player")), other = signUp(d, "Opponent");
    challenge(d, other, me);
    unseenResult(d, other, me);
    theirTurn(d, me, other);
    signIn(me);
    composer::gotoScene("Elsewhere", {});
    d.advance(50);
    varnelle::utils::gotoMenu({Effect::Fade, 0.0});
    // The screen is left in the frame the entry has asked in: a reply from a quiet server
    // can come back within a few frames, and it must still be on its way.
    for (int frame = 0; frame < 60 && requestsDone(); ++frame) d.advance(1000.0 / 60);
    QVERIFY(!requestsDone());
    // A slow change keeps the old home screen on the stage while the reply comes.
    composer::Options slow;
    slow.effect = Effect::SlideLeft;
    slow.time = 20000;
    composer::gotoScene("Elsewhere", slow);
    QVERIFY(d.waitUntil([&] { return requestsDone(); }, 15000));
    d.advance(20);
    QVERIFY(home());
    QCOMPARE(d.currentScene(), QString("Elsewhere"));
    QCOMPARE(app().theirTurnCount, 1);
    QVERIFY(!badge(d));
    QVERIFY(d.findAll([](DisplayObject* o) { return o->name == "notificationCountAndBar"; }, false).isEmpty());
  }

  // --- The push entry --------------------------------------------------------------

  void pushEntry_data() {
    QTest::addColumn<QString>("match");  // "own", "foreign" (someone else's), "bad id"
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("alert");
    QTest::newRow("PLAY, own match") << "own"
                                     << "PLAY"
                                     << "Match"
                                     << "";
    QTest::newRow("PLAY, not the user's match") << "foreign"
                                                << "PLAY"
                                                << "MainMenu"
                                                << "Quiz not found. Plaese try again";
    QTest::newRow("LATER") << "own"
                           << "LATER"
                           << "MainMenu"
                           << "";
  }
  void pushEntry() {
    QFETCH(QString, match);
    QFETCH(QString, answer);
    QFETCH(QString, screen);
    QFETCH(QString, alert);
    AppDriver d;
    startHome(d);
    const User me = signUp(d, unique("Player")), other = signUp(d, "Opponent"), third = signUp(d, "Third");
    const QString id = match == "own" ? challenge(d, other, me) : challenge(d, other, third);
    QVERIFY(!id.isEmpty());
    signIn(me);
    MainMenu::removeTimerAndGotoMatchScene(id, "Opponent joined your game");
    d.advance(300);
    QCOMPARE(alertTitle(), QString("Varnelle"));
    QVERIFY(d.findText("Opponent joined your game. Do you want to play now or later?"));
    QVERIFY(d.tapText(answer));
    if (answer == "PLAY") {
      // The request starts once the alert has closed, and a backend on this machine may
      // answer it a few frames later: the indicator is looked at in the frame it shows.
      QVERIFY(d.waitUntil([] { return app().activityIndicator->isPlaying(); }, 5000));
      QVERIFY(d.findText("Preparing quiz"));
      QVERIFY(d.waitUntil([&] { return requestsDone(); }, 15000));
      QVERIFY(!app().activityIndicator->isPlaying());
    } else {
      d.advance(150);
    }
    d.advance(400);
    QCOMPARE(d.currentScene(), screen);
    if (screen == "Match") {
      const QVariantMap params = g_opened.last().params;
      QCOMPARE(params.value("objectId").toString(), id);
      QCOMPARE(params.value("player2").toMap().value("objectId").toString(), me.id);
      QCOMPARE(params.value("matchChapterNo").toInt(), 12);
    }
    if (!alert.isEmpty())
      QVERIFY(d.findText(alert));
    else if (screen == "MainMenu")
      QCOMPARE(alertTitle(), QString());
  }

  void pushEntryDuringTheSearch() {
    FakeSearch* made = nullptr;
    varnelle::RandomFindingAnimation::setBuilder([&](Group* parent) { return made = new FakeSearch(parent); });
    AppDriver d;
    startHome(d);
    // Set by hand in place of starting a search; the home screen has already taken this overlay as
    // its animator.
    made->playing = true;
    MainMenu::removeTimerAndGotoMatchScene("abc123", "Joined");
    d.advance(300);
    // While a search runs, the match goes straight to the overlay and no question is asked.
    QCOMPARE(made->handed, QStringList{"abc123"});
    QCOMPARE(alertTitle(), QString());
    // Once the search has stopped, the user is asked.
    made->playing = false;
    MainMenu::removeTimerAndGotoMatchScene("abc124", "Joined");
    d.advance(300);
    // The second id must not be in the list: with the search over, the overlay is passed by and
    // the alert comes instead.
    QCOMPARE(made->handed, QStringList{"abc123"});
    QCOMPARE(alertTitle(), QString("Varnelle"));
  }

  // A push that starts the app reaches the entry before the home screen exists.
  void pushEntryBeforeTheHomeScreen() {
    AppDriver d;
    Persona p;
    p.environment = "device";  // the splash waits 3 s
    // startHome() cannot be used here, because it waits until the home screen has come up.
    d.start(p);
    d.advance(100);
    QCOMPARE(d.currentScene(), QString("Splash"));
    // Shows that the entry is really called without a home screen, so it must work with no
    // MainMenu object to hold on to.
    QVERIFY(!home());
    MainMenu::removeTimerAndGotoMatchScene("abc123", "Bilal joined your game");
    d.advance(300);
    QCOMPARE(alertTitle(), QString("Varnelle"));
    QVERIFY(d.findText("Bilal joined your game. Do you want to play now or later?"));
  }
};

// Supplies main() and runs every private slot except cleanup() and the _data slots as a test; the
// moc output below is needed because the class is declared in this .cpp file.
QTEST_MAIN(HomeTest)
#include "test_home.moc"
