// The match: the record as the app reads it, the match screen and its engine (questions,
// the touch protocol, the timer and the points, the countdown, the quit question, the
// killed-match file and its upload), and the random-opponent search, against the
// development backend with two users where the road needs an opponent.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTimeZone>

#include "app.h"
#include "config.h"
#include "ifc/MainMenu.h"
#include "ifc/Match.h"
#include "modules/OpponentPhoto.h"
#include "modules/RandomFindingAnimation.h"
#include "modules/match.h"
#include "modules/matchRecord.h"
#include "platform/composer.h"
#include "platform/runtime.h"
#include "study_fixtures.h"
#include "support/driver.h"
#include "support/localServer.h"
#include "support/standIn.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CustomPopUp.h"
#include "utilities/NavBar.h"
#include "utilities/cloud.h"
#include "utilities/colors.h"
#include "utilities/killedMatch.h"
#include "utilities/skylet.h"
#include "utilities/timerDial.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::COLORS;
using varnelle::CustomPopUp;
using varnelle::ResponseEvent;
namespace fx = studyfixtures;
namespace record = varnelle::matchRecord;
namespace killed = varnelle::killedMatch;
using Engine = varnelle::match::Match;
using varnelle::FindingOverlay;

namespace {

// The suffix is a random 64-bit number in base 36. The backend keeps its users from one run to the
// next, so a fixed username would collide on the second sign-up.
QString unique(const QString& prefix) { return prefix + QString::number(QRandomGenerator::global()->generate64(), 36); }

struct User {
  QString id, token, name, username;
};

// Signs a new user up through the app's own client and blocks on a local flag that the callback
// sets. On an error or after 15 seconds it only warns, and the returned User then has an empty id
// and token, so the test fails later at its first backend call rather than here.
User signUp(AppDriver& d, const QString& name) {
  User u;
  u.username = unique("match");
  u.name = name;
  bool done = false;
  app().parse->createUser({{"username", u.username}, {"password", "secret1"}, {"name", name}},
                          [&](const ResponseEvent& e) {
                            if (!e.failed()) {
                              u.id = e.response.toObject().value("objectId").toString();
                              u.token = e.response.toObject().value("sessionToken").toString();
                            } else {
                              qWarning() << "sign-up failed:" << *e.error;
                            }
                            done = true;
                          });
  if (!d.waitUntil([&] { return done; }, 15000)) qWarning() << "sign-up had no reply";
  // The new account must not become the app's user as a side effect. Its token goes back to the
  // caller in User, and signIn stores it when the test wants that user in the app.
  app().parse->dropUnsavedSessionToken();
  return u;
}

// Stores the credentials under the same keys as the fake ones elsewhere in these tests, but with a
// real token and id, so the app's requests to the backend are accepted as this user.
void signIn(const User& u) {
  app().parse->saveUserCredentials({{"sessionToken", u.token},
                                    {"userObjId", u.id},
                                    {"username", u.username},
                                    {"name", u.name},
                                    {"userPhotoTag", 2}});
}

// A cloud function called by another user, beside the app: its `result`.
QJsonValue runAs(const User& u, const QString& function, const QJsonObject& params) {
  // The request goes through its own network manager with u's token in the header, so the app's
  // session is untouched and two users can act in one process. The config must be loaded before
  // raw() is read for the address and the keys.
  loadConfig();
  const QJsonObject backend = varnelle::config::raw().value("backend").toObject();
  static QNetworkAccessManager net;
  QNetworkRequest r(QUrl(backend.value("serverURL").toString() + "functions/" + function));
  r.setRawHeader("X-Parse-Application-Id", backend.value("applicationId").toString().toUtf8());
  r.setRawHeader("X-Parse-REST-API-Key", backend.value("restApiKey").toString().toUtf8());
  r.setRawHeader("X-Parse-Session-Token", u.token.toUtf8());
  r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  QNetworkReply* reply = net.post(r, QJsonDocument(params).toJson(QJsonDocument::Compact));
  // The wait spins the event loop, without which the reply could not arrive. If 30 seconds pass
  // the status attribute is unset and reads as 0, so the warning below covers a time-out as well
  // as an HTTP error, and the caller gets a value whose toObject() is empty.
  QTest::qWaitFor([reply] { return reply->isFinished(); }, 30000);
  const QByteArray body = reply->readAll();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  reply->deleteLater();
  if (status != 200) qWarning() << function << "failed:" << status << body;
  return QJsonDocument::fromJson(body).object().value("result");
}

QJsonArray positions(const QList<int>& list) {
  QJsonArray a;
  for (int p : list) a.append(p);
  return a;
}

// Ten different positions within 1 to 25, deliberately unsorted so that a test can tell the
// record's order from a sorted one. The last, 25, fits only a chapter with 25 words; playChecks
// relies on that for chapter 171, which has 20.
const QList<int> kWords{3, 1, 4, 15, 9, 2, 6, 5, 13, 25};

// A match record the app could be handed; the user is player2.
QJsonObject makeRecord(const QString& me, int chapter = 1, const QList<int>& words = kWords) {
  // isWaiting is a boolean while isCurrent is text, a mix the record functions have to cope with.
  // The opponent's name matters too: the screen test looks for its shortened form.
  return {{"objectId", "m0Atch1"},
          {"player1", QJsonObject{{"objectId", "other1"}, {"name", "Zainab Qureshi"}, {"username", "zq"}}},
          {"player2", QJsonObject{{"objectId", me}, {"name", "Me"}}},
          {"matchChapterNo", chapter},
          {"matchData", positions(words)},
          {"isWaiting", false},
          {"isCurrent", "true"}};
}

varnelle::MainMenu* home() { return qobject_cast<varnelle::MainMenu*>(composer::getScene("MainMenu")); }
varnelle::Match* matchScreen() { return qobject_cast<varnelle::Match*>(composer::getScene("Match")); }
// Looks the scene up afresh on each call, so it gives null before the match is built and after it
// has gone. Callers that keep the returned pointer across a scene change need a QPointer instead.
Engine* engine() { return matchScreen() ? matchScreen()->engine() : nullptr; }

// The token is made up, so this suits tests that stay local or talk to a LocalServer. The default
// id equals the one the tests pass to makeRecord, which is what makes the user player2 there.
void startSignedIn(AppDriver& d, const QString& id = QStringLiteral("me000001")) {
  d.start();
  d.advance(700);
  app().parse->saveUserCredentials(
      {{"sessionToken", "r:fake"}, {"userObjId", id}, {"username", "me"}, {"name", "Me"}, {"userPhotoTag", 2}});
}

// Hands the record over as scene parameters, the way the app does. The result is null when the
// screen refuses the record, and badRecordsAreNotPlayed depends on that, so the other tests check
// the pointer before using it.
Engine* openMatch(AppDriver& d, const QJsonObject& r) {
  composer::gotoScene("Match", {.params = r.toVariantMap()});
  d.advance(300);
  return engine();
}

// Past the 3-2-1-GO countdown: question 1 has just started.
void pastCountdown(AppDriver& d) {
  // Together with the 300 ms in openMatch this makes 5100 ms since the scene was opened. The wait
  // that follows absorbs a small delay, so that question 1 begins close to the return and the dial
  // still shows 10.
  d.advance(4800);
  d.waitUntil([] { return engine() && engine()->listening(); }, 2000);
}

// Rows are numbered from 1 in the tests and stored from 0. Row 1 is the one that holds the asked
// word, so touching row 1 is a right answer and touching rows 2 to 4 is a wrong one.
varnelle::match::Match::Row rowOf(Engine* m, int row) { return m->rows()[size_t(row - 1)]; }

// With lift false the finger stays down and the caller has to send the Ended phase itself. The 16
// ms between the two phases is about one frame, short enough not to change the second shown on the
// timer.
void touchRow(AppDriver& d, Engine* m, int row, bool lift = true) {
  const QPointF c = AppDriver::centreOf(rowOf(m, row).rect);
  d.touchAt(TouchPhase::Began, c.x(), c.y());
  if (!lift) return;
  d.advance(16);
  d.touchAt(TouchPhase::Ended, c.x(), c.y());
}

// The busy overlay's text while it plays; empty when it does not.
QString busyText() {
  auto* b = app().activityIndicator.data();
  return b && b->isPlaying() && b->text() ? b->text()->text() : QString();
}

// QVERIFY inside a helper returns from the helper only: the test is marked as failed but its body
// goes on. The file is flushed and closed when f goes out of scope, before the app reads it.
void writeKilled(AppDriver& d, const QByteArray& bytes) {
  QFile f(d.documents() + "/matchKilled.txt");
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}
QByteArray readKilled(AppDriver& d) {
  QFile f(d.documents() + "/matchKilled.txt");
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Joins every waiting random match left by an earlier test, so that the next search
// meets only the opponent its test made.
void drainWaiting(AppDriver& d) {
  // A join either takes up somebody's waiting match (isWaiting false) or, when none is left, opens
  // a new one (isWaiting true). Each round therefore uses up one leftover; the first match that
  // waits is the sweeper's own and is withdrawn, which leaves the queue empty. Twenty rounds bound
  // the loop.
  const User sweeper = signUp(d, "Sweeper");
  for (int i = 0; i < 20; ++i) {
    const QJsonObject r = runAs(sweeper, "joinRandomNewGame",
                                {{"categoryName", "Vocabulary"}, {"chapterNo", 1}, {"data", positions(kWords)}})
                              .toObject();
    if (r.value("isWaiting").toBool()) {
      runAs(sweeper, "matchOrDelete", {{"matchId", r.value("objectId").toString()}, {"isCancel", true}});
      return;
    }
  }
}

// Two new users, and no waiting match of anyone else's left to join.
std::pair<User, User> twoPlayers(AppDriver& d, const QString& otherName) {
  d.start();
  d.advance(300);
  drainWaiting(d);
  const User me = signUp(d, "Ayesha Rahman"), other = signUp(d, otherName);
  // The driver is stopped so that the test can start the app anew. The two users live on in the
  // backend, and only their ids and tokens are carried over.
  d.stop();
  return {me, other};
}

// The whole home screen with every lesson counted as there (the chapters of the tests are
// in lesson 1, among the resources).
FindingOverlay* startSearchAtHome(AppDriver& d, const User& me) {
  // The order matters: the home scene must exist before its animator can be returned, and the user
  // and the lesson data must be in place before a test starts the search. The result is null if
  // the animator is not a FindingOverlay.
  d.start();
  d.waitUntil([&] { return d.currentScene() == "MainMenu" && home(); });
  d.advance(300);
  signIn(me);
  // The searches of these tests play chapter 1, whose lesson ships with the app.
  QJsonArray chapters;
  // With the same chapter in all five entries, the search ends up with chapter 1 whichever entry
  // it takes.
  for (int i = 0; i < 5; ++i) chapters.append(1);
  app().updateData->setValue("chapterTable", chapters);
  app().updateData->setValue("allLessonsDownloaded", true);
  testsupport::standInWhereMissing({"MatchResult", "Lessons"});
  return qobject_cast<FindingOverlay*>(home()->animator);
}

}  // namespace

// Qt Test runs each private slot as a test, once per row of the slot with the same name and the
// ending _data. Tests that need the app create their own AppDriver, so no scene or sign-in is
// meant to pass from one test or row to the next.
class MatchTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QCoreApplication::setApplicationName("varnelle-tests"); }
  // Runs after each test and each data row, also after a failed one, so a builder set for the
  // finding animation cannot leak into the next test.
  void cleanup() { varnelle::RandomFindingAnimation::setBuilder({}); }

  // --- The record ---------------------------------------------------------------

  void playerKeysAndStates_data() {
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<QString>("own");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("theirTurn");
    QTest::addColumn<int>("outcome");
    using S = record::State;
    using O = record::Outcome;
    const QJsonObject meP2{{"objectId", "me000001"}}, other{{"objectId", "x"}};
    // A record that says nothing about isWaiting counts as waiting, and one without gameStatus
    // counts as a tie. Only an explicit false moves it on to Running, as the next row shows.
    QTest::newRow("player2 is me, waiting absent")
        << QJsonObject{{"player2", meP2}} << "player2" << int(S::Waiting) << false << int(O::Tie);
    QTest::newRow("player2 another user") << QJsonObject{{"player2", other}, {"isWaiting", false}} << "player1"
                                          << int(S::Running) << false << int(O::Tie);
    QTest::newRow("no player2") << QJsonObject{{"isWaiting", true}} << "player1" << int(S::Waiting) << false
                                << int(O::Tie);
    // The user is player2 and player2Score is the text "0". A score of nothing is still a score,
    // so the user has played and it is the opponent's turn; a test for a non-zero value would get
    // this wrong.
    QTest::newRow("forfeit 0 makes the score present")
        << QJsonObject{{"player2", meP2}, {"isWaiting", false}, {"player2Score", "0"}} << "player2" << int(S::Running)
        << true << int(O::Tie);
    // isCurrent false ends the match both as text and as a boolean. gameStatus holds the key of
    // the winner, so the same "player2" is a win here, where the user is player2, and a loss in
    // the next row, where the user is player1.
    QTest::newRow("isCurrent text false, won")
        << QJsonObject{{"player2", meP2}, {"isCurrent", "false"}, {"gameStatus", "player2"}} << "player2"
        << int(S::Over) << false << int(O::Win);
    QTest::newRow("isCurrent boolean false, lost")
        << QJsonObject{{"player2", other}, {"isCurrent", false}, {"gameStatus", "player2"}} << "player1" << int(S::Over)
        << false << int(O::Loss);
    QTest::newRow("isCurrent true text is running")
        << QJsonObject{{"isCurrent", "true"}, {"isWaiting", false}, {"gameStatus", "tie"}} << "player1"
        << int(S::Running) << false << int(O::Tie);
    // Empty text is not the text "false", so the match still runs.
    QTest::newRow("isCurrent empty text")
        << QJsonObject{{"isCurrent", ""}, {"isWaiting", false}} << "player1" << int(S::Running) << false << int(O::Tie);
  }
  void playerKeysAndStates() {
    QFETCH(QJsonObject, fields);
    QFETCH(QString, own);
    QFETCH(int, state);
    QFETCH(bool, theirTurn);
    QFETCH(int, outcome);
    AppDriver d;
    startSignedIn(d);
    QCOMPARE(record::ownKey(fields), own);
    QCOMPARE(record::opponentKey(fields), own == "player1" ? QString("player2") : QString("player1"));
    QCOMPARE(int(record::state(fields)), state);
    QCOMPARE(record::isTheirTurn(fields), theirTurn);
    QCOMPARE(int(record::outcome(fields)), outcome);
  }

  void replyShapes() {
    // Only an object with content is a record. A list, an empty object, plain text such as
    // "rejected" and null each come back as nothing, so callers can test the result once instead
    // of checking the shape of the reply.
    QVERIFY(!record::fromResult(QJsonArray{QJsonObject{{"objectId", "a"}}}));
    QVERIFY(!record::fromResult(QJsonObject{}));
    QVERIFY(!record::fromResult(QJsonValue("rejected")));
    QVERIFY(!record::fromResult(QJsonValue()));
    QVERIFY(record::fromResult(QJsonObject{{"objectId", "a"}}));
    const QJsonObject chat{
        {"matchMessage",
         QJsonObject{{"player1Message",
                      QJsonObject{{"text", "hi"},
                                  {"time", QJsonObject{{"__type", "Date"}, {"iso", "2024-03-01T10:00:00.500Z"}}}}}}}};
    const auto m = record::message(chat, "player1");
    QVERIFY(m && m->time);
    // The time is kept in whole seconds, so the half second in the text is dropped and the result
    // is ten o'clock UTC exactly. The player without a message gives nothing at all, while a
    // missing challenge text gives an empty string.
    QCOMPARE(*m->time, QDateTime(QDate(2024, 3, 1), QTime(10, 0), QTimeZone::utc()).toSecsSinceEpoch());
    QVERIFY(!record::message(chat, "player2"));
    QCOMPARE(record::challengeText(chat), QString());
  }

  void playChecks_data() {
    QTest::addColumn<QJsonValue>("chapter");
    QTest::addColumn<QJsonValue>("data");
    QTest::addColumn<int>("played");  // the chapter played; 0: refused
    QJsonArray ten = positions(kWords);
    // Copies the ten valid positions and changes one, counting from 0, so each refused row breaks
    // a single rule. with(1, 3) turns 3, 1, 4 into 3, 3, 4 and so yields a repeated word.
    auto with = [&](int i, const QJsonValue& v) {
      QJsonArray a = ten;
      a[i] = v;
      return a;
    };
    QJsonArray twentyOne = ten;
    // Replaces the 25 at the end, which leaves 21 as the only position above 20. Chapter 171 is
    // then refused for that one value and for nothing else.
    twentyOne[9] = 21;
    QTest::newRow("plain") << QJsonValue(12) << QJsonValue(ten) << 12;
    QTest::newRow("chapter absent plays 1") << QJsonValue(QJsonValue::Undefined) << QJsonValue(ten) << 1;
    QTest::newRow("chapter 0") << QJsonValue(0) << QJsonValue(ten) << 0;
    QTest::newRow("chapter 301") << QJsonValue(301) << QJsonValue(ten) << 0;
    QTest::newRow("chapter 2.5") << QJsonValue(2.5) << QJsonValue(ten) << 0;
    // Text is refused even when it reads as a valid number; it is not converted.
    QTest::newRow("chapter as text") << QJsonValue("7") << QJsonValue(ten) << 0;
    QTest::newRow("chapter as text with SQL") << QJsonValue("1; DROP TABLE Lesson01") << QJsonValue(ten) << 0;
    QTest::newRow("nine words") << QJsonValue(5) << QJsonValue(QJsonArray{1, 2, 3, 4, 5, 6, 7, 8, 9}) << 0;
    QTest::newRow("a word twice") << QJsonValue(5) << QJsonValue(with(1, 3)) << 0;
    QTest::newRow("position 0") << QJsonValue(5) << QJsonValue(with(0, 0)) << 0;
    QTest::newRow("position 26 in a chapter of 25") << QJsonValue(170) << QJsonValue(with(0, 26)) << 0;
    QTest::newRow("position 21 in a chapter of 20") << QJsonValue(171) << QJsonValue(twentyOne) << 0;
    // The accepted counterpart of the two rows above: the upper limit follows the chapter's own
    // word count, 25 for chapter 170 and 20 for chapter 171.
    QTest::newRow("position 25 fits chapter 170") << QJsonValue(170) << QJsonValue(ten) << 170;
    // Index 2 already holds the number 4, so only the type differs from the valid list.
    QTest::newRow("a position as text") << QJsonValue(5) << QJsonValue(with(2, "4")) << 0;
    QTest::newRow("data not a list") << QJsonValue(5) << QJsonValue("1,2,3") << 0;
  }
  void playChecks() {
    QFETCH(QJsonValue, chapter);
    QFETCH(QJsonValue, data);
    QFETCH(int, played);
    QJsonObject r{{"objectId", "abc"}, {"matchData", data}};
    // QJsonValue::Undefined in the data table means that the key is left out of the record
    // altogether, which is a different case from a key with a bad value.
    if (!chapter.isUndefined()) r["matchChapterNo"] = chapter;
    QString why;
    const auto p = record::playOf(r, &why);
    // 0 is itself a refused chapter, so it can stand for "no play" without being mistaken for a
    // real one. A refusal also has to give its reason in why.
    QCOMPARE(p ? p->chapter : 0, played);
    if (!p) QVERIFY(!why.isEmpty());
  }

  void missingWordsAreDrawn() {
    // Without matchData the ten words are drawn at random. The set proves that they are all
    // different, and chapter 171 is used because it has 20 words: a draw from 1 to 25 would sooner
    // or later exceed its limit.
    const auto p = record::playOf({{"matchChapterNo", 171}});
    QVERIFY(p);
    QCOMPARE(p->positions.size(), 10);
    QCOMPARE(QSet<int>(p->positions.begin(), p->positions.end()).size(), 10);
    for (int w : p->positions) QVERIFY(w >= 1 && w <= 20);
    QVERIFY(p->matchId.isEmpty());
  }

  // --- The match screen and engine -----------------------------------------------

  void badRecordsAreNotPlayed_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::newRow("chapter 0") << QJsonObject{{"matchChapterNo", 0}};
    QTest::newRow("chapter 999") << QJsonObject{{"matchChapterNo", 999}};
    QTest::newRow("chapter text") << QJsonObject{{"matchChapterNo", "3"}};
    QTest::newRow("eleven words") << QJsonObject{{"matchData", QJsonArray{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}};
    // Lessons hold ten chapters each, so chapter 25 lies in lesson 3. The number and the words are
    // valid here; the match is refused only because that lesson's files are not installed.
    QTest::newRow("lesson not on the device") << QJsonObject{{"matchChapterNo", 25}};
  }
  void badRecordsAreNotPlayed() {
    QFETCH(QJsonObject, changes);
    AppDriver d;
    startSignedIn(d);
    QJsonObject r = makeRecord("me000001");
    // Lays the row's keys over a record that would otherwise be played, so the refusal can come
    // only from the changed key.
    for (auto it = changes.begin(); it != changes.end(); ++it) r[it.key()] = it.value();
    QVERIFY(!openMatch(d, r));
    d.advance(600);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
    QVERIFY(d.logged("the match is not played"));
  }

  void screenShowsTheMatch() {
    // Each size gets its own driver and a fresh start, since the persona is given to start(). The
    // size goes into the names of the screenshots, which would otherwise overwrite each other.
    for (const auto& [model, size] :
         {std::pair{QString("Android"), QSize(720, 1280)}, std::pair{QString("Android"), QSize(480, 800)},
          std::pair{QString("iPad"), QSize(1536, 2048)}}) {
      AppDriver d;
      Persona p;
      p.model = model;
      p.screen = size;
      d.start(p);
      d.advance(700);
      app().parse->saveUserCredentials({{"sessionToken", "r:fake"},
                                        {"userObjId", "me000001"},
                                        {"username", "me"},
                                        {"name", "Me"},
                                        {"userPhotoTag", 2}});
      Engine* m = openMatch(d, makeRecord("me000001", 3));
      QVERIFY(m);
      const QString tag = QString("%1x%2").arg(size.width()).arg(size.height());
      d.advance(1200);
      QVERIFY(d.screenshot(AppDriver::shotPath("match-countdown-" + tag)));
      d.advance(3600);
      QVERIFY(d.findText("Chapter 3"));
      // The opponent's name, Zainab Qureshi, appears as its first five letters followed by three
      // dots.
      QVERIFY(d.findText("Zaina..."));
      QVERIFY(d.findText("1/10"));
      d.advance(2000);
      // The finger stays down so that the screenshot shows the row while it is marked. The lift
      // comes afterwards, in the corner of the screen and away from the row.
      touchRow(d, m, 3, false);
      d.advance(100);
      QVERIFY(d.screenshot(AppDriver::shotPath("match-marked-" + tag)));
      d.touchAt(TouchPhase::Ended, 0, 0);
      d.advance(1500);
      QVERIFY(d.tap(matchScreen()->navBar->leftButton));
      d.advance(400);
      QVERIFY(CustomPopUp::isOpen());
      QVERIFY(d.screenshot(AppDriver::shotPath("match-quit-" + tag)));
    }
  }

  void pointsByTheTimer_data() {
    // The second shown is 10 less the whole seconds waited. The six rows fit 10 points plus 0.4
    // for each second shown, rounded: 9 gives 3.6, so 4 and a total of 14; 8 gives 3.2, so 13; 1
    // gives 0.4, so 10.
    QTest::addColumn<double>("waitMs");
    QTest::addColumn<int>("points");
    QTest::newRow("shows 10") << 0.0 << 14;
    QTest::newRow("shows 9") << 1000.0 << 14;
    QTest::newRow("shows 8") << 2000.0 << 13;
    QTest::newRow("shows 5") << 5000.0 << 12;
    QTest::newRow("shows 3") << 7000.0 << 11;
    QTest::newRow("shows 1") << 9000.0 << 10;
  }
  void pointsByTheTimer() {
    QFETCH(double, waitMs);
    QFETCH(int, points);
    AppDriver d;
    startSignedIn(d);
    Engine* m = openMatch(d, makeRecord("me000001"));
    QVERIFY(m);
    pastCountdown(d);
    QVERIFY(m->listening());
    // The 20 ms carry the clock just past the tick. At exactly 1000 ms it would be open whether
    // the dial shows 10 or 9.
    d.advance(waitMs + 20);
    touchRow(d, m, 1);
    QCOMPARE(m->total(), points);
    QVERIFY(!m->listening());
    QCOMPARE(rowOf(m, 1).rect->fill().color, COLORS.green);
  }

  void tenRightAnswersScore140AndTheAskedWordsAreTheRecords() {
    AppDriver d;
    startSignedIn(d);
    Engine* m = openMatch(d, makeRecord("me000001", 2));
    QVERIFY(m);
    pastCountdown(d);
    for (int i = 1; i <= 10; ++i) {
      QCOMPARE(m->index(), i);
      // Ids count through the lesson at 25 to a chapter, so chapter 2 begins after 25. The first
      // asked word is 25 + 3 = 28 and the last is 25 + 25 = 50, in the order of the record.
      QCOMPARE(m->asked().Id, 25 + kWords[i - 1]);
      QCOMPARE(m->progress->text(), QString("%1/10").arg(i));
      // Three different wrong rows, none of them the asked word.
      QSet<int> ids{m->shownIn(1).Id, m->shownIn(2).Id, m->shownIn(3).Id, m->shownIn(4).Id};
      QCOMPARE(ids.size(), 4);
      touchRow(d, m, 1);
      // The next question starts 1000 ms after an answer. The extra 100 ms bring the loop into it
      // while the dial still shows 10, which is why each answer earns 14 and ten of them 140.
      d.advance(1100);
    }
    QCOMPARE(m->total(), 140);
    // The submission started 1000 ms after the last question, without a slide.
    QVERIFY(m->submitting() || d.logged("setMyScore") || !busyText().isEmpty());
  }

  void heldFingerAndTimeout() {
    AppDriver d;
    startSignedIn(d);
    Engine* m = openMatch(d, makeRecord("me000001"));
    QVERIFY(m);
    pastCountdown(d);
    // A finger held on a wrong row past the time-out: marked at once, no points later.
    touchRow(d, m, 3, false);
    // The touch marks the row and sets answered() at once, but the timer runs on until the finger
    // lifts or the time is out. That is why a held finger can still reach the time-out.
    QCOMPARE(rowOf(m, 3).rect->fill().color, COLORS.red);
    QVERIFY(m->answered());
    d.advance(10050);
    QVERIFY(!m->listening());
    d.advance(1000);
    QCOMPARE(m->index(), 2);
    const QPointF c = AppDriver::centreOf(rowOf(m, 3).rect);
    // This lift belongs to the touch that began on question 1. It must neither answer question 2
    // nor move the index, or a slow finger would answer a question its owner has not read.
    d.touchAt(TouchPhase::Ended, c.x(), c.y());
    QCOMPARE(m->index(), 2);
    QVERIFY(!m->answered());
    // Nobody touches question 2: row 2 is marked, row 1 green, no points, once.
    d.advance(10050);
    QCOMPARE(rowOf(m, 2).rect->fill().color, COLORS.red);
    QCOMPARE(rowOf(m, 1).rect->fill().color, COLORS.green);
    QCOMPARE(m->total(), 0);
    d.advance(1000);
    QCOMPARE(m->index(), 3);
  }

  void chapterNumbering_data() {
    QTest::addColumn<int>("chapter");
    QTest::addColumn<int>("lesson");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("id");
    // The picture number runs through the whole course and the id only through the lesson. Chapter
    // 171, position 1 gives 170 × 25 + 1 = 4251, but as the first chapter of lesson 18 it has id
    // 1. Chapter 170 is the tenth of lesson 17, so its id is 9 × 25 + 1 = 226. Lesson 1 takes its
    // pictures from the app's assets.
    QTest::newRow("171 position 1") << 171 << 18 << 1 << "lesson18/4251.png" << 1;
    QTest::newRow("170 position 1") << 170 << 17 << 1 << "lesson17/4226.png" << 226;
    QTest::newRow("170 position 25") << 170 << 17 << 25 << "lesson17/4250.png" << 250;
    QTest::newRow("1 position 7") << 1 << 1 << 7 << "assets/lesson1/7.png" << 7;
  }
  void chapterNumbering() {
    QFETCH(int, chapter);
    QFETCH(int, lesson);
    QFETCH(int, position);
    QFETCH(QString, picture);
    QFETCH(int, id);
    AppDriver d;
    d.start();
    d.advance(700);
    // Must come before openMatch, which refuses a chapter whose lesson is not on the device. Only
    // the one chapter under test is installed; lesson 1 ships with the app.
    if (lesson > 1) fx::installLesson(d.documents(), lesson, {varnelle::words::chapterInLesson(chapter)});
    app().parse->saveUserCredentials({{"sessionToken", "r:fake"}, {"userObjId", "me000001"}, {"name", "Me"}});
    // Puts the tested position first, because the first question is the one inspected, and fills
    // up with the lowest other numbers. For 7 the list is 7, 1, 2, 3, 4, 5, 6, 8, 9, 10. The
    // fillers stay at or below 10 and so fit the 20 words of chapter 171.
    QList<int> words{position};
    for (int w = 1; words.size() < 10; ++w)
      if (w != position) words << w;
    Engine* m = openMatch(d, makeRecord("me000001", chapter, words));
    QVERIFY(m);
    QCOMPARE(m->pictures[0]->path(), picture);
    QCOMPARE(m->asked().Id, id);
  }

  void quitQuestionHoldsTheMatch() {
    AppDriver d;
    startSignedIn(d);
    Engine* m = openMatch(d, makeRecord("me000001"));
    QVERIFY(m);
    // Asked during the countdown: question 1 waits for the answer.
    d.advance(2000);
    d.pressBack();
    d.advance(300);
    QVERIFY(CustomPopUp::isOpen());
    // Five seconds more would have ended the countdown, so the engine not listening shows that the
    // open question holds it back. Answer 2 is "No", after which question 1 starts at once with
    // the full 10 seconds.
    d.advance(5000);
    QVERIFY(!m->listening());
    QVERIFY(answerAlert(d, 2));
    QVERIFY(m->listening());
    QCOMPARE(m->timer->secondsLeft(), 10);
    // Asked at 7: the timer stands, "No" goes on from 7.
    d.advance(3050);
    QCOMPARE(m->timer->secondsLeft(), 7);
    d.pressBack();
    d.advance(3000);
    QCOMPARE(m->timer->secondsLeft(), 7);
    QVERIFY(answerAlert(d, 2));
    d.advance(1000);
    QCOMPARE(m->timer->secondsLeft(), 6);
    // Asked in the second after an answer: the next question waits, and the stopped
    // timer is not started again by "No".
    touchRow(d, m, 1);
    const int left = m->timer->secondsLeft();
    d.pressBack();
    // 2500 ms is well beyond the 1000 ms pause after an answer, so without the hold the match
    // would be at question 2. "No" releases the step that had fallen due, and the index moves on
    // without a further advance.
    d.advance(2500);
    QCOMPARE(m->index(), 1);
    QCOMPARE(m->timer->secondsLeft(), left);
    QVERIFY(answerAlert(d, 2));
    QCOMPARE(m->index(), 2);
    QCOMPARE(m->timer->secondsLeft(), 10);
  }

  void suspendKeepsTheRunningTotal() {
    AppDriver d;
    startSignedIn(d, "me000001");
    Engine* m = openMatch(d, makeRecord("me000001"));
    QVERIFY(m);
    pastCountdown(d);
    touchRow(d, m, 1);
    // The suspend writes the file and the resume must leave it in place, since the match is still
    // unfinished. The entry names both user and match, which lets a later start decide whether it
    // may be sent.
    d.sendSystemEvent("applicationSuspend");
    d.sendSystemEvent("applicationResume");
    auto entry = killed::read();
    QVERIFY(entry);
    QCOMPARE(entry->userId, QString("me000001"));
    QCOMPARE(entry->matchId, QString("m0Atch1"));
    QCOMPARE(entry->score, 14);
    QVERIFY(QJsonDocument::fromJson(readKilled(d)).isArray());
    d.advance(1100);
    touchRow(d, m, 1);
    d.sendSystemEvent("applicationSuspend");
    entry = killed::read();
    QVERIFY(entry);
    // The entry holds the total so far, 14 + 14, and not just the points won since the last
    // suspend.
    QCOMPARE(entry->score, 28);
  }

  void recordWithoutIdSendsNoScore() {
    // Declared before the driver and therefore destroyed after it, so the server is still there
    // while the app shuts down. The other tests with a LocalServer keep the same order.
    LocalServer server(
        [](LocalServer::Received& r) { LocalServer::send(r, LocalServer::reply(200, R"({"result":"x"})")); });
    AppDriver d;
    startSignedIn(d);
    app().parse->setEndpoint(server.url());
    QJsonObject r = makeRecord("me000001");
    r.remove("objectId");
    Engine* m = openMatch(d, r);
    QVERIFY(m);
    pastCountdown(d);
    // Each round covers one untouched question: 10 seconds to the time-out, 1 second of pause and
    // 100 ms to spare. After ten of them the match has ended, and without an id there is nothing a
    // score could be sent for, so the app goes back to the menu.
    for (int i = 0; i < 10; ++i) d.advance(11100);
    d.advance(1000);
    for (const auto& req : server.requests) QVERIFY2(!req.target.contains("setMyScore"), req.target.constData());
    QCOMPARE(d.currentScene(), QString("MainMenu"));
  }

  void leavingEndsEveryStep() {
    AppDriver d;
    startSignedIn(d);
    Engine* m = openMatch(d, makeRecord("me000001"));
    QVERIFY(m);
    d.advance(1000);
    // Leaving may or may not delete the engine straight away. The QPointer turns null if it is
    // deleted, and if it lives on it must have stopped everything.
    QPointer<Engine> kept(m);
    varnelle::utils::gotoMenu();
    // Long enough for the rest of the countdown, the 10 seconds of question 1 and the pause after
    // it, so a timer that survived the scene change would have shown itself.
    d.advance(20000);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
    if (kept) {
      QVERIFY(!kept->listening());
      QVERIFY(!kept->counting());
      QVERIFY(!kept->timer->running());
    }
    QVERIFY(!CustomPopUp::isOpen());
  }

  // --- The killed-match upload ---------------------------------------------------

  void killedFileBadInput_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("truncated") << QByteArray(R"([{"userId":"me000001","matchId":"abc12","sco)");
    QTest::newRow("garbage") << QByteArray("\x01\x02 not json at all \xff", 22);
    QTest::newRow("an object, not a list") << QByteArray(R"({"userId":"me000001","matchId":"abc12","score":3})");
    QTest::newRow("empty list") << QByteArray("[]");
    QTest::newRow("no match id") << QByteArray(R"([{"userId":"me000001","score":3}])");
    QTest::newRow("match id with a path") << QByteArray(R"([{"userId":"me000001","matchId":"../users/me","score":3}])");
    // One more than the most a match can give, ten answers of 14 points.
    QTest::newRow("score 141") << QByteArray(R"([{"userId":"me000001","matchId":"abc12","score":141}])");
    QTest::newRow("score negative") << QByteArray(R"([{"userId":"me000001","matchId":"abc12","score":-1}])");
    QTest::newRow("score 2.5") << QByteArray(R"([{"userId":"me000001","matchId":"abc12","score":2.5}])");
    QTest::newRow("score as text") << QByteArray(R"([{"userId":"me000001","matchId":"abc12","score":"12"}])");
    // The entry is well formed but belongs to someone else. It is removed without being sent,
    // since the score would otherwise go out under the session of the signed-in user.
    QTest::newRow("another user's") << QByteArray(R"([{"userId":"someoneElse","matchId":"abc12","score":12}])");
  }
  void killedFileBadInput() {
    QFETCH(QByteArray, contents);
    LocalServer server(
        [](LocalServer::Received& r) { LocalServer::send(r, LocalServer::reply(200, R"({"result":{}})")); });
    AppDriver d;
    startSignedIn(d);
    app().parse->setEndpoint(server.url());
    writeKilled(d, contents);
    varnelle::utils::setScoreOfKilledMatch();
    d.advance(500);
    QVERIFY(server.requests.isEmpty());
    // A file that cannot be used is deleted and not merely skipped, so it does not come up again
    // at each later start.
    QVERIFY(!killed::exists());
    QVERIFY(!killed::uploading());
  }

  void killedFileUpload_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("kept");
    // The file goes once the server has given its final word on the match: accepted, rejected or
    // not found. It stays when the failure says nothing about the match, as with a server error or
    // an expired session, so that the score can be sent later.
    QTest::newRow("accepted") << 200 << QByteArray(R"({"result":{"objectId":"abc12"}})") << false;
    QTest::newRow("rejected match") << 200 << QByteArray(R"({"result":"rejected"})") << false;
    QTest::newRow("match not found") << 400 << QByteArray(R"({"code":141,"error":"Match not found."})") << false;
    QTest::newRow("server error") << 500 << QByteArray(R"({"code":1,"error":"Internal server error."})") << true;
    QTest::newRow("session gone") << 400 << QByteArray(R"({"code":209,"error":"Invalid session token"})") << true;
  }
  void killedFileUpload() {
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(bool, kept);
    QList<QByteArray> bodies;
    bool hold = true;
    QList<LocalServer::Received> waiting;
    // The handler only records the request and keeps it open, which freezes the upload in its
    // middle state. The lists it fills are declared first, because it holds them by reference.
    LocalServer server([&](LocalServer::Received& r) {
      bodies << r.body;
      waiting << r;
    });
    AppDriver d;
    startSignedIn(d);
    app().parse->setEndpoint(server.url());
    writeKilled(d, R"([{"userId":"me000001","matchId":"abc12","score":37}])");
    varnelle::utils::setScoreOfKilledMatch();
    QVERIFY(d.waitUntil([&] { return !bodies.isEmpty(); }));
    QCOMPARE(busyText(), QString("Submitting Score"));
    // One upload at a time: the match screen's build and the start ask again meanwhile.
    varnelle::utils::setScoreOfKilledMatch();
    d.advance(200);
    // Still one request after the second call: while uploading() holds, a further call returns
    // without sending, so a score is not submitted twice.
    QCOMPARE(bodies.size(), 1);
    const QJsonObject sent = QJsonDocument::fromJson(bodies.first()).object();
    QCOMPARE(sent.value("matchId").toString(), QString("abc12"));
    QCOMPARE(sent.value("matchScore").toInt(), 37);
    hold = false;
    LocalServer::send(waiting.first(), LocalServer::reply(status, reply));
    QVERIFY(d.waitUntil([&] { return !killed::uploading(); }));
    QCOMPARE(killed::exists(), kept);
    QVERIFY(busyText().isEmpty());
    Q_UNUSED(hold);
  }

  // --- The random search against the backend --------------------------------------

  void joinsAWaitingMatchAndBothScoresArrive() {
    AppDriver d;
    const auto [me, other] = twoPlayers(d, "Bilal Khan");
    d.start();
    d.advance(300);
    // The opponent opens the match and is therefore player1; the user joins it and becomes
    // player2. The scores checked at the end follow from this: 140 in player2Score and 61 in
    // player1Score.
    const QJsonObject waiting = runAs(other, "joinRandomNewGame",
                                      {{"categoryName", "Vocabulary"}, {"chapterNo", 1}, {"data", positions(kWords)}})
                                    .toObject();
    QVERIFY(waiting.value("isWaiting").toBool());
    const QString matchId = waiting.value("objectId").toString();
    d.stop();

    FindingOverlay* search = startSearchAtHome(d, me);
    QVERIFY(search);
    home()->roundButtonAction("random");
    QVERIFY(search->isFindingAnimPlaying());
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "Match"; }, 20000));
    QVERIFY(!search || !search->isFindingAnimPlaying());
    Engine* m = engine();
    QVERIFY(m);
    QCOMPARE(m->matchId(), matchId);
    pastCountdown(d);
    for (int i = 1; i <= 10; ++i) {
      // The words the opponent's search drew.
      QCOMPARE(m->asked().Id, kWords[i - 1]);
      touchRow(d, m, 1);
      d.advance(1100);
    }
    QCOMPARE(m->total(), 140);
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MatchResult"; }, 20000));
    // The opponent submits too: the match is over with both scores.
    const QJsonObject done = runAs(other, "setMyScore", {{"matchId", matchId}, {"matchScore", 61}}).toObject();
    QCOMPARE(done.value("player2Score").toDouble(), 140.0);
    QCOMPARE(done.value("player1Score").toDouble(), 61.0);
    QCOMPARE(done.value("isCurrent").toString(), QString("false"));
  }

  void waitsAndFindsTheOpponentAtTheTimeOut() {
    AppDriver d;
    const auto [me, other] = twoPlayers(d, "Bilal Khan");
    FindingOverlay* search = startSearchAtHome(d, me);
    home()->roundButtonAction("random");
    // The id is set only once the backend has answered that the match waits. The opponent must not
    // join earlier, or it would open a second match instead of this one.
    QVERIFY(d.waitUntil([&] { return !search->waitingMatchId().isEmpty(); }, 20000));
    const QString matchId = search->waitingMatchId();
    const QJsonObject joined = runAs(other, "joinRandomNewGame",
                                     {{"categoryName", "Vocabulary"}, {"chapterNo", 1}, {"data", positions(kWords)}})
                                   .toObject();
    QCOMPARE(joined.value("objectId").toString(), matchId);
    QVERIFY(!joined.value("isWaiting").toBool());
    // The countdown runs down to 00:00; the decision starts with it.
    QStringList seen;
    // Steps one second at a time and notes each text before advancing, so the last one noted is
    // 00:01, while 00:00 is checked after the loop. The loop ends on secondsLeft, which reaches 0
    // together with the text.
    while (search->secondsLeft() > 0) {
      seen << search->countdownText->text();
      d.advance(1000);
    }
    QVERIFY(seen.contains("00:01"));
    QCOMPARE(search->countdownText->text(), QString("00:00"));
    QCOMPARE(busyText(), QString("Preparing quiz"));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "Match"; }, 20000));
    Engine* m = engine();
    QVERIFY(m);
    QCOMPARE(m->matchId(), matchId);
    // A quit after one right answer submits what was scored.
    pastCountdown(d);
    QVERIFY(m->listening());
    touchRow(d, m, 1);
    QCOMPARE(m->total(), 14);
    d.advance(1100);
    // A suspend keeps the running total; the score accepted for the match makes it stale.
    d.sendSystemEvent("applicationSuspend");
    d.sendSystemEvent("applicationResume");
    // Checked before the quit to make sure there is a file to remove. Once the score for this
    // match is accepted, the stored total would only send it a second time, so the file has to be
    // gone at the menu.
    QVERIFY(killed::exists());
    d.pressBack();
    d.advance(300);
    QVERIFY(answerAlert(d, 1));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 20000));
    QVERIFY(!killed::exists());
    const QJsonObject got = runAs(other, "getMatch", {{"matchId", matchId}}).toObject();
    // Here the user opened the match and is player1, the reverse of the test above.
    QCOMPARE(got.value("player1Score").toDouble(), 14.0);
  }

  void timeOutWithoutOpponent() {
    AppDriver d;
    const auto [me, other] = twoPlayers(d, "Late Comer");
    FindingOverlay* search = startSearchAtHome(d, me);
    QStringList events;
    // Calls the search directly instead of through the home button, so that the test receives its
    // outcome events itself.
    search->createRandomMatch([&](const QString& e) { events << e; });
    QVERIFY(d.waitUntil([&] { return !search->waitingMatchId().isEmpty(); }, 20000));
    d.advance(10000);
    QVERIFY(d.waitUntil([&] { return CustomPopUp::isOpen(); }, 20000));
    d.advance(300);
    QCOMPARE(alertText(), QString("Varnelle / We could not find online opponent. Please try again!"));
    // Exactly one event, so the caller does not handle the end of the search twice.
    QCOMPARE(events, QStringList{"cancel"});
    QVERIFY(!search->isFindingAnimPlaying());
    QVERIFY(!search->isVisible());
    // The waiting match was withdrawn: the next searcher waits on its own.
    const QJsonObject next = runAs(other, "joinRandomNewGame",
                                   {{"categoryName", "Vocabulary"}, {"chapterNo", 1}, {"data", positions(kWords)}})
                                 .toObject();
    QVERIFY(next.value("isWaiting").toBool());
    // Withdraws the match this check has just opened, so that no later test joins it.
    runAs(other, "matchOrDelete", {{"matchId", next.value("objectId").toString()}, {"isCancel", true}});
  }

  void cancelAfterAnOpponentJoined() {
    AppDriver d;
    const auto [me, other] = twoPlayers(d, "Bilal Khan");
    FindingOverlay* search = startSearchAtHome(d, me);
    QStringList events;
    search->createRandomMatch([&](const QString& e) { events << e; });
    QVERIFY(d.waitUntil([&] { return !search->waitingMatchId().isEmpty(); }, 20000));
    const QString matchId = search->waitingMatchId();
    // The search has not been told of this join. It learns of it when the cancel is tried, which
    // is why an alert appears instead of the search simply ending.
    runAs(other, "joinRandomNewGame", {{"categoryName", "Vocabulary"}, {"chapterNo", 1}, {"data", positions(kWords)}});
    d.advance(600);
    QVERIFY(search->cancelButton->isVisible());
    QVERIFY(d.tap(search->cancelButton));
    QVERIFY(d.waitUntil([&] { return CustomPopUp::isOpen(); }, 20000));
    d.advance(300);
    QCOMPARE(alertText(),
             QString("Varnelle / Bilal Khan has joined the quiz, if you cancel you may lose. Do you want to play?"));
    // Answer 1 leaves in spite of the warning. The match has already begun for the opponent and
    // cannot be withdrawn, so the event is "left" and not the "cancel" of a search that found
    // nobody.
    QVERIFY(answerAlert(d, 1));
    QVERIFY(d.waitUntil([&] { return events.contains("left"); }, 20000));
    const QJsonObject got = runAs(other, "getMatch", {{"matchId", matchId}}).toObject();
    QCOMPARE(got.value("player1Score").toDouble(), 0.0);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
  }

  void pushRoadOpensTheJoinedMatch() {
    AppDriver d;
    const auto [me, other] = twoPlayers(d, "Bilal Khan");
    FindingOverlay* search = startSearchAtHome(d, me);
    home()->roundButtonAction("random");
    QVERIFY(d.waitUntil([&] { return !search->waitingMatchId().isEmpty(); }, 20000));
    const QString matchId = search->waitingMatchId();
    runAs(other, "joinRandomNewGame", {{"categoryName", "Vocabulary"}, {"chapterNo", 1}, {"data", positions(kWords)}});
    // Takes the user to the match without waiting for the countdown to end. The search has to stop
    // first; otherwise its time-out would make a second decision about the same match.
    varnelle::MainMenu::removeTimerAndGotoMatchScene(matchId, "Bilal Khan has joined");
    QVERIFY(!search->isFindingAnimPlaying());
    QCOMPARE(busyText(), QString("Preparing quiz"));
    QVERIFY(!CustomPopUp::isOpen());
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "Match"; }, 20000));
    QCOMPARE(engine()->matchId(), matchId);
  }

  void leavingDuringTheSearchWithdrawsTheLateMatch() {
    AppDriver d;
    const auto [me, other] = twoPlayers(d, "Bilal Khan");
    FindingOverlay* search = startSearchAtHome(d, me);
    QStringList events;
    search->createRandomMatch([&](const QString& e) { events << e; });
    // The screen goes before the join reply has come.
    composer::gotoScene("Lessons", {});
    QVERIFY(d.waitUntil([&] { return d.logged("withdrawn"); }, 20000));
    d.advance(2000);
    // Goes past the ten seconds of the search, so a countdown still running would have opened the
    // match or shown its alert by now. The callback belongs to the screen that was left and must
    // stay silent.
    d.advance(12000);
    QVERIFY(d.currentScene() != "Match");
    QVERIFY(!CustomPopUp::isOpen());
    QVERIFY(events.isEmpty());
    // Nothing of the user's waits any more: the next searcher makes its own match.
    QTest::qWait(500);
    const QJsonObject next = runAs(other, "joinRandomNewGame",
                                   {{"categoryName", "Vocabulary"}, {"chapterNo", 1}, {"data", positions(kWords)}})
                                 .toObject();
    QVERIFY(next.value("isWaiting").toBool());
    runAs(other, "matchOrDelete", {{"matchId", next.value("objectId").toString()}, {"isCancel", true}});
  }

  // --- Bad join replies -------------------------------------------------------------

  void badJoinReplies_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("a list") << QByteArray(R"({"result":[{"objectId":"m1","isWaiting":false}]})");
    QTest::newRow("an empty object") << QByteArray(R"({"result":{}})");
    QTest::newRow("a missing player") << QByteArray(
        R"({"result":{"objectId":"m1","isWaiting":false,"player1":{"objectId":"o"},"matchChapterNo":1,"matchData":[1,2,3,4,5,6,7,8,9,10]}})");
    // Chapter 55 is a valid number and lies in lesson 6, which is not installed. Both players are
    // present, so the lesson is the only ground for refusal.
    QTest::newRow("a lesson not on the device") << QByteArray(
        R"({"result":{"objectId":"m1","isWaiting":false,"player1":{"objectId":"o"},"player2":{"objectId":"me000001"},"matchChapterNo":55,"matchData":[1,2,3,4,5,6,7,8,9,10]}})");
    QTest::newRow("an out-of-range chapter") << QByteArray(
        R"({"result":{"objectId":"m1","isWaiting":false,"player1":{"objectId":"o"},"player2":{"objectId":"me000001"},"matchChapterNo":"1 OR 1=1","matchData":[1,2,3,4,5,6,7,8,9,10]}})");
  }
  void badJoinReplies() {
    QFETCH(QByteArray, reply);
    // Only the join gets the bad reply. Other calls the app makes meanwhile receive a plain empty
    // result, so the refusal can be traced to the join alone.
    LocalServer server([&](LocalServer::Received& r) {
      LocalServer::send(
          r, LocalServer::reply(200, r.target.contains("joinRandomNewGame") ? reply : QByteArray(R"({"result":{}})")));
    });
    AppDriver d;
    d.start();
    d.waitUntil([&] { return d.currentScene() == "MainMenu" && home(); });
    d.advance(300);
    app().parse->saveUserCredentials({{"sessionToken", "r:fake"}, {"userObjId", "me000001"}, {"name", "Me"}});
    app().parse->setEndpoint(server.url());
    auto* search = qobject_cast<FindingOverlay*>(home()->animator);
    QVERIFY(search);
    search->createRandomMatch();
    // A refused reply has to end the search and hide the overlay, not leave the user in front of a
    // countdown with no match behind it. The log line tells this ending from an ordinary cancel or
    // time-out.
    QVERIFY(d.waitUntil([&] { return !search->isFindingAnimPlaying(); }, 10000));
    d.advance(1000);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
    QVERIFY(!search->isVisible());
    QVERIFY(d.logged("the random match is refused"));
  }

  void searchShots() {
    for (const auto& [model, size] :
         {std::pair{QString("Android"), QSize(720, 1280)}, std::pair{QString("Android"), QSize(480, 800)},
          std::pair{QString("iPad"), QSize(1536, 2048)}}) {
      LocalServer server([](LocalServer::Received&) {});  // the join reply never comes
      AppDriver d;
      Persona p;
      p.model = model;
      p.screen = size;
      d.start(p);
      d.waitUntil([&] { return d.currentScene() == "MainMenu" && home(); });
      d.advance(300);
      app().parse->saveUserCredentials(
          {{"sessionToken", "r:fake"}, {"userObjId", "me000001"}, {"name", "Ayesha Rahman"}, {"userPhotoTag", 2}});
      app().parse->setEndpoint(server.url());
      auto* search = qobject_cast<FindingOverlay*>(home()->animator);
      search->createRandomMatch();
      // One full second has passed of the ten, hence 00:09, and by now the cancel button has
      // appeared.
      d.advance(1300);
      QCOMPARE(search->countdownText->text(), QString("00:09"));
      QVERIFY(search->cancelButton->isVisible());
      QVERIFY(d.findText("Searching an opponent."));
      QVERIFY(d.screenshot(AppDriver::shotPath(QString("search-%1x%2").arg(size.width()).arg(size.height()))));
      // Cancel before any reply: the overlay goes without an alert.
      QVERIFY(d.tap(search->cancelButton));
      d.advance(600);
      QVERIFY(!search->isVisible());
      QVERIFY(!CustomPopUp::isOpen());
    }
  }
};

// Supplies main() with the application object and runs the slots of MatchTest. The .moc file is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(MatchTest)
#include "test_match.moc"
