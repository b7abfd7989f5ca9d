// The match result screen: the verdict and totals of every kind of record, the chat's
// layout and its one message per player, the message editor's byte limit, the buttons and
// the back roads, and both players' screens of one match played against the development
// backend, rebuilt on the other device by the pushes the backend sends through the relay.
#include <QtTest>

#include <QJsonArray>

#include "app.h"
#include "config.h"
#include "modules/RandomFindingAnimation.h"
#include "modules/SharingHandler.h"
#include "modules/match.h"
#include "modules/typeMessage.h"
#include "platform/composer.h"
#include "platform/push.h"
#include "screens/Match.h"
#include "screens/MatchResult.h"
#include "support/backendUsers.h"
#include "support/driver.h"
#include "support/localServer.h"
#include "support/pushStandIn.h"
#include "support/standIn.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CustomPopUp.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"
#include "utilities/textField.h"
#include "utilities/updateData.h"
#include "utilities/utilsData.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::COLORS;
using varnelle::CustomPopUp;
using varnelle::MatchResult;
namespace editor = varnelle::typeMessage;

namespace {

// The same id goes into the saved credentials and into the user's side of each record, so a record
// built here belongs to the signed-in player. Change one without the other and the user is neither
// player1 nor player2.
const QString kMe = QStringLiteral("me000001");
// Sent as the match data in the backend tests. The rematch check compares arrays, so the order of
// the numbers counts as well as their values.
const QJsonArray kWords{3, 1, 4, 15, 9, 2, 6, 5, 13, 25};
// Stands for a score that is not there at all. It is kept apart from 0 and "0", which both count
// as a played match; record() leaves the key out when it meets this value.
const QJsonValue kNone = QJsonValue(QJsonValue::Undefined);

// The time has the shape of a Parse date object, as it would arrive in a record from the backend.
QJsonObject message(const QString& text, const QString& iso) {
  return {{"text", text}, {"time", QJsonObject{{"__type", "Date"}, {"iso", iso}}}};
}

// A record in which the user is player1 (the challenger) unless `asPlayer2`.
QJsonObject record(const QJsonValue& mine, const QJsonValue& theirs, bool asPlayer2 = false,
                   const QJsonObject& matchMessage = {}, const QJsonObject& opponentExtra = {}) {
  // `me` is the signed-in user whichever side they play; asPlayer2 decides under which key each of
  // the two objects is stored.
  QJsonObject me{{"objectId", kMe}, {"name", "Ayesha Rahman"}};
  QJsonObject other{{"objectId", "op000001"}, {"name", "Bilal Khan"}};
  // Extra fields are laid over the default opponent, so a key already there, such as the name,
  // would be replaced. The agent row uses this to add isAgent.
  for (auto it = opponentExtra.begin(); it != opponentExtra.end(); ++it) other.insert(it.key(), it.value());
  QJsonObject r{{"objectId", "mAtch01"},
                {"player1", asPlayer2 ? other : me},
                {"player2", asPlayer2 ? me : other},
                {"matchChapterNo", 7},
                {"matchData", kWords},
                {"isWaiting", false},
                {"isCurrent", "false"}};
  // The score keys follow the same swap as the players. record(40, 95, true) gives player2Score 40
  // and player1Score 95, so "mine" stays the user's score on either side.
  const QString myKey = asPlayer2 ? "player2" : "player1", theirKey = asPlayer2 ? "player1" : "player2";
  if (!mine.isUndefined()) r.insert(myKey + "Score", mine);
  if (!theirs.isUndefined()) r.insert(theirKey + "Score", theirs);
  // An empty object leaves the key out altogether, while {"challenge", ""} is not an empty object
  // and is stored. That is how the chat rows tell "no messages" from "an empty challenge text".
  if (!matchMessage.isEmpty()) r.insert("matchMessage", matchMessage);
  return r;
}

// Signs in by writing credentials straight into the app once the main menu is up. The session
// token is made up and no account stands behind it, so tests that talk to the backend use
// newBackendUser() and signInAs() instead.
void startSignedIn(AppDriver& d, const Persona& p = {}) {
  d.start(p);
  d.waitUntil([&] { return d.currentScene() == "MainMenu"; });
  d.advance(300);
  app().parse->saveUserCredentials({{"sessionToken", "r:fake"},
                                    {"userObjId", kMe},
                                    {"username", "ayesha"},
                                    {"name", "Ayesha Rahman"},
                                    {"userPhotoTag", 2}});
}

// The pointer belongs to the screen now showing. A push can replace that screen, so after a
// rebuild fetch MatchResult::current() again instead of keeping this one. It may be null if the
// scene did not open, which is why tests check it.
MatchResult* openResult(AppDriver& d, const QJsonObject& r) {
  composer::gotoScene("MatchResult", {.params = r.toVariantMap()});
  d.advance(600);  // past the top bar's binding of the back key
  return MatchResult::current();
}

// Lists the chat's parts in child order, not by their position on the screen. A removed child can
// still be in the list, so it is skipped.
QStringList chatOrder(const MatchResult* s) {
  QStringList names;
  for (DisplayObject* c : s->chat->children())
    if (!c->removed()) names << c->name;
  return names;
}

// Gives the first text inside the first live child of that name. An empty answer means either no
// such bubble or a bubble without text, and the named child must be a Group for the cast to hold.
QString bubbleText(const MatchResult* s, const QString& name) {
  for (DisplayObject* c : s->chat->children())
    if (c->name == name && !c->removed())
      for (DisplayObject* part : static_cast<Group*>(c)->children())
        if (auto* t = qobject_cast<Text*>(part)) return t->text();
  return {};
}

// Empty when the indicator is missing, stopped or playing without a text, so waiting for an empty
// answer means "no busy message is showing" and not strictly "nothing is playing".
QString busyText() {
  auto* b = app().activityIndicator.data();
  return b && b->isPlaying() && b->text() ? b->text()->text() : QString();
}

// Returns null when no editor opened. The wait matters because `field` is created later than the
// editor itself, and type() uses it at once.
editor::Editor* openEditor(AppDriver& d, MatchResult* s) {
  s->openEditor();
  d.advance(250);  // the field comes 200 ms after the editor
  return editor::current();
}

// Typed at the cursor, as the keyboard does (an edit the field reports).
void type(editor::Editor* e, const QString& text) { e->field->widget()->insert(text); }

// An overlay that only says whether a search runs and counts the searches asked for.
class CountingSearch : public varnelle::RandomFindingAnimation {
 public:
  using RandomFindingAnimation::RandomFindingAnimation;
  // Answers from the shared flag, so once a search was asked for it stays "running" until init()
  // clears it. No real search can end it in the middle of a test.
  bool isFindingAnimPlaying() const override { return playing; }
  void createRandomMatch() override {
    ++searches;
    playing = true;
  }
  // Left empty so that a found match never takes the app away from the result screen.
  void loadMatchAndGoNext(const QString&) override {}
  // Static because the overlay is made through the builder and the test holds no pointer to it;
  // the values also outlive any one overlay. For the same reason they must be reset between tests.
  inline static int searches = 0;
  inline static bool playing = false;
};

}  // namespace

// Most tests open the screen on a record built here, with no account behind it. The two that
// create backend users need the backend and relay to be reachable, and wait up to 20 seconds for
// each push. Each test, and each data row, starts its own AppDriver, while the search builder and
// its counters are global and are reset in init() and cleanup().
class MatchResultTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before every test function and every data row, so no count carries over
  // from the row before.
  void init() {
    CountingSearch::searches = 0;
    CountingSearch::playing = false;
  }
  // Runs even when a check fails and leaves the test early, so the counting overlay cannot stay
  // installed for the tests that follow.
  void cleanup() { varnelle::RandomFindingAnimation::setBuilder({}); }

  // --- What the record shows ------------------------------------------------------

  void verdictAndTotals_data() {
    // `mine` and `theirs` are the texts shown, not the scores, and `again` says whether the
    // "Challenge again" button should be there.
    QTest::addColumn<QJsonObject>("match");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<bool>("again");
    QTest::newRow("won") << record(120, 80) << "You Win!"
                         << "120"
                         << "80" << true;
    // Here the user's 40 is stored as player2Score and the opponent's 95 as player1Score. A screen
    // that took player1 for the user would show a win.
    QTest::newRow("lost, as player2") << record(40, 95, true) << "You Lose!"
                                      << "40"
                                      << "95" << true;
    // Zero is a score: a check that took 0 for "missing" would show "Result awaiting!" here.
    QTest::newRow("both 0 is a tie") << record(0, 0) << "Quiz Tie!"
                                     << "0"
                                     << "0" << true;
    // The user's score comes as a string and the opponent's as a number, so the two must be
    // compared by value, whatever their JSON type.
    QTest::newRow("forfeit \"0\" counts as played") << record("0", 50) << "You Lose!"
                                                    << "0"
                                                    << "50" << true;
    // The opponent's 70 is in the record but must not be shown: their total reads "Waiting" and
    // the user's own stays empty until both have played.
    QTest::newRow("only the opponent has played") << record(kNone, 70) << "Result awaiting!"
                                                  << ""
                                                  << "Waiting" << false;
    QTest::newRow("only the user has played") << record(70, kNone) << "Result awaiting!"
                                              << "70"
                                              << "Waiting" << false;
    // Both scores are there and the verdict is an ordinary win, so what removes "Challenge again"
    // is the isAgent flag and not an unfinished match.
    QTest::newRow("an agent opponent") << record(100, 60, false, {}, {{"isAgent", true}}) << "You Win!"
                                       << "100"
                                       << "60" << false;
  }
  void verdictAndTotals() {
    QFETCH(QJsonObject, match);
    QFETCH(QString, verdict);
    QFETCH(QString, mine);
    QFETCH(QString, theirs);
    QFETCH(bool, again);
    AppDriver d;
    startSignedIn(d);
    MatchResult* s = openResult(d, match);
    QVERIFY(s);
    QCOMPARE(s->currentMatchId, QString("mAtch01"));
    QCOMPARE(s->verdict->text(), verdict);
    // The expected colour is derived from the verdict text, and the last branch covers "Result
    // awaiting!". A new verdict would land there too and needs a branch of its own.
    const platform::Color colour = verdict == "You Win!"    ? COLORS.green
                                   : verdict == "Quiz Tie!" ? COLORS.blue
                                   : verdict == "You Lose!" ? COLORS.red
                                                            : COLORS.graySkin;
    QCOMPARE(s->verdict->fill().color, colour);
    QCOMPARE(s->verdict->fontSize(), verdict == "Result awaiting!" ? 20.0 : 25.0);
    QCOMPARE(s->myTotal->text(), mine);
    QCOMPARE(s->opponentTotal->text(), theirs);
    QCOMPARE(d.findText("Challenge again") != nullptr, again);
    // These are expected in every row, finished or not, unlike "Challenge again" above.
    QVERIFY(d.findText("Share it"));
    QVERIFY(d.findText("Play with random user"));
    QVERIFY(d.findText("In Chapter 7"));
  }

  void chatLayout_data() {
    QTest::addColumn<QJsonObject>("match");
    QTest::addColumn<QStringList>("order");
    // t1 is five minutes after t0. The rows swap the two between the players to show that the
    // order comes from the times and not from the player keys.
    const QString t0 = "2026-03-01T10:00:00.000Z", t1 = "2026-03-01T10:05:00.000Z";
    QTest::newRow("nothing: the bar") << record(10, 20) << QStringList{"messageBar"};
    QTest::newRow("an empty challenge text shows no bubble")
        << record(10, 20, false, {{"challenge", ""}}) << QStringList{"messageBar"};
    QTest::newRow("the opponent's only: then the bar")
        << record(10, 20, false, {{"player2Message", message("hi", t0)}}) << QStringList{"theirBubble", "messageBar"};
    QTest::newRow("the user's only: no bar")
        << record(10, 20, false, {{"player1Message", message("hey", t0)}}) << QStringList{"myBubble"};
    QTest::newRow("the opponent's earlier goes first")
        << record(10, 20, false, {{"player1Message", message("b", t1)}, {"player2Message", message("a", t0)}})
        << QStringList{"theirBubble", "myBubble"};
    QTest::newRow("the same time: the user's first")
        << record(10, 20, false, {{"player1Message", message("b", t0)}, {"player2Message", message("a", t0)}})
        << QStringList{"myBubble", "theirBubble"};
    // The user is player2 here, so player2Message at t0 is their own and goes first, and
    // player1Message at t1 is the opponent's. The challenge text has no time and stands above
    // both.
    QTest::newRow("challenge and both") << record(10, 20, true,
                                                  {{"challenge", "Beat me"},
                                                   {"player2Message", message("b", t0)},
                                                   {"player1Message", message("a", t1)}})
                                        << QStringList{"challengeBubble", "myBubble", "theirBubble"};
  }
  void chatLayout() {
    QFETCH(QJsonObject, match);
    QFETCH(QStringList, order);
    AppDriver d;
    startSignedIn(d);
    MatchResult* s = openResult(d, match);
    QCOMPARE(chatOrder(s), order);
    // The bar names the opponent, and the name has to pass through the same isolate() as on the
    // screen or the texts would not match.
    if (order.contains("messageBar")) QVERIFY(d.findText("Say something to " + varnelle::utils::isolate("Bilal Khan")));
  }

  // --- The message editor -----------------------------------------------------------

  void byteLimit_data() {
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("left");
    // The letter U+0633 takes two bytes in UTF-8, so 25 of them fill the same 50 bytes as 50 Latin
    // letters.
    const QString latin50(50, 'a'), urdu25 = QString(25, QChar(0x0633));
    QTest::newRow("50 Latin letters fill it") << latin50.left(49) << latin50 << latin50 << 0;
    QTest::newRow("a 51st letter is undone") << latin50 << latin50 + "b" << latin50 << 0;
    QTest::newRow("25 Urdu letters fill it") << urdu25.left(24) << urdu25 << urdu25 << 0;
    // 49 + 2 = 51 bytes is over the limit, so the text goes back to the 49 letters and one byte is
    // left. A limit counted in characters would have let this letter in.
    QTest::newRow("an Urdu letter after 49 bytes is undone")
        << latin50.left(49) << latin50.left(49) + QChar(0x0633) << latin50.left(49) << 1;
    // "ok" and 60 letters make 62 bytes. The paste is not cut to fit: the text returns to "ok",
    // which leaves 50 - 2 = 48.
    QTest::newRow("a long paste is undone whole") << "ok"
                                                  << "ok" + QString(60, 'x') << "ok" << 48;
  }
  void byteLimit() {
    QFETCH(QString, last);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(int, left);
    // The first argument is the whole text after the edit and the second the last text that was
    // accepted, which is what comes back when the new one is too long.
    const editor::Edit e = editor::afterEdit(typed, last);
    QCOMPARE(e.text, kept);
    QCOMPARE(e.left, left);
    // Measured in UTF-8 bytes, since size() on the QString itself would count an Urdu letter as
    // one.
    QVERIFY(e.text.toUtf8().size() <= editor::kLimit);
  }

  void editorKeepsTheLimitWhileTyping() {
    AppDriver d;
    startSignedIn(d);
    MatchResult* s = openResult(d, record(10, 20));
    editor::Editor* e = openEditor(d, s);
    QVERIFY(e && e->field);
    QCOMPARE(e->counter->text(), QString("50"));
    QVERIFY(d.findText("Say somthing to " + varnelle::utils::isolate("Bilal Khan")));
    type(e, QString(49, 'a'));
    QCOMPARE(e->counter->text(), QString("1"));
    type(e, QString(QChar(0x0633)));  // two bytes: undone, the counter keeps its value
    QCOMPARE(e->field->text(), QString(49, 'a'));
    QCOMPARE(e->counter->text(), QString("1"));
    // A single byte still fits after the refused letter, so the refusal left the accepted text
    // untouched: 49 + 1 = 50 and the counter reaches 0. The next letter is refused in turn.
    type(e, "b");
    QCOMPARE(e->counter->text(), QString("0"));
    type(e, "c");
    QCOMPARE(e->field->text(), QString(49, 'a') + "b");
  }

  void blankMessageSendsNothing() {
    AppDriver d;
    startSignedIn(d);
    MatchResult* s = openResult(d, record(10, 20));
    editor::Editor* e = openEditor(d, s);
    type(e, "    ");
    // Cleared before "Done", so that a sendMessage line found later can only come from this tap.
    d.logLines().clear();
    QVERIFY(d.tapText("Done"));
    d.advance(300);
    // The editor closes as after a real message, but nothing is sent and the bar stays, so the
    // user's one message is not used up by blanks.
    QVERIFY(!editor::current());
    QVERIFY(busyText().isEmpty());
    QVERIFY(!d.logged("sendMessage"));
    QCOMPARE(chatOrder(s), QStringList{"messageBar"});
    // Cancel, and the back key, close the editor and leave the bar.
    openEditor(d, s);
    d.advance(400);  // past the editor bar's binding of the back key
    d.pressBack();
    d.advance(300);
    QVERIFY(!editor::current());
    QCOMPARE(d.currentScene(), QString("MatchResult"));
  }

  // --- One match, both players, the real backend and relay ---------------------------

  void bothPlayersSeeTheResultAndTheChat() {
    AppDriver d;
    d.start();
    d.waitUntil([&] { return d.currentScene() == "MainMenu"; });
    d.advance(300);
    const BackendUser a = newBackendUser(d, "Ayesha Rahman", "res"), b = newBackendUser(d, "Bilal Khan", "res");
    QVERIFY(!a.id.isEmpty() && !b.id.isEmpty());
    signInAs(a);
    bindToThisApp(d, a);
    // The push connection must be up before the opponent acts, because the steps below depend on
    // pushes reaching this app.
    QVERIFY(d.waitUntil([] { return push::standIn::connected(); }, 20000));
    const QJsonObject made = cloudAs(d, a, "createChallengeMatch",
                                     {{"categoryName", "Vocabulary"},
                                      {"player2Id", b.id},
                                      {"challengeMsg", "Beat me in chapter one"},
                                      {"chapterNo", 1},
                                      {"data", kWords}})
                                 .toObject();
    const QString matchId = made.value("objectId").toString();
    QVERIFY2(!matchId.isEmpty(), qPrintable(QJsonDocument(made).toJson()));
    // The score is set through the backend and not by playing. The record is then read back, so
    // the screen opens on what the server really holds.
    cloudAs(d, a, "setMyScore", {{"matchId", matchId}, {"matchScore", 87}});
    MatchResult* s = openResult(d, cloudAs(d, a, "getMatch", {{"matchId", matchId}}).toObject());
    QVERIFY(s);
    QCOMPARE(s->verdict->text(), QString("Result awaiting!"));
    QCOMPARE(s->myTotal->text(), QString("87"));
    QCOMPARE(s->opponentTotal->text(), QString("Waiting"));
    QCOMPARE(bubbleText(s, "challengeBubble"), QString("Beat me in chapter one"));

    // The user's one message, typed in the editor.
    QVERIFY(d.tap(s->messageBar->child(0)));
    d.advance(300);
    editor::Editor* e = editor::current();
    QVERIFY(e && e->field);
    // Mixed scripts on purpose: 7 Latin bytes with the space and 4 letters of two bytes make 15,
    // well within the 50.
    type(e, QString::fromUtf8("Salaam \u0633\u0644\u0627\u0645"));
    QVERIFY(d.tapText("Done"));
    // A short step only, so the busy message is seen before the reply can take it away.
    d.advance(16);
    QCOMPARE(busyText(), QString("Message sending"));
    QVERIFY(d.waitUntil([] { return busyText().isEmpty(); }, 20000));
    // The user has sent their one message, so their bubble takes the place of the bar.
    QCOMPARE(chatOrder(s), (QStringList{"challengeBubble", "myBubble"}));
    QCOMPARE(bubbleText(s, "myBubble"), QString::fromUtf8("Salaam \u0633\u0644\u0627\u0645"));

    // The opponent plays on the other device: "MatchCompleted" comes through the relay and
    // the screen is built anew through the pass-through screen.
    cloudAs(d, b, "joinChallengeMatch", {{"matchId", matchId}});
    cloudAs(d, b, "setMyScore", {{"matchId", matchId}, {"matchScore", 64}});
    // This busy text is the first sign that the push was taken up. Waiting for it before the
    // verdict shows that the screen went through a rebuild.
    QVERIFY(d.waitUntil([] { return busyText() == "Fetching Result"; }, 20000));
    // current() can be null while one screen gives way to the next, so it is checked before each
    // read.
    QVERIFY(d.waitUntil([] { return MatchResult::current() && MatchResult::current()->verdict->text() == "You Win!"; },
                        20000));
    QVERIFY(busyText().isEmpty() || d.waitUntil([] { return busyText().isEmpty(); }, 3000));
    QCOMPARE(composer::getSceneName("previous"), QString("Dummy"));
    // `s` pointed to the screen that was replaced and must be fetched anew before it is used.
    s = MatchResult::current();
    QCOMPARE(s->opponentTotal->text(), QString("64"));
    QVERIFY(d.findText("Challenge again"));

    // The opponent's message, a second later (message times count in whole seconds):
    // "message" rebuilds the screen again.
    QTest::qWait(1100);
    // The second's gap matters most for the other player's screen. With equal times each player's
    // own message goes first, so there "Well played" would stand above the earlier greeting, and
    // the order checked below would fail.
    cloudAs(d, b, "sendMessage", {{"matchId", matchId}, {"message", "Well played"}});
    QVERIFY(d.waitUntil(
        [] { return MatchResult::current() && chatOrder(MatchResult::current()).contains("theirBubble"); }, 20000));
    d.advance(600);
    s = MatchResult::current();
    QCOMPARE(chatOrder(s), (QStringList{"challengeBubble", "myBubble", "theirBubble"}));
    QCOMPARE(bubbleText(s, "theirBubble"), QString("Well played"));
    QVERIFY(!CustomPopUp::isOpen());
    // app() and the current screen are looked up globally, so the first player's app is stopped
    // before a second driver starts one for the other.
    d.stop();

    // The other player's screen of the same match.
    AppDriver other;
    other.start();
    other.waitUntil([&] { return other.currentScene() == "MainMenu"; });
    other.advance(300);
    signInAs(b);
    s = openResult(other, cloudAs(other, b, "getMatch", {{"matchId", matchId}}).toObject());
    // The same record seen from player2's side: verdict and totals are mirrored, and the two
    // bubbles swap names but keep their order in time.
    QCOMPARE(s->verdict->text(), QString("You Lose!"));
    QCOMPARE(s->myTotal->text(), QString("64"));
    QCOMPARE(s->opponentTotal->text(), QString("87"));
    QCOMPARE(chatOrder(s), (QStringList{"challengeBubble", "theirBubble", "myBubble"}));
    QCOMPARE(bubbleText(s, "challengeBubble"), QString("Beat me in chapter one"));

    // "Challenge again": the same chapter and the same ten words, against the same opponent.
    QVERIFY(other.tapText("Challenge again"));
    other.advance(16);
    QCOMPARE(busyText(), QString("Creating challenge"));
    QVERIFY(other.waitUntil([&] { return other.currentScene() == "Match"; }, 20000));
    other.advance(300);
    const auto* played = varnelle::Match::current();
    // The id must differ from the old match's. Without this check, reopening the finished match
    // would pass the word and chapter checks below.
    QVERIFY(played && !played->currentMatchId.isEmpty() && played->currentMatchId != matchId);
    const QJsonObject again = cloudAs(other, b, "getMatch", {{"matchId", played->currentMatchId}}).toObject();
    QCOMPARE(again.value("matchData").toArray(), kWords);
    QCOMPARE(again.value("matchChapterNo").toInt(), 1);
    // The player who taps becomes the challenger of the new match, so the first challenger is now
    // player2.
    QCOMPARE(again.value("player2").toObject().value("objectId").toString(), a.id);
  }

  void ownSearchKeepsTheScreenFromBeingRebuilt() {
    // Set before the app starts, so that the overlay the screen makes comes from this builder.
    varnelle::RandomFindingAnimation::setBuilder([](Group* p) { return new CountingSearch(p); });
    AppDriver d;
    d.start();
    d.waitUntil([&] { return d.currentScene() == "MainMenu"; });
    d.advance(300);
    const BackendUser a = newBackendUser(d, "Ayesha Rahman", "res"), b = newBackendUser(d, "Bilal Khan", "res");
    signInAs(a);
    bindToThisApp(d, a);
    QVERIFY(d.waitUntil([] { return push::standIn::connected(); }, 20000));
    const QString matchId =
        cloudAs(d, a, "createChallengeMatch",
                {{"categoryName", "Vocabulary"}, {"player2Id", b.id}, {"chapterNo", 1}, {"data", kWords}})
            .toObject()
            .value("objectId")
            .toString();
    cloudAs(d, a, "setMyScore", {{"matchId", matchId}, {"matchScore", 50}});
    MatchResult* s = openResult(d, cloudAs(d, a, "getMatch", {{"matchId", matchId}}).toObject());
    // Without this flag the button shows an alert instead of starting a search, as
    // randomSearchNeedsEveryLesson() checks.
    app().updateData->setValue("allLessonsDownloaded", true);
    QVERIFY(d.tapText("Play with random user"));
    QVERIFY(s->isSearching());
    // Counts the remote pushes, so the test knows the event really arrived. Otherwise an unchanged
    // screen could just mean that the push was still on its way.
    int arrivals = 0;
    const int listener =
        push::addListener([&](const push::Event& e) { arrivals += e.type == push::EventType::Remote; });
    cloudAs(d, b, "joinChallengeMatch", {{"matchId", matchId}});
    cloudAs(d, b, "setMyScore", {{"matchId", matchId}, {"matchScore", 30}});
    QVERIFY(d.waitUntil([&] { return arrivals == 1; }, 20000));
    // The listener holds a reference to the local `arrivals`, so it is removed as soon as the wait
    // is over.
    push::removeListener(listener);
    // Leaves time for a rebuild to happen if one were started. "MainMenu" as the previous scene
    // then shows that none was, since a rebuild would leave "Dummy" there.
    d.advance(1500);
    QCOMPARE(composer::getSceneName("previous"), QString("MainMenu"));
    // The backend now holds both scores, 50 and 30, yet the screen keeps the old verdict: a
    // running search comes before showing the result.
    QCOMPARE(MatchResult::current()->verdict->text(), QString("Result awaiting!"));
    QVERIFY(MatchResult::current()->isSearching());
    QVERIFY(busyText().isEmpty());
    QVERIFY(!CustomPopUp::isOpen());
  }

  // Takes pictures for the eye. It checks that each screen opens and each shot is taken, and
  // compares no pixels.
  void resultShots() {
    const QString t0 = "2026-03-01T10:00:00.000Z", t1 = "2026-03-01T10:05:00.000Z";
    const QList<std::pair<QString, QJsonObject>> records{
        {"won-chat",
         record(120, 80, false,
                {{"challenge", "Beat me at chapter seven if you can"},
                 {"player2Message", message("Good game! Next time I win.", t0)},
                 {"player1Message", message(QString::fromUtf8("\u0634\u06a9\u0631\u06cc\u06c1 dost"), t1)}})},
        {"lost", record(40, 95, true)},
        {"tie-challenge", record(60, 60, true, {{"challenge", "Ready for a rematch?"}})},
        {"forfeit", record("0", 50, false, {{"player2Message", message("Where did you go?", t0)}})},
        {"awaiting", record(70, kNone)},
    };
    for (const auto& [model, size] :
         {std::pair{QString("Android"), QSize(720, 1280)}, std::pair{QString("Android"), QSize(480, 800)},
          std::pair{QString("iPad"), QSize(1536, 2048)}}) {
      // The model and screen size are given when the app starts, so each size needs a driver of
      // its own.
      AppDriver d;
      Persona p;
      p.model = model;
      p.screen = size;
      startSignedIn(d, p);
      // Two of the devices share the model name, so the size is what keeps their files apart, as
      // in "matchResult-lost-480x800".
      const QString dims = QString("%1x%2").arg(size.width()).arg(size.height());
      for (const auto& [name, r] : records) {
        // A screen is not opened over itself: each record comes from the home screen.
        composer::gotoScene("MainMenu");
        d.advance(300);
        MatchResult* s = openResult(d, r);
        QVERIFY(s);
        QVERIFY(d.screenshot(AppDriver::shotPath(QString("matchResult-%1-%2").arg(name, dims))));
      }
      composer::gotoScene("MainMenu");
      d.advance(300);
      MatchResult* s = openResult(d, record(10, 20));
      editor::Editor* e = openEditor(d, s);
      type(e, "Well played!");
      QVERIFY(d.screenshot(AppDriver::shotPath(QString("matchResult-editor-%1").arg(dims))));
    }
  }

  // The match screen hands the updated record over by the screen's name.
  void matchHandsOverToTheResult() {
    // The score of 90 appears in the server's reply and nowhere else. The match below is opened
    // without any score, so a total of 90 proves that the updated record was handed over and not
    // the one the match began with.
    QJsonObject updated = record(90, kNone);
    const QByteArray reply = QJsonDocument(QJsonObject{{"result", updated}}).toJson(QJsonDocument::Compact);
    // Every request gets the same answer, whatever it asks for, with the record wrapped in
    // "result" as Parse cloud functions return it.
    LocalServer server([reply](LocalServer::Received& r) { LocalServer::send(r, LocalServer::reply(200, reply)); });
    AppDriver d;
    startSignedIn(d);
    // Set after the start and before the match opens, so the match's requests go to the local
    // server.
    app().parse->setEndpoint(server.url());
    composer::gotoScene("Match", {.params = record(kNone, kNone, false).toVariantMap()});
    d.advance(5500);
    QVERIFY(varnelle::match::current());
    // Called directly to end the match without answering its questions one by one.
    varnelle::match::current()->onLastQRelease();
    QVERIFY(d.waitUntil([] { return MatchResult::current(); }, 10000));
    d.advance(600);
    QCOMPARE(MatchResult::current()->myTotal->text(), QString("90"));
    QCOMPARE(MatchResult::current()->opponentTotal->text(), QString("Waiting"));
  }

  // --- Buttons and back roads -----------------------------------------------------

  void randomSearchNeedsEveryLesson() {
    varnelle::RandomFindingAnimation::setBuilder([](Group* p) { return new CountingSearch(p); });
    AppDriver d;
    startSignedIn(d);
    app().updateData->setValue("allLessonsDownloaded", false);
    openResult(d, record(10, 20));
    QVERIFY(d.tapText("Play with random user"));
    d.advance(300);
    QCOMPARE(alertText(), QString("Varnelle / Download all lessons first before playing with random users."));
    // The refused tap must not have asked for a search; the alert is then answered before the
    // second tap.
    QCOMPARE(CountingSearch::searches, 0);
    QVERIFY(answerAlert(d, 1));
    app().updateData->setValue("allLessonsDownloaded", true);
    QVERIFY(d.tapText("Play with random user"));
    d.advance(100);
    QCOMPARE(CountingSearch::searches, 1);
    QVERIFY(MatchResult::current()->isSearching());
  }

  void shareOnceAtATime() {
    AppDriver d;
    startSignedIn(d);
    openResult(d, record(10, 20));
    QVERIFY(d.tapText("Share it"));
    QVERIFY(varnelle::SharingHandler::isSharing());
    d.advance(50);
    d.logLines().clear();
    // The second tap comes while the first panel is still open, and must not add another.
    QVERIFY(d.tapText("Share it"));
    d.advance(600);
    int panels = 0;
    for (DisplayObject* o : d.findAll([](DisplayObject* o) { return qobject_cast<varnelle::SharingHandler*>(o); }))
      panels += o ? 1 : 0;
    QCOMPARE(panels, 1);
  }

  void backRoads_data() {
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("after");
    // The two lists are screens to return to. A finished match or the pass-through screen is not,
    // so back leads from those to the main menu.
    QTest::newRow("from the results list") << "ResultsNotifications"
                                           << "ResultsNotifications";
    QTest::newRow("from the history") << "History"
                                      << "History";
    QTest::newRow("from the match") << "Lessons"
                                    << "MainMenu";
    QTest::newRow("rebuilt through the pass-through screen") << "Dummy"
                                                             << "MainMenu";
  }
  void backRoads() {
    QFETCH(QString, previous);
    QFETCH(QString, after);
    AppDriver d;
    startSignedIn(d);
    // The lists are not under test here: stand-ins hold their places.
    standIn({"ResultsNotifications", "History"});
    if (previous == "Dummy") {
      // The pass-through screen opens the result by itself from sceneName and result, which is why
      // openResult() is skipped for this row further down.
      composer::gotoScene("Dummy", {.params = {{"sceneName", "MatchResult"}, {"result", record(1, 2).toVariantMap()}}});
    } else {
      composer::gotoScene(previous);
    }
    d.advance(400);
    if (previous != "Dummy") openResult(d, record(1, 2));
    // The pass-through screen moves on after a delay of its own, so the result is waited for and
    // not assumed. The 600 ms that follow let the back key be bound before it is pressed.
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MatchResult"; }, 3000));
    d.advance(600);
    d.pressBack();
    d.advance(600);
    QCOMPARE(d.currentScene(), after);
  }

  void dummyWithoutParamsGoesHome() {
    AppDriver d;
    startSignedIn(d);
    standInWhereMissing({"Lessons"});
    // Starting from another scene than the main menu makes the end meaningful: arriving at
    // MainMenu is then the pass-through screen's own choice and not a return to where the user
    // was.
    composer::gotoScene("Lessons");
    d.advance(400);
    // Switched on by hand, as it is during a rebuild. With no params there is no result screen to
    // open, so the pass-through screen itself must clear it.
    app().activityIndicator->play(true, "Fetching Result");
    composer::gotoScene("Dummy");
    // The three steps follow the screen's timing: still there at 450 ms, the busy message gone by
    // 550 ms, home by 950 ms. Changing its delays means changing these too.
    d.advance(450);
    QCOMPARE(d.currentScene(), QString("Dummy"));
    d.advance(100);
    QVERIFY(busyText().isEmpty());
    d.advance(400);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
  }
};

// Supplies main() for the test class. The .moc file is included because a class with Q_OBJECT is
// defined in this .cpp and not in a header.
QTEST_MAIN(MatchResultTest)
#include "test_matchResult.moc"
