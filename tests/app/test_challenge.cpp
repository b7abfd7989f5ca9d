// Challenging a friend against the development backend: the chain of overlays from the
// friend list through the lesson and chapter pickers to the challenge screen, the message
// editor, "Start Now" and what the backend's reply leads to (the new match played at once,
// a reminder, a social-network friend without an account), and the ways back.
#include <QtTest>

#include <QJsonArray>
#include <QLineEdit>

#include "app.h"
#include "modules/challengeModule.h"
#include "modules/facebookFriends.h"
#include "modules/typeMessage.h"
#include "platform/composer.h"
#include "platform/network.h"
#include "screens/BeforeChallenge.h"
#include "screens/Chapters.h"
#include "screens/FriendList.h"
#include "screens/Lessons.h"
#include "settingsKeys.h"
#include "support/backendUsers.h"
#include "support/driver.h"
#include "support/standIn.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/NavBar.h"
#include "utilities/updateData.h"
#include "utilities/utilsData.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::BeforeChallenge;
using varnelle::FriendList;
using varnelle::ResponseEvent;
namespace challengeModule = varnelle::challengeModule;
namespace typeMessage = varnelle::typeMessage;

namespace {

// The match screen is another part of the app; its stand-in keeps what it was opened with.
using MatchStandIn = KeepingStandIn<struct MatchScreen>;

// The sandbox account "farid", which no other test signs in with (a social login would
// link it to a user of its own, and this test moves its link to another).
const QString kSocialId = QStringLiteral("104857362910006");
const QString kSocialName = QStringLiteral("Farid Ansari");

bool idle() { return network::pendingCount() == 0 && app().parse->requestQueue().isEmpty(); }

class Chain {
 public:
  AppDriver d;
  QString tag = uniqueName("").left(6);
  BackendUser me, bano, chand;

  void start(const Persona& p = {}) {
    d.start(p);
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 15000));
    d.advance(300);
    QVERIFY2(!masterKey().isEmpty(), "the development backend must be running (scripts/servers test-start)");
    MatchStandIn::opened.clear();
    standIn<MatchStandIn>({"Match"});
    me = newBackendUser(d, "Me " + tag);
    bano = newBackendUser(d, "Bano " + tag);
    chand = newBackendUser(d, "Chand " + tag);
    asMaster(d, "PUT", "users/" + me.id, QJsonObject{{"friends", QJsonArray{bano.id, chand.id}}});
    signInAs(me);
    makeLessonPresent(d.documents(), 3);
  }

  bool settle() {
    const bool done = d.waitUntil([] { return idle(); }, 20000);
    d.advance(300);
    return done;
  }
  [[nodiscard]] bool answer(int index) { return answerAlert(d, index); }

  FriendList* list() const { return qobject_cast<FriendList*>(composer::getScene("FriendList")); }
  BeforeChallenge* screen() const { return qobject_cast<BeforeChallenge*>(composer::getScene("BeforeChallenge")); }
  varnelle::Lessons* lessons() const { return qobject_cast<varnelle::Lessons*>(composer::getScene("Lessons")); }
  varnelle::Chapters* chapters() const { return qobject_cast<varnelle::Chapters*>(composer::getScene("Chapters")); }
  QString overlay() const { return composer::getSceneName("overlay"); }

  void openList() {
    composer::gotoScene("FriendList");
    d.advance(600);
    QVERIFY(settle());
    QCOMPARE(d.currentScene(), QString("FriendList"));
    QCOMPARE(list()->rows.size(), size_t(2));
  }
  // The row of the friend with this display name.
  const FriendList::FriendRow* row(const QString& name) const {
    for (const auto& r : list()->rows)
      if (r->row->label->text() == name) return r.get();
    return nullptr;
  }
  // A social friend row, made as the social tab makes it.
  void addSocialRow(const QString& socialId, const QString& name) {
    ResponseEvent e;
    e.response = QJsonObject{
        {"result", QJsonArray{varnelle::facebookFriends::friendRecord({{"id", socialId}, {"name", name}})}}};
    list()->fill(e);
  }

  // From a row of the list to the challenge screen over it, for lesson 3 chapter 7.
  void challenge(const QString& name) {
    const auto* r = row(name);
    QVERIFY(r);
    QVERIFY(d.tap(r->row->label));
    d.advance(600);
    QCOMPARE(overlay(), QString("Lessons"));
    pickLesson(3);
    pickChapter(7);
  }
  void pickLesson(int lesson) {
    auto* l = lessons();
    const double y = l->item(lesson).button->parentItem()->pos().y();
    l->scroll()->scrollToPosition(0, -(y - 0.3 * app().H));
    d.advance(20);
    QVERIFY(d.tap(l->item(lesson).button));
    d.advance(1000);
    QCOMPARE(overlay(), QString("Chapters"));
  }
  void pickChapter(int chapter) {
    QVERIFY(d.tap(chapters()->item(chapter).button));
    d.advance(1000);
    QCOMPARE(overlay(), QString("BeforeChallenge"));
  }

  // Opens the editor from the message bar and waits for its field.
  typeMessage::Editor* openEditor() {
    if (!d.tap(screen()->messageBar)) return nullptr;
    d.advance(300);
    typeMessage::Editor* e = typeMessage::current();
    return e && e->field ? e : nullptr;
  }
  void type(const QString& text) {
    typeMessage::Editor* e = typeMessage::current();
    QVERIFY(e && e->field);
    // Key by key, as a keyboard types them (QTest knows the keys of Latin letters only).
    typeKeys(e->field->widget(), text);
    d.advance(20);
  }
  void tapLabel(const QString& label) {
    QVERIFY(d.tapText(label));
    d.advance(100);
  }

  void startNow() {
    QVERIFY(d.tap(screen()->startButton));
    d.advance(50);
    QVERIFY(settle());
  }

  QJsonObject match(const QString& id) { return asMaster(d, "GET", "classes/Match/" + id); }
  void shoot(const QString& name) { QVERIFY(d.screenshot(AppDriver::shotPath(name))); }
};

bool shown(const DisplayObject* o) { return o && o->isVisible() && o->alpha() > 0; }

}  // namespace

class ChallengeTest : public QObject {
  Q_OBJECT

 private slots:
  // A challenges B to lesson 3 chapter 7 with a message: the chain shows In Chapter 27,
  // the message goes to the backend with the match, and the new match opens at once on
  // the match screen with the record the backend made. A second challenge to B while the
  // first is unanswered only reminds B; the challenge screen stays behind the alert.
  void challengeWithMessageThenReminder() {
    Chain c;
    c.start();
    c.openList();
    c.challenge("Bano " + c.tag);
    QCOMPARE(c.d.setting(varnelle::keys::chpIdChallenge).toInt(), 27);
    BeforeChallenge* s = c.screen();
    QCOMPARE(s->chapterText->text(), QString("In Chapter 27"));
    QCOMPARE(s->messageText->text(), "Say something to " + varnelle::utils::isolate("Bano " + c.tag));
    QVERIFY(!s->message());
    QCOMPARE(s->opponent->name->text(), "Bano " + c.tag);
    QVERIFY(c.d.findNamed("challengeBackground"));

    QVERIFY(c.openEditor());
    QCOMPARE(typeMessage::current()->field->placeholder(),
             "Say somthing to " + varnelle::utils::isolate("Bano " + c.tag));
    c.type("Salaam, beat this!");
    c.tapLabel("Done");
    QVERIFY(!typeMessage::current());
    QCOMPARE(s->message(), std::optional<QString>("Salaam, beat this!"));
    QCOMPARE(s->messageText->text(), QString("Salaam, beat this!"));

    // The busy overlay takes a second tap while the call runs.
    QVERIFY(c.d.tap(s->startButton));
    c.d.advance(50);
    QVERIFY(app().activityIndicator->isPlaying());
    const auto sent = app().parse->requestQueue().size() + network::pendingCount();
    c.d.tap(s->startButton);
    c.d.advance(50);
    QCOMPARE(app().parse->requestQueue().size() + network::pendingCount(), sent);
    QVERIFY(c.settle());
    QCOMPARE(MatchStandIn::opened.size(), 1);
    QCOMPARE(c.d.currentScene(), QString("Match"));
    QVERIFY(c.overlay().isEmpty());
    QVERIFY(!app().activityIndicator->isPlaying());
    const QVariantMap opened = MatchStandIn::opened[0];
    const QString id = opened.value("objectId").toString();
    QVERIFY(!id.isEmpty());
    const QJsonObject stored = c.match(id);
    QCOMPARE(stored.value("matchType").toString(), QString("challenge"));
    QCOMPARE(stored.value("matchChapterNo").toInt(), 27);
    QCOMPARE(stored.value("matchMessage").toObject().value("challenge").toString(), QString("Salaam, beat this!"));
    QCOMPARE(stored.value("player1").toObject().value("objectId").toString(), c.me.id);
    QCOMPARE(stored.value("player2").toObject().value("objectId").toString(), c.bano.id);
    const QJsonArray data = stored.value("matchData").toArray();
    QCOMPARE(data.size(), 10);
    for (const QJsonValue& v : data) QVERIFY(v.toInt() >= 1 && v.toInt() <= 25);
    // The match screen gets the record as the backend answered it.
    QCOMPARE(opened.value("matchChapterNo").toInt(), 27);
    QCOMPARE(QJsonArray::fromVariantList(opened.value("matchData").toList()), data);

    // Again, to the same friend, without a message.
    c.openList();
    c.challenge("Bano " + c.tag);
    c.startNow();
    QCOMPARE(alertText(), QString("Alert / Reminder sent successfully. Please wait till the acceptance of opponent"));
    QVERIFY(c.answer(1));
    QCOMPARE(c.overlay(), QString("BeforeChallenge"));
    QCOMPARE(MatchStandIn::opened.size(), 1);
    QVERIFY(!app().activityIndicator->isPlaying());
  }

  // "Start Now" without a message, or with a message of spaces only, sends "".
  void noMessageSendsEmptyText_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("never edited") << QString();
    QTest::newRow("spaces only") << QString("    ");
  }
  void noMessageSendsEmptyText() {
    QFETCH(QString, typed);
    Chain c;
    c.start();
    c.openList();
    c.challenge("Chand " + c.tag);
    if (!typed.isNull()) {
      QVERIFY(c.openEditor());
      c.type(typed);
      c.tapLabel("Done");
      QVERIFY(!c.screen()->message());
      QCOMPARE(c.screen()->messageText->text(), "Say something to " + varnelle::utils::isolate("Chand " + c.tag));
    }
    c.startNow();
    QCOMPARE(MatchStandIn::opened.size(), 1);
    const QJsonObject stored = c.match(MatchStandIn::opened[0].value("objectId").toString());
    QCOMPARE(stored.value("matchMessage").toObject().value("challenge"), QJsonValue(""));
    QCOMPARE(stored.value("player2").toObject().value("objectId").toString(), c.chand.id);
  }

  // A social-network friend is challenged by the social id alone: the backend finds the
  // account linked to it. One without an account here ends the chain at home after its
  // own alert.
  void socialFriend() {
    Chain c;
    c.start();
    // Earlier runs may have linked the sandbox account to other users.
    const QJsonObject linked = asMaster(
        c.d, "GET", "users?where=" + QUrl::toPercentEncoding(QString(R"({"facebook_id":"%1"})").arg(kSocialId)));
    for (const QJsonValue& u : linked.value("results").toArray())
      asMaster(c.d, "PUT", "users/" + u.toObject().value("objectId").toString(),
               QJsonObject{{"facebook_id", QJsonObject{{"__op", "Delete"}}}});
    asMaster(c.d, "PUT", "users/" + c.chand.id, QJsonObject{{"facebook_id", kSocialId}});
    c.openList();
    c.addSocialRow(kSocialId, kSocialName);
    c.addSocialRow("104857362999999", "Nobody Here");

    c.challenge(kSocialName);
    QCOMPARE(c.screen()->messageText->text(), "Say something to " + varnelle::utils::isolate(kSocialName));
    c.startNow();
    QCOMPARE(MatchStandIn::opened.size(), 1);
    const QJsonObject stored = c.match(MatchStandIn::opened[0].value("objectId").toString());
    QCOMPARE(stored.value("player2").toObject().value("objectId").toString(), c.chand.id);

    c.openList();
    c.addSocialRow(kSocialId, kSocialName);
    c.addSocialRow("104857362999999", "Nobody Here");
    c.challenge("Nobody Here");
    c.startNow();
    QCOMPARE(alertText(),
             QString("Varnelle / Opponent is not available for match. Plz try again with some other user."));
    QVERIFY(c.answer(1));
    c.d.advance(300);
    QCOMPARE(c.d.currentScene(), QString("MainMenu"));
    QVERIFY(c.overlay().isEmpty());
    QCOMPARE(MatchStandIn::opened.size(), 1);
  }

  // What each reply of createChallengeMatch counts as: only "reminderSend" and a record
  // with an objectId are successes; any other success is a failure of the call.
  void replies_data() {
    QTest::addColumn<QJsonValue>("result");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("outcome");
    const int match = int(challengeModule::Outcome::MatchCreated),
              reminder = int(challengeModule::Outcome::ReminderSent),
              notFound = int(challengeModule::Outcome::OpponentNotFound),
              failed = int(challengeModule::Outcome::Failed);
    QTest::newRow("match") << QJsonValue(QJsonObject{{"objectId", "m1"}, {"matchChapterNo", 4}}) << QString() << match;
    QTest::newRow("reminder") << QJsonValue("reminderSend") << QString() << reminder;
    QTest::newRow("other text") << QJsonValue("ok") << QString() << failed;
    QTest::newRow("record without objectId") << QJsonValue(QJsonObject{{"matchChapterNo", 4}}) << QString() << failed;
    QTest::newRow("empty objectId") << QJsonValue(QJsonObject{{"objectId", ""}}) << QString() << failed;
    QTest::newRow("number objectId") << QJsonValue(QJsonObject{{"objectId", 7}}) << QString() << failed;
    QTest::newRow("true") << QJsonValue(true) << QString() << failed;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QString() << failed;
    QTest::newRow("no result") << QJsonValue(QJsonValue::Undefined) << QString() << failed;
    QTest::newRow("list") << QJsonValue(QJsonArray{QJsonObject{{"objectId", "m1"}}}) << QString() << failed;
    QTest::newRow("social friend unknown") << QJsonValue() << varnelle::cloud::facebookUserNotFound << notFound;
    QTest::newRow("other failure") << QJsonValue() << QString("The challenged user was not found.") << failed;
  }
  void replies() {
    QFETCH(QJsonValue, result);
    QFETCH(QString, error);
    QFETCH(int, outcome);
    ResponseEvent e;
    if (error.isEmpty()) {
      QJsonObject body;
      if (!result.isUndefined()) body.insert("result", result);
      e.response = body;
    } else {
      e.error = error;
      e.code = 141;
    }
    const challengeModule::Reply r = challengeModule::read(e);
    QCOMPARE(int(r.outcome), outcome);
    if (r.outcome == challengeModule::Outcome::MatchCreated) QCOMPARE(r.match, result.toObject());
    if (r.outcome == challengeModule::Outcome::Failed) QVERIFY(r.failure.failed());
  }

  // A success of an unknown shape opens no match screen and no alert: the chain stays on
  // the challenge screen, as for any failure but the offline one, which says so.
  void unknownReplyAndOfflineLeaveTheScreen() {
    Chain c;
    c.start();
    c.openList();
    c.challenge("Bano " + c.tag);
    ResponseEvent odd;
    odd.response = QJsonObject{{"result", QJsonObject{{"matchChapterNo", 27}}}};
    app().activityIndicator->play(true, "Creating challenge");
    challengeModule::handleReply(odd);
    c.d.advance(600);
    QVERIFY(MatchStandIn::opened.isEmpty());
    QVERIFY(!openAlert());
    QCOMPARE(c.overlay(), QString("BeforeChallenge"));
    QVERIFY(!app().activityIndicator->isPlaying());

    ResponseEvent offline;
    offline.error = "offline";
    offline.code = -1;
    challengeModule::handleReply(offline);
    QVERIFY(openAlert());
    QVERIFY(alertText().endsWith(varnelle::Skylet::OFFLINE_TEXT));
    c.d.advance(300);
    QVERIFY(c.answer(1));
    QCOMPARE(c.overlay(), QString("BeforeChallenge"));
    QVERIFY(MatchStandIn::opened.isEmpty());
  }

  // Back from the challenge screen (its button or the back key) opens the chapter picker
  // again with the same params, and back from there the lesson picker; the friend's
  // callback comes through every step; the message typed is dropped; the next choice
  // writes the chapter again.
  void backToTheChapters_data() {
    QTest::addColumn<bool>("backKey");
    QTest::newRow("button") << false;
    QTest::newRow("back key") << true;
  }
  void backToTheChapters() {
    QFETCH(bool, backKey);
    Chain c;
    c.start();
    c.openList();
    c.challenge("Bano " + c.tag);
    QVERIFY(c.openEditor());
    c.type("Later");
    c.tapLabel("Done");
    QCOMPARE(c.screen()->message(), std::optional<QString>("Later"));
    if (backKey)
      c.d.pressBack();
    else
      QVERIFY(c.d.tap(c.screen()->bar->leftButton));
    c.d.advance(600);
    QCOMPARE(c.overlay(), QString("Chapters"));
    QCOMPARE(c.d.currentScene(), QString("FriendList"));
    // And one step further back, to the lessons, and forward again.
    c.d.advance(300);
    c.d.pressBack();
    c.d.advance(600);
    QCOMPARE(c.overlay(), QString("Lessons"));
    QVERIFY(c.lessons()->inChallengeChain());
    c.pickLesson(3);
    c.pickChapter(2);
    QCOMPARE(c.d.setting(varnelle::keys::chpIdChallenge).toInt(), 22);
    QCOMPARE(c.screen()->chapterText->text(), QString("In Chapter 22"));
    QVERIFY(!c.screen()->message());
    // The callback came through both steps back and forth: the challenge goes out.
    c.startNow();
    QCOMPARE(MatchStandIn::opened.size(), 1);
    QCOMPARE(c.match(MatchStandIn::opened[0].value("objectId").toString()).value("matchChapterNo").toInt(), 22);
  }

  // Opened as a screen of its own, without the chain's params: no background of its own,
  // back goes nowhere, and "Start Now" without a callback sends nothing.
  void outsideTheChain() {
    AppDriver d;
    d.start();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 15000));
    composer::gotoScene("BeforeChallenge");
    d.advance(600);
    auto* s = qobject_cast<BeforeChallenge*>(composer::getScene("BeforeChallenge"));
    QVERIFY(s);
    QCOMPARE(s->messageText->text(), "Say something to " + varnelle::utils::isolate("Opponent Name"));
    QVERIFY(!d.findNamed("challengeBackground", false));
    QVERIFY(d.tap(s->bar->leftButton));
    d.advance(600);
    QCOMPARE(d.currentScene(), QString("BeforeChallenge"));
    QVERIFY(composer::getSceneName("overlay").isEmpty());
    QVERIFY(d.tap(s->startButton));
    d.advance(100);
    QVERIFY(!app().activityIndicator->isPlaying());
    QVERIFY(idle());
  }

  // The editor: 50 bytes at most (an Urdu letter takes two); an edit past the limit is
  // undone and the counter keeps its count; "Cancel" and the back key keep the message
  // the bar had; the editor opens with that message; the back key then works for the
  // screen again.
  void editor() {
    Chain c;
    c.start();
    c.openList();
    c.challenge("Bano " + c.tag);
    typeMessage::Editor* e = c.openEditor();
    QVERIFY(e);
    QCOMPARE(e->counter->text(), QString("50"));
    QVERIFY(shown(e->bar) && e->bar->title->text() == "Type your Message");
    c.type("abc");
    QCOMPARE(e->counter->text(), QString("47"));
    c.type(QString::fromUtf8("سلام"));  // four letters, eight bytes
    QCOMPARE(e->counter->text(), QString("39"));
    c.type(QString(39, 'x'));
    QCOMPARE(e->field->text().toUtf8().size(), 50);
    QCOMPARE(e->counter->text(), QString("0"));
    const QString full = e->field->text();
    c.type("y");
    QCOMPARE(e->field->text(), full);
    QCOMPARE(e->counter->text(), QString("0"));
    QTest::keyClick(e->field->widget(), Qt::Key_Backspace);
    c.d.advance(20);
    c.type(QString::fromUtf8("س"));  // two bytes where one is free
    QCOMPARE(e->field->text(), full.chopped(1));
    QCOMPARE(e->counter->text(), QString("1"));
    c.tapLabel("Done");
    QCOMPARE(c.screen()->message(), std::optional<QString>(full.chopped(1)));

    // Cancel keeps the message; the editor opens with it.
    e = c.openEditor();
    QVERIFY(e);
    QCOMPARE(e->field->text(), full.chopped(1));
    QCOMPARE(e->counter->text(), QString("1"));
    e->field->widget()->clear();
    c.tapLabel("Cancel");
    QVERIFY(!typeMessage::current());
    QCOMPARE(c.screen()->message(), std::optional<QString>(full.chopped(1)));

    QVERIFY(c.openEditor());
    c.d.advance(300);  // the editor's bar takes the back key half a second after it is built
    c.d.pressBack();
    c.d.advance(100);
    QVERIFY(!typeMessage::current());
    QCOMPARE(c.overlay(), QString("BeforeChallenge"));
    c.d.advance(100);
    c.d.pressBack();
    c.d.advance(600);
    QCOMPARE(c.overlay(), QString("Chapters"));
  }

  // The chain at the three sizes: both pickers over the friend list, the challenge screen
  // with a long name, without and with a message, the editor and both alerts. Everything
  // of the challenge screen stands inside it.
  void screensAtSizes_data() { addScreenSizes(); }
  void screensAtSizes() {
    QFETCH(QString, model);
    QFETCH(QSize, screen);
    const QString size = QString(QTest::currentDataTag());
    Chain c;
    Persona p;
    p.model = model;
    p.screen = screen;
    c.start(p);
    const QString longName = QString::fromUtf8("بانو بیگم قریشی صدیقی ") + c.tag;
    asMaster(c.d, "PUT", "users/" + c.bano.id, QJsonObject{{"name", longName}});
    c.openList();
    const auto& rows = c.list()->rows;
    const auto bano = std::find_if(rows.begin(), rows.end(),
                                   [&](const auto& r) { return r->record.value("objectId").toString() == c.bano.id; });
    QVERIFY(bano != rows.end());
    QVERIFY(c.d.tap((*bano)->row->label));
    c.d.advance(600);
    QCOMPARE(c.overlay(), QString("Lessons"));
    c.shoot("challenge-lessons-" + size);
    c.pickLesson(3);
    c.shoot("challenge-chapters-" + size);
    c.pickChapter(7);
    c.d.advance(500);
    BeforeChallenge* s = c.screen();
    QVERIFY(s->opponent->name->text().toUtf8().size() <= 15);
    const QRectF area(0, 0, app().W, app().H);
    for (const DisplayObject* o : std::initializer_list<const DisplayObject*>{
             s->me, s->opponent, s->chapterText, s->messageBar, s->messageText, s->startButton})
      QVERIFY2(area.adjusted(-1, -1, 1, 1).contains(o->contentBounds()), qPrintable(o->name));
    c.shoot("challenge-screen-" + size);

    QVERIFY(c.openEditor());
    c.type(QString::fromUtf8("کل ملتے ہیں، see you"));
    c.d.advance(300);
    c.shoot("challenge-editor-" + size);
    c.tapLabel("Done");
    c.d.advance(300);
    c.shoot("challenge-message-" + size);

    ResponseEvent reminder;
    reminder.response = QJsonObject{{"result", "reminderSend"}};
    challengeModule::handleReply(reminder);
    c.d.advance(300);
    c.shoot("challenge-reminder-" + size);
    QVERIFY(c.answer(1));
    ResponseEvent notFound;
    notFound.error = varnelle::cloud::facebookUserNotFound;
    notFound.code = 141;
    challengeModule::handleReply(notFound);
    c.d.advance(300);
    c.shoot("challenge-not-available-" + size);
    QVERIFY(c.answer(1));
  }
};

QTEST_MAIN(ChallengeTest)
#include "test_challenge.moc"
