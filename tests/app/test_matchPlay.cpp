// The match: the record as the app reads it, the match screen and its engine (questions,
// the touch protocol, the timer and the points, the countdown, the quit question, the
// killed-match file and its upload).
#include <QtTest>

#include <QTimeZone>

#include <random>

#include "match_fixtures.h"
#include "modules/OpponentPhoto.h"
#include "modules/matchRecord.h"
#include "study_fixtures.h"
#include "support/localServer.h"
#include "utilities/CustomPopUp.h"
#include "utilities/NavBar.h"
#include "utilities/cloud.h"
#include "utilities/colors.h"
#include "utilities/timerDial.h"
#include "utilities/utils.h"

using namespace matchfixtures;
using varnelle::COLORS;
using varnelle::CustomPopUp;
namespace fx = studyfixtures;
namespace record = varnelle::matchRecord;

namespace {
// Killed-match files that are never sent, by name.
QList<std::pair<const char*, QByteArray>> badKilledFiles() {
  // Each entry from "no match id" on is a well-formed list with one thing wrong, so a failing row
  // names the check that let it through. 141 is one more than a match can give: ten answers at 14
  // points each make 140. The last entry is valid in itself and is held back only because its
  // userId is not the signed-in me000001.
  return {
      {"truncated", QByteArray("[{\"userId\":\"me000001\",\"matchId\":\"abc12\",\"sco")},
      {"garbage", QByteArray("\x01\x02 not json at all \xff", 20)},
      {"an object, not a list", QByteArray(R"({"userId":"me000001","matchId":"abc12","score":3})")},
      {"empty list", QByteArray("[]")},
      {"no match id", QByteArray(R"([{"userId":"me000001","score":3}])")},
      {"match id with a path", QByteArray(R"([{"userId":"me000001","matchId":"../users/me","score":3}])")},
      {"score 141", QByteArray(R"([{"userId":"me000001","matchId":"abc12","score":141}])")},
      {"score negative", QByteArray(R"([{"userId":"me000001","matchId":"abc12","score":-1}])")},
      {"score 2.5", QByteArray(R"([{"userId":"me000001","matchId":"abc12","score":2.5}])")},
      {"score as text", QByteArray(R"([{"userId":"me000001","matchId":"abc12","score":"12"}])")},
      {"another user's", QByteArray(R"([{"userId":"someoneElse","matchId":"abc12","score":12}])")},
  };
}

}  // namespace

// Qt Test runs each private slot as a test and calls the slot once per row when a slot of the same
// name with _data exists. Tests that need the app build their own AppDriver, so no match state
// passes from one to the next. QVERIFY and QCOMPARE return from the slot on failure, so whatever a
// test must put back has to be put back before its checks.
class MatchPlayTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once, before the first test. Qt builds its per-application data paths from this name, so
  // it has to be set before any test starts the app.
  void initTestCase() { QCoreApplication::setApplicationName("varnelle-tests"); }

  // --- The record ---------------------------------------------------------------

  void playerKeysAndStates_data() {
    // "fields" is the match record, "own" the key the signed-in user holds in it. "theirTurn" and
    // "outcome" are checked in every state, so a match still running or waiting expects Tie as its
    // outcome.
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<QString>("own");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("theirTurn");
    QTest::addColumn<int>("outcome");
    using S = record::State;
    using O = record::Outcome;
    const QJsonObject meP2{{"objectId", "me000001"}}, other{{"objectId", "x"}};
    // Without isWaiting in the record the match counts as waiting. The user is player2 only when
    // that player's objectId is the signed-in one; the next two rows fall back to player1 for a
    // stranger and for a missing player2.
    QTest::newRow("player2 is me, waiting absent")
        << QJsonObject{{"player2", meP2}} << "player2" << int(S::Waiting) << false << int(O::Tie);
    QTest::newRow("player2 another user") << QJsonObject{{"player2", other}, {"isWaiting", false}} << "player1"
                                          << int(S::Running) << false << int(O::Tie);
    QTest::newRow("no player2") << QJsonObject{{"isWaiting", true}} << "player1" << int(S::Waiting) << false
                                << int(O::Tie);
    // The score is the text "0". It has to count as a score already given, which makes it the
    // opponent's turn; a test for a non-zero value would leave the turn with the user.
    QTest::newRow("forfeit 0 makes the score present")
        << QJsonObject{{"player2", meP2}, {"isWaiting", false}, {"player2Score", "0"}} << "player2" << int(S::Running)
        << true << int(O::Tie);
    // gameStatus holds the key of the winner, so the same "player2" is a win here, where the user
    // is player2, and a loss in the next row, where the user is player1. The two rows also cover
    // isCurrent as text and as a boolean.
    QTest::newRow("isCurrent text false, won")
        << QJsonObject{{"player2", meP2}, {"isCurrent", "false"}, {"gameStatus", "player2"}} << "player2"
        << int(S::Over) << false << int(O::Win);
    QTest::newRow("isCurrent boolean false, lost")
        << QJsonObject{{"player2", other}, {"isCurrent", false}, {"gameStatus", "player2"}} << "player1" << int(S::Over)
        << false << int(O::Loss);
    // Only a false value ends the match. The text "true" and the empty text of the next row both
    // leave it running, even with a gameStatus present.
    QTest::newRow("isCurrent true text is running")
        << QJsonObject{{"isCurrent", "true"}, {"isWaiting", false}, {"gameStatus", "tie"}} << "player1"
        << int(S::Running) << false << int(O::Tie);
    QTest::newRow("isCurrent empty text")
        << QJsonObject{{"isCurrent", ""}, {"isWaiting", false}} << "player1" << int(S::Running) << false << int(O::Tie);
  }
  void playerKeysAndStates() {
    QFETCH(QJsonObject, fields);
    QFETCH(QString, own);
    QFETCH(int, state);
    QFETCH(bool, theirTurn);
    QFETCH(int, outcome);
    // The user must be signed in before the record is read: ownKey compares player2's objectId
    // with the current user, and the state, turn and outcome are seen from that side.
    AppDriver d;
    startSignedIn(d);
    QCOMPARE(record::ownKey(fields), own);
    QCOMPARE(record::opponentKey(fields), own == "player1" ? QString("player2") : QString("player1"));
    QCOMPARE(int(record::state(fields)), state);
    QCOMPARE(record::isTheirTurn(fields), theirTurn);
    QCOMPARE(int(record::outcome(fields)), outcome);
  }

  void replyShapes() {
    // Only an object with something in it is a match record. A list, an empty object, the text
    // "rejected" and null all give nothing, so a caller has to test the result before using it.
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
    // Only player1 has written, so asking for player2's message gives nothing. The date carries
    // half a second, 10:00:00.500, and the message time is whole seconds, so the expected value is
    // that of 10:00:00 exactly.
    const auto m = record::message(chat, "player1");
    QVERIFY(m && m->time);
    QCOMPARE(*m->time, QDateTime(QDate(2024, 3, 1), QTime(10, 0), QTimeZone::utc()).toSecsSinceEpoch());
    QVERIFY(!record::message(chat, "player2"));
    QCOMPARE(record::challengeText(chat), QString());
  }

  void playChecks_data() {
    QTest::addColumn<QJsonValue>("chapter");
    QTest::addColumn<QJsonValue>("data");
    QTest::addColumn<int>("played");  // the chapter played; 0: refused
    // The valid list the other rows start from. "with" changes one entry of a copy, so each such
    // row differs from the plain one in a single position and "ten" itself stays as it was.
    QJsonArray ten = positions(kWords);
    auto with = [&](int i, const QJsonValue& v) {
      QJsonArray a = ten;
      a[i] = v;
      return a;
    };
    QJsonArray twentyOne = ten;
    twentyOne[9] = 21;
    QTest::newRow("plain") << QJsonValue(12) << QJsonValue(ten) << 12;
    // A missing chapter is played as chapter 1, but a chapter that is present and wrong, such as 0
    // in the next row, is refused and not replaced by 1.
    QTest::newRow("chapter absent plays 1") << QJsonValue(QJsonValue::Undefined) << QJsonValue(ten) << 1;
    QTest::newRow("chapter 0") << QJsonValue(0) << QJsonValue(ten) << 0;
    QTest::newRow("chapter 301") << QJsonValue(301) << QJsonValue(ten) << 0;
    QTest::newRow("chapter 2.5") << QJsonValue(2.5) << QJsonValue(ten) << 0;
    QTest::newRow("chapter as text") << QJsonValue("7") << QJsonValue(ten) << 0;
    QTest::newRow("chapter as text with SQL") << QJsonValue("1; DROP TABLE Lesson01") << QJsonValue(ten) << 0;
    QTest::newRow("nine words") << QJsonValue(5) << QJsonValue(QJsonArray{1, 2, 3, 4, 5, 6, 7, 8, 9}) << 0;
    QTest::newRow("a word twice") << QJsonValue(5) << QJsonValue(with(1, 3)) << 0;
    QTest::newRow("position 0") << QJsonValue(5) << QJsonValue(with(0, 0)) << 0;
    // The upper limit depends on the chapter: 170 has 25 words and 171 has 20. So 26 is the first
    // position refused in the one and 21 in the other, although 21 would fit chapter 170.
    QTest::newRow("position 26 in a chapter of 25") << QJsonValue(170) << QJsonValue(with(0, 26)) << 0;
    QTest::newRow("position 21 in a chapter of 20") << QJsonValue(171) << QJsonValue(twentyOne) << 0;
    QTest::newRow("position 25 fits chapter 170") << QJsonValue(170) << QJsonValue(ten) << 170;
    QTest::newRow("a position as text") << QJsonValue(5) << QJsonValue(with(2, "4")) << 0;
    QTest::newRow("data not a list") << QJsonValue(5) << QJsonValue("1,2,3") << 0;
  }
  void playChecks() {
    QFETCH(QJsonValue, chapter);
    QFETCH(QJsonValue, data);
    QFETCH(int, played);
    QJsonObject r{{"objectId", "abc"}, {"matchData", data}};
    // An undefined chapter leaves the key out of the record, which is the "absent" case; a null
    // value there would be a different input.
    if (!chapter.isUndefined()) r["matchChapterNo"] = chapter;
    QString why;
    const auto p = record::playOf(r, &why);
    // A refused record is compared as chapter 0, which no playable record can have, so one column
    // covers both results. A refusal must also fill in the reason, since the caller has nothing
    // else to log.
    QCOMPARE(p ? p->chapter : 0, played);
    if (!p) QVERIFY(!why.isEmpty());
  }

  void missingWordsAreDrawn() {
    // With no matchData the ten words are drawn at random, so the test checks what holds for every
    // draw: ten positions, no repeats, each from 1 to 20. Chapter 171 is used because it is a
    // short one; a draw from 1 to 25 would go out of range here.
    const auto p = record::playOf({{"matchChapterNo", 171}});
    QVERIFY(p);
    QCOMPARE(p->positions.size(), 10);
    QCOMPARE(QSet<int>(p->positions.begin(), p->positions.end()).size(), 10);
    for (int w : p->positions) QVERIFY(w >= 1 && w <= 20);
    // The record has no objectId. That does not stop it from being played; it only leaves the
    // match id empty.
    QVERIFY(p->matchId.isEmpty());
  }

  // --- The match screen and engine -----------------------------------------------

  void badRecordsAreNotPlayed_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::newRow("chapter 0") << QJsonObject{{"matchChapterNo", 0}};
    QTest::newRow("chapter 999") << QJsonObject{{"matchChapterNo", 999}};
    QTest::newRow("chapter text") << QJsonObject{{"matchChapterNo", "3"}};
    QTest::newRow("eleven words") << QJsonObject{{"matchData", QJsonArray{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}};
    // Lessons hold ten chapters each, so chapter 25 belongs to lesson 3, which this test does not
    // install. The record itself is valid; it is the missing lesson that stops the match.
    QTest::newRow("lesson not on the device") << QJsonObject{{"matchChapterNo", 25}};
  }
  void badRecordsAreNotPlayed() {
    QFETCH(QJsonObject, changes);
    AppDriver d;
    startSignedIn(d);
    QJsonObject r = makeRecord("me000001");
    // Each row replaces single fields of a playable record, so the refusal can come only from the
    // changed field.
    for (auto it = changes.begin(); it != changes.end(); ++it) r[it.key()] = it.value();
    QVERIFY(!openMatch(d, r));
    // Time passes before the scene is checked, so a scene change that was only delayed would still
    // be caught.
    d.advance(600);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
    QVERIFY(d.logged("the match is not played"));
  }

  void screenShowsTheMatch() {
    // One phone shape in two sizes and a tablet, each with a fresh app. The sign-in is written out
    // here because the model and the screen size have to be set before the start.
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
      // Together with the 1200 ms above this is 4800 ms, enough for the countdown to end and the
      // first question to show.
      d.advance(3600);
      QVERIFY(d.findText("Chapter 3"));
      QVERIFY(d.findText("Zaina..."));
      QVERIFY(d.findText("1/10"));
      d.advance(2000);
      // The finger stays down, so the screenshot shows the row as marked under a touch. The
      // release follows after it.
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

  void opponentWithoutAName_data() {
    QTest::addColumn<QJsonValue>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a name") << QJsonValue("Ali") << "Ali";
    // The fallback word is cut like a long name, to five letters and three dots, while "Ali" is
    // short enough to be shown whole. The username "zq" in the record is not used in place of the
    // name.
    QTest::newRow("an empty name") << QJsonValue("") << "Oppon...";
    QTest::newRow("no name") << QJsonValue(QJsonValue::Undefined) << "Oppon...";
  }
  void opponentWithoutAName() {
    QFETCH(QJsonValue, name);
    QFETCH(QString, shown);
    AppDriver d;
    startSignedIn(d);
    QJsonObject r = makeRecord("me000001", 3);
    QJsonObject them{{"objectId", "other1"}, {"username", "zq"}};
    if (!name.isUndefined()) them["name"] = name;
    r["player1"] = them;
    QVERIFY(openMatch(d, r));
    pastCountdown(d);
    QVERIFY(d.findText(shown));
  }

  // The rows' places and the wrong rows of a question come from one seeding: seeded twice
  // in one second, the two draws would be bound to each other.
  void placesAndWrongRowsShareOneSeeding() {
    AppDriver d;
    startSignedIn(d);
    // The source notes the size of each draw, in a new list for each seeding. One list in "runs"
    // therefore means one seeding. The clock stands still, so two seeds taken from the time would
    // be equal.
    std::mt19937 engine;
    QList<QList<int>> runs;
    varnelle::utils::setClock([] { return QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc()); });
    varnelle::utils::setRandomSource({[&](quint32 s) {
                                        engine.seed(s);
                                        runs.append(QList<int>{});
                                      },
                                      [&](int count) {
                                        // A draw made before any seeding has no list to go into;
                                        // without this test last() would be called on an empty
                                        // list.
                                        if (!runs.isEmpty()) runs.last() << count;
                                        return std::uniform_int_distribution<int>(0, count - 1)(engine);
                                      }});
    Engine* m = openMatch(d, makeRecord("me000001", 3));
    // The source and the clock are put back before the first check. A failed check returns at once
    // and would otherwise leave the app with lambdas that refer to this function's dead locals.
    varnelle::utils::setRandomSource({});
    varnelle::utils::setClock({});
    QVERIFY(m);
    // Four places, then the 24 other words of the chapter.
    QList<int> both{4, 3, 2, 1};
    // A shuffle draws from a range that shrinks by one each time: 4, 3, 2, 1 for the four places,
    // then 24 down to 1 for the 25 words of the chapter less the asked one.
    for (int i = 24; i >= 1; --i) both << i;
    QCOMPARE(runs, QList<QList<int>>{both});
  }

  // The score goes 1000 ms after the last answer is locked, under "Submitting score"; by
  // the reply the user sees the result, is told the opponent rejected the match, or stays
  // on question 10 (the offline alert for a lost connection).
  void lastSubmission_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("alert");
    QTest::newRow("accepted") << 200
                              << QByteArray(R"({"result":{"objectId":"m0Atch1","player1":{"objectId":"other1"},)"
                                            R"("player2":{"objectId":"me000001"},"isWaiting":false}})")
                              << "MatchResult" << QString();
    QTest::newRow("rejected") << 200 << QByteArray(R"({"result":"rejected"})") << "MainMenu"
                              << "Varnelle / Your opponet has rejected this quiz. You cannot complete this quiz.";
    QTest::newRow("refused") << 400 << QByteArray(R"({"code":141,"error":"Nobody has joined this match yet."})")
                             << "Match" << QString();
    // The status -1 is no HTTP status: it tells the test to take the server away instead of
    // answering.
    QTest::newRow("lost connection") << -1 << QByteArray() << "Match"
                                     << "Alert / oh, It seams that internet connection is offline, please connect "
                                        "inernet and try again.";
  }
  void lastSubmission() {
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, scene);
    QFETCH(QString, alert);
    // The score request is kept unanswered so that the state while it is under way can be checked;
    // every other request is answered at once. The server sits in a unique_ptr so that the
    // lost-connection row can destroy it with the request still open.
    QList<LocalServer::Received> held;
    auto server = std::make_unique<LocalServer>([&](LocalServer::Received& r) {
      if (r.target.endsWith("setMyScore"))
        held << r;
      else
        LocalServer::send(r, LocalServer::reply(200, R"({"result":{}})"));
    });
    AppDriver d;
    startSignedIn(d);
    standIn({"MatchResult"});
    app().parse->setEndpoint(server->url());
    Engine* m = openMatch(d, makeRecord("me000001"));
    QVERIFY(m);
    pastCountdown(d);
    // Nine right answers at 14 points, each followed by more than the 1000 ms that the next
    // question takes to come. The tenth answer, on row 2, is wrong and adds nothing, so the score
    // sent is 9 x 14 = 126.
    for (int i = 1; i < 10; ++i) {
      touchRow(d, m, 1);
      d.advance(1100);
    }
    QCOMPARE(m->progress->text(), QString("10/10"));
    touchRow(d, m, 2);
    // 900 ms after the answer nothing may have started; 200 ms more crosses the 1000 ms mark.
    d.advance(900);
    QVERIFY(!m->submitting());
    QVERIFY(busyText().isEmpty());
    QVERIFY(held.isEmpty());
    d.advance(200);
    QVERIFY(m->submitting());
    QVERIFY(d.waitUntil([&] { return !held.isEmpty(); }, 5000));
    QCOMPARE(busyText(), QString("Submitting score"));
    QCOMPARE(QJsonDocument::fromJson(held.first().body).object().value("matchScore").toInt(), 126);
    if (status < 0)
      server.reset();
    else
      LocalServer::send(held.first(), LocalServer::reply(status, reply));
    QVERIFY(d.waitUntil([&] { return !m->submitting(); }, 5000));
    d.advance(400);
    QCOMPARE(alertText(), alert);
    if (!alert.isEmpty()) QVERIFY(answerAlert(d, 1));
    d.advance(700);
    QCOMPARE(d.currentScene(), scene);
    QVERIFY(busyText().isEmpty());
    // After a failure that keeps the match open the engine must still be on question 10, neither
    // moved on to an eleventh nor set back.
    if (scene == "Match") {
      QCOMPARE(m->progress->text(), QString("10/10"));
      QCOMPARE(m->index(), 10);
    }
  }

  // The points follow the number on the dial, not the exact time. The rows fit 10 + (shown - 1) /
  // 2 in whole numbers: 10 and 9 both give 14, 8 gives 13 and 1 gives 10.
  void pointsByTheTimer_data() {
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
    // The extra 20 ms put the touch just after the tick, so that the dial already shows the row's
    // number.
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
      // Ids count through the lesson, 25 to a chapter, so a word of chapter 2 has the Id 25 + its
      // position. The words must be asked in the order of the record, because the opponent plays
      // the same list.
      QCOMPARE(m->asked().Id, 25 + kWords[i - 1]);
      QCOMPARE(m->progress->text(), QString("%1/10").arg(i));
      // Three different wrong rows, none of them the asked word.
      QSet<int> ids{m->shownIn(1).Id, m->shownIn(2).Id, m->shownIn(3).Id, m->shownIn(4).Id};
      QCOMPARE(ids.size(), 4);
      touchRow(d, m, 1);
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
    QCOMPARE(rowOf(m, 3).rect->fill().color, COLORS.red);
    QVERIFY(m->answered());
    // The touch marks the row but does not stop the timer: only the release locks an answer. The
    // ten seconds run out with the finger still down, and 50 ms are added to be past the last
    // tick.
    d.advance(10050);
    QVERIFY(!m->listening());
    d.advance(1000);
    QCOMPARE(m->index(), 2);
    const QPointF c = AppDriver::centreOf(rowOf(m, 3).rect);
    // This release belongs to a touch that began on question 1. It must not count as an answer to
    // question 2, which now stands in the same place.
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
    // Chapters 1 to 170 have 25 words, so a picture's number is (chapter - 1) x 25 + position: 169
    // x 25 + 1 = 4226. The id starts again in each lesson: chapter 170 is the tenth of lesson 17,
    // giving 9 x 25 + 1 = 226, and chapter 171 opens lesson 18 with 1.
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
    // Lesson 1 is read from the app's assets; any other has to be installed first or the match is
    // refused. Only the chapter in play is installed.
    if (lesson > 1) fx::installLesson(d.documents(), lesson, {varnelle::words::chapterInLesson(chapter)});
    app().parse->saveUserCredentials({{"sessionToken", "r:fake"}, {"userObjId", "me000001"}, {"name", "Me"}});
    // The position under test comes first, so it is the word of question 1. The rest is filled
    // from 1 upwards without repeating it: position 7 gives 7, 1, 2, 3, 4, 5, 6, 8, 9, 10.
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
    // Long enough for the countdown to run out under the open question. Listening may begin only
    // with the answer "No", button 2, and then with the full ten seconds.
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
    // The next question is due 1000 ms after the answer, so it falls due while the quit question
    // is open. It is held back, and "No" brings it at once with a fresh timer.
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
    // Suspending writes the points so far to the killed-match file. Coming back does not remove
    // it, so it can still be read here, and the next suspend replaces the entry with the new
    // total: 14, then 28.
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
    QCOMPARE(entry->score, 28);
  }

  void recordWithoutIdSendsNoScore() {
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
    // Nobody touches the screen: each question takes ten seconds to time out and one more to move
    // on, with 100 ms to spare. Without a match id there is nothing to send the score for, so the
    // match ends in the menu.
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
    // The engine may be deleted with its scene or live on for a while. The QPointer turns null in
    // the first case; in the second, the engine must have stopped everything.
    QPointer<Engine> kept(m);
    varnelle::utils::gotoMenu();
    // Longer than the rest of the countdown and a whole question, so any step left behind would
    // have run by now.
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
    for (const auto& [name, contents] : badKilledFiles()) QTest::newRow(name) << contents;
  }
  // A file that cannot be sent is not sent, and stays: a newer match replaces it, and a
  // file of another user waits for that user.
  void killedFileBadInput() {
    QFETCH(QByteArray, contents);
    LocalServer server(
        [](LocalServer::Received& r) { LocalServer::send(r, LocalServer::reply(200, R"({"result":{}})")); });
    AppDriver d;
    startSignedIn(d);
    // The endpoint is set before the upload is asked for, so a request sent by mistake would reach
    // this server and be counted.
    app().parse->setEndpoint(server.url());
    writeKilled(d, contents);
    varnelle::utils::setScoreOfKilledMatch();
    d.advance(500);
    QVERIFY(server.requests.isEmpty());
    QVERIFY(killed::exists());
    // The file is compared byte for byte: it must be neither deleted nor rewritten. Either log
    // text will do, as a file of another user is reported differently from one that cannot be
    // used.
    QCOMPARE(readKilled(d), contents);
    QVERIFY(d.logged("nothing is sent") || d.logged("kept for that user"));
    QVERIFY(!killed::uploading());
  }

  void killedFileUpload_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("kept");
    // "kept" tells whether the file is still there afterwards. It goes once the server has settled
    // the score, even by rejecting the match, and stays after a fault so that it can be sent
    // again. The HTTP status does not decide this: a 400 with code 4100 drops the file, a 400 with
    // code 141 keeps it.
    QTest::newRow("accepted") << 200 << QByteArray(R"({"result":{"objectId":"abc12"}})") << false;
    QTest::newRow("rejected match") << 200 << QByteArray(R"({"result":"rejected"})") << false;
    QTest::newRow("score not taken") << 400 << QByteArray(R"({"code":4100,"error":"Match not found."})") << false;
    QTest::newRow("cloud code fault") << 400 << QByteArray(R"({"code":141,"error":"TypeError: x is undefined"})")
                                      << true;
    QTest::newRow("object not found") << 404 << QByteArray(R"({"code":101,"error":"Object not found."})") << true;
    QTest::newRow("validation") << 400 << QByteArray(R"({"code":142,"error":"Validation failed."})") << true;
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
    // Every request is recorded and left unanswered, so the upload stays under way until the test
    // replies, and a second request of any kind would show in the count.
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
    // Gives a second request time to arrive; checked at once, the count would be 1 in either case.
    d.advance(200);
    QCOMPARE(bodies.size(), 1);
    const QJsonObject sent = QJsonDocument::fromJson(bodies.first()).object();
    QCOMPARE(sent.value("matchId").toString(), QString("abc12"));
    QCOMPARE(sent.value("matchScore").toInt(), 37);
    hold = false;
    LocalServer::send(waiting.first(), LocalServer::reply(status, reply));
    // The file is looked at only after the upload has ended, since the reply decides whether it is
    // deleted.
    QVERIFY(d.waitUntil([&] { return !killed::uploading(); }));
    QCOMPARE(killed::exists(), kept);
    QVERIFY(busyText().isEmpty());
    Q_UNUSED(hold);
  }
};

// Makes the main function that creates the application object and runs the slots above. The moc
// file is included after it because a Q_OBJECT class defined in a .cpp file needs its generated
// code in the same translation unit.
QTEST_MAIN(MatchPlayTest)
#include "test_matchPlay.moc"
