// The lesson and chapter pickers in their modes and in the challenge chain: what a tap
// opens and writes, the ring's turn and its blocker, the labels, back, the scroll view.
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app.h"
#include "modules/lessonDownloads.h"
#include "platform/composer.h"
#include "platform/network.h"
#include "screens/Chapters.h"
#include "screens/Lessons.h"
#include "support/archiveServer.h"
#include "support/desktop.h"
#include "support/driver.h"
#include "support/standIn.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CustomPopUp.h"
#include "utilities/percentageDial.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"
#include "utilities/wordNumbering.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::Chapters;
using varnelle::CustomPopUp;
using varnelle::Lessons;
namespace words = varnelle::words;
namespace utils = varnelle::utils;
namespace downloads = varnelle::lessonDownloads;

namespace {

class Fixture {
 public:
  AppDriver d;

  void start(const Persona& p = {}) {
    d.start(p);
    d.advance(700);
    network::desktop::setConnectivityProbe(contentServerAddress());
    standInWhereMissing({"Setting"});  // other parts of the app; here they only have to exist
    standIn({"FriendList"});           // the chain's own screen, without its fetch under the busy overlay
    // The home screen's first-launch offer of all lessons is declined.
    if (alertText().startsWith(QStringLiteral("Download / Do you want to download all lessons"))) QVERIFY(answer(2));
  }
  ~Fixture() { network::desktop::setConnectivityProbe(QString()); }

  varnelle::UpdateData* store() const { return app().updateData; }
  QString alertText() const { return testsupport::alertText(); }
  [[nodiscard]] bool answer(int index) { return answerAlert(d, index); }
  void go(const QString& screen, const QVariantMap& params = {}) {
    composer::Options o;
    o.params = params;
    composer::gotoScene(screen, o);
    d.advance(40);
  }
  // The picker in a mode, or (mode "chain") as the challenge chain's overlay over the
  // friend list.
  void openPicker(const QString& mode) {
    if (mode == QLatin1String("chain")) {
      go(QStringLiteral("FriendList"));
      composer::Options o;
      o.isModal = true;
      o.params = chainParams();
      composer::showOverlay(QStringLiteral("Lessons"), o);
      d.advance(40);
      return;
    }
    store()->setValue(QStringLiteral("FromMenu"), mode);
    go(QStringLiteral("Lessons"));
  }
  // The chapters of lesson 12 (present) in a mode, or in the chain through the lesson picker.
  void openChapters(const QString& mode) {
    if (mode == QLatin1String("chain")) {
      openPicker(QStringLiteral("chain"));
      tapLesson(12);
      d.advance(1000);
      QCOMPARE(where(), QStringLiteral("Chapters"));
      return;
    }
    store()->setValue(QStringLiteral("FromMenu"), mode);
    go(QStringLiteral("Chapters"));
  }
  static QVariantMap chainParams() {
    return {{QStringLiteral("isShowOverlay"), true}, {QStringLiteral("player2"), QStringLiteral("u7Xq2")}};
  }
  Lessons* lessons() const { return qobject_cast<Lessons*>(composer::getScene(QStringLiteral("Lessons"))); }
  Chapters* chapters() const { return qobject_cast<Chapters*>(composer::getScene(QStringLiteral("Chapters"))); }
  // Where the picker stands: the overlay's name when there is one, else the screen's.
  QString where() const {
    const QString overlay = composer::getSceneName(QStringLiteral("overlay"));
    return overlay.isEmpty() ? d.currentScene() : overlay;
  }

  void tapIn(platform::widget::ScrollView* scroll, DisplayObject* button) {
    const double y = button->parentItem()->pos().y();
    scroll->scrollToPosition(0, -(y - 0.3 * app().H));
    d.advance(20);
    QVERIFY(d.tap(button));
  }
  void tapLesson(int lesson) { tapIn(lessons()->scroll(), lessons()->item(lesson).button); }
  void tapChapter(int c) {
    Chapters* p = chapters();
    QVERIFY(p);
    QVERIFY(d.tap(p->item(c).button));
  }
  QStringList chapterLabels() const {
    QStringList out;
    for (int c = 1; c <= 10; ++c) out << chapters()->item(c).label->text();
    return out;
  }
};

}  // namespace

class PickersTest : public QObject {
  Q_OBJECT

 private slots:
  // What a tap on a lesson does in each mode, for a present and an absent lesson: the
  // ring turns (600 ms) before anything is stored or opened.
  void lessonTapByMode_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("opens");
    QTest::addColumn<QString>("alert");
    QTest::newRow("Quiz, present") << "Quiz" << true << "Chapters"
                                   << "";
    QTest::newRow("Quiz, absent") << "Quiz" << false << "Lessons"
                                  << "Alert / Download this lesson first";
    QTest::newRow("Results, present") << "Results" << true << "Chapters"
                                      << "";
    QTest::newRow("Results, absent") << "Results" << false << "Chapters"
                                     << "";
    QTest::newRow("chain, present") << "chain" << true << "Chapters"
                                    << "";
    QTest::newRow("chain, absent") << "chain" << false << "Lessons"
                                   << "Alert / Download this lesson first";
  }
  void lessonTapByMode() {
    QFETCH(QString, mode);
    QFETCH(bool, present);
    QFETCH(QString, opens);
    QFETCH(QString, alert);
    Fixture f;
    f.start();
    if (present) testsupport::makeLessonPresent(f.d.documents(), 12);
    f.store()->setValue("lesson_id", 3);
    f.openPicker(mode);
    Lessons* p = f.lessons();
    QVERIFY(p);
    // Rings in every mode but "Practice"; no dials, no covers.
    QVERIFY(p->item(12).ring && !p->item(12).dial && !p->item(12).cover);
    if (mode == "chain" && present) QVERIFY(f.d.screenshot(AppDriver::shotPath("lessons-challenge-chain")));
    f.tapLesson(12);
    f.d.advance(300);
    QCOMPARE(f.store()->getValue("lesson_id").toInt(), 3);  // not yet: the ring still turns
    QVERIFY(p->item(12).ring->rotation() > 0);
    f.d.advance(400);
    QCOMPARE(f.store()->getValue("lesson_id").toInt(), 12);
    f.d.advance(400);
    QCOMPARE(f.where(), opens);
    QCOMPARE(f.alertText(), alert);
    if (!alert.isEmpty()) {
      // The ring is back and the picker takes taps again.
      QCOMPARE(std::fmod(p->item(12).ring->rotation(), 360.0), 0.0);
      QVERIFY(!f.d.findNamed("touchBlocker"));
      QVERIFY(f.answer(1));
      f.tapLesson(4);
      f.d.advance(300);
      QVERIFY(p->item(4).ring->rotation() > 0);
    }
    if (mode == "chain" && present) QCOMPARE(f.chapters()->item(1).label->text(), QStringLiteral("Chapter 111"));
  }

  // Back: to the settings screen when the picker came from there, in the chain the
  // overlay goes, otherwise home; the back key does the same.
  void lessonPickerBack_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("key");
    QTest::addColumn<QString>("to");
    QTest::newRow("from home") << "MainMenu" << false << "MainMenu";
    QTest::newRow("from settings") << "Setting" << false << "Setting";
    QTest::newRow("from settings, back key") << "Setting" << true << "Setting";
    QTest::newRow("in the chain") << "chain" << false << "FriendList";
    QTest::newRow("in the chain, back key") << "chain" << true << "FriendList";
  }
  void lessonPickerBack() {
    QFETCH(QString, from);
    QFETCH(bool, key);
    QFETCH(QString, to);
    Fixture f;
    f.start();
    if (from == "chain") {
      f.openPicker("chain");
    } else {
      f.go(from);
      f.d.advance(300);
      f.openPicker("Practice");
    }
    f.d.advance(600);  // the top bar binds the back key after 500 ms
    if (key)
      f.d.pressBack();
    else
      QVERIFY(f.d.tap(f.d.findNamed("NavBar:back")));
    f.d.advance(400);
    QCOMPARE(f.where(), to);
    QVERIFY(!f.lessons());
  }

  // A finger that moves more than 10 units over a button scrolls the list and chooses nothing.
  void dragScrollsAndChoosesNothing() {
    Fixture f;
    f.start();
    f.openPicker("Practice");
    Lessons* p = f.lessons();
    const QPointF start = AppDriver::centreOf(p->item(5).button);
    f.d.drag(start, start - QPointF(0, 150));
    f.d.advance(300);
    QCOMPARE(p->scroll()->contentPosition().y(), -150.0);
    QCOMPARE(f.alertText(), QString());
    QCOMPARE(f.d.currentScene(), QStringLiteral("Lessons"));
    // The list stops at its ends, with 38 units of room below the last row.
    f.d.drag(QPointF(160, 500), QPointF(160, 500 - 5000), 4);
    QCOMPARE(p->scroll()->contentPosition().y(), -(p->scroll()->scrollHeight() - p->scroll()->height()));
    QVERIFY(std::abs(p->item(30).label->contentBounds().bottom() + 38 - app().H) < 0.01);
    f.d.drag(QPointF(160, 100), QPointF(160, 100 + 9000), 4);
    QCOMPARE(p->scroll()->contentPosition().y(), 0.0);
  }

  // The chapters of a lesson are numbered by the absolute chapter.
  void chapterLabels_data() {
    QTest::addColumn<int>("lesson");
    QTest::addColumn<int>("first");
    QTest::newRow("lesson 1") << 1 << 1;
    QTest::newRow("lesson 17") << 17 << 161;
    QTest::newRow("lesson 18") << 18 << 171;
    QTest::newRow("lesson 30") << 30 << 291;
  }
  void chapterLabels() {
    QFETCH(int, lesson);
    QFETCH(int, first);
    Fixture f;
    f.start();
    f.store()->setValue("lesson_id", lesson);
    f.store()->setValue("FromMenu", "Practice");
    f.go("Chapters");
    QStringList expected;
    for (int c = 0; c < 10; ++c) expected << QStringLiteral("Chapter %1").arg(first + c);
    QCOMPARE(f.chapterLabels(), expected);
  }

  // "Results" mode shows the stored best result on the chapter button, "No Result" for 0.
  void resultLabels() {
    Fixture f;
    f.start();
    {
      auto db = f.d.openDatabase();
      db->exec("UPDATE Result SET ChapResult = 0");
      SQLite::Statement q(*db, "UPDATE Result SET ChapResult = ? WHERE ID = ?");
      q.bind(1, 84);
      q.bind(2, 13);
      q.exec();
      q.reset();
      q.bind(1, 100);
      q.bind(2, 20);
      q.exec();
    }
    f.store()->setValue("lesson_id", 2);
    f.store()->setValue("FromMenu", "Results");
    f.go("Chapters");
    Chapters* p = f.chapters();
    QCOMPARE(p->item(3).result->text(), QStringLiteral("84%"));
    QCOMPARE(p->item(3).result->fontSize(), 18.0);
    QCOMPARE(p->item(10).result->text(), QStringLiteral("100%"));
    QCOMPARE(p->item(1).result->text(), QStringLiteral("No Result"));
    QCOMPARE(p->item(1).result->fontSize(), 13.0);
    QCOMPARE(p->item(1).result->alpha() * p->item(1).result->fill().color.a, 0.8);
    QCOMPARE(p->item(3).button->path(), QStringLiteral("assets/images/chapter_btn.png"));
    f.d.advance(400);
    QVERIFY(f.d.screenshot(AppDriver::shotPath("chapters-results")));
    // Other modes have no result texts and the plain button.
    f.store()->setValue("FromMenu", "Quiz");
    f.go("MainMenu");
    f.d.advance(300);
    f.go("Chapters");
    QVERIFY(!f.chapters()->item(3).result);
    QCOMPARE(f.chapters()->item(3).button->path(), QStringLiteral("assets/images/lesson_btn.png"));
  }

  // A tap on chapter 3 writes the mode's keys once the 500 ms turn has ended, and opens
  // the mode's next screen; a second tap during the turn reaches nothing.
  void chapterTapByMode_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("opens");
    QTest::addColumn<QVariantMap>("written");
    QTest::newRow("Practice") << "Practice"
                              << "Learning" << QVariantMap{{"chp_id_learing", 3}};
    QTest::newRow("Results") << "Results"
                             << "Result" << QVariantMap{{"chp_id_result", 3}};
    QTest::newRow("Quiz") << "Quiz"
                          << "Quiz" << QVariantMap{{"chp_id_test", 3}, {"Attempts", 1}, {"WrongQuestions", 0}};
    QTest::newRow("chain") << "chain"
                           << "BeforeChallenge" << QVariantMap{{"chp_id_challenge", 113}};
  }
  void chapterTapByMode() {
    QFETCH(QString, mode);
    QFETCH(QString, opens);
    QFETCH(QVariantMap, written);
    Fixture f;
    f.start();
    testsupport::makeLessonPresent(f.d.documents(), 12);
    f.store()->setValue("lesson_id", 12);
    // What an earlier quiz left behind.
    f.store()->setValue("Attempts", 3);
    f.store()->setValue("WrongQuestions", 1);
    f.openChapters(mode);
    f.tapChapter(3);
    f.d.advance(200);
    f.tapChapter(5);  // swallowed by the blocker
    f.d.advance(100);
    for (auto it = written.begin(); it != written.end(); ++it)
      if (it.key() != "Attempts" && it.key() != "WrongQuestions") QVERIFY(f.store()->getValue(it.key()).isUndefined());
    f.d.advance(400);
    for (auto it = written.begin(); it != written.end(); ++it)
      QCOMPARE(f.store()->getValue(it.key()).toInt(), it.value().toInt());
    f.d.advance(400);
    // In the chain the challenge screen takes the chapter picker's place over the friend list.
    QCOMPARE(f.where(), opens);
    if (mode == "chain") QCOMPARE(f.d.currentScene(), QStringLiteral("FriendList"));
  }

  // The back key while a ring turns leaves the picker: the turn's end writes nothing and
  // opens nothing, in every mode that turns a ring.
  void backDuringTheTurnOpensNothing_data() {
    QTest::addColumn<QString>("picker");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("key");  // must stay as it was
    QTest::addColumn<QString>("back");
    QTest::addColumn<double>("after");  // the back key, this long after the tap
    // Late in the turn, so that the screen is still sliding out when the turn ends.
    QTest::newRow("chapters, Practice") << "Chapters"
                                        << "Practice"
                                        << "chp_id_learing"
                                        << "Lessons" << 300.0;
    QTest::newRow("chapters, Quiz") << "Chapters"
                                    << "Quiz"
                                    << "chp_id_test"
                                    << "Lessons" << 300.0;
    QTest::newRow("chapters, Results") << "Chapters"
                                       << "Results"
                                       << "chp_id_result"
                                       << "Lessons" << 300.0;
    QTest::newRow("lessons, Quiz") << "Lessons"
                                   << "Quiz"
                                   << "lesson_id"
                                   << "MainMenu" << 400.0;
    QTest::newRow("lessons, Results") << "Lessons"
                                      << "Results"
                                      << "lesson_id"
                                      << "MainMenu" << 400.0;
  }
  void backDuringTheTurnOpensNothing() {
    QFETCH(QString, picker);
    QFETCH(QString, mode);
    QFETCH(QString, key);
    QFETCH(QString, back);
    QFETCH(double, after);
    Fixture f;
    f.start();
    testsupport::makeLessonPresent(f.d.documents(), 12);
    f.store()->setValue("lesson_id", picker == "Lessons" ? 3 : 12);
    if (picker == "Lessons")
      f.openPicker(mode);
    else
      f.openChapters(mode);
    f.d.advance(600);  // the top bar has bound the back key
    const QJsonValue before = f.store()->getValue(key);
    if (picker == "Lessons")
      f.tapLesson(12);
    else
      f.tapChapter(3);
    f.d.advance(after);
    f.d.pressBack();
    f.d.advance(1500);
    QCOMPARE(f.where(), back);
    QCOMPARE(f.store()->getValue(key), before);
    for (const char* next : {"Learning", "Quiz", "Result"}) QVERIFY2(!composer::getScene(next), next);
    if (picker == "Lessons") QVERIFY(!f.chapters());
  }

  // Back from the chapter picker: in the chain the lesson picker overlay again, with the
  // same parameters; otherwise the lesson picker, built anew in the same mode.
  void chapterPickerBack() {
    Fixture f;
    f.start();
    testsupport::makeLessonPresent(f.d.documents(), 12);
    f.openPicker("chain");
    f.tapLesson(12);
    f.d.advance(1000);
    QCOMPARE(f.where(), QStringLiteral("Chapters"));
    f.d.advance(600);
    f.d.pressBack();
    f.d.advance(100);
    QCOMPARE(f.where(), QStringLiteral("Lessons"));
    QVERIFY(f.lessons()->inChallengeChain());
    QCOMPARE(f.d.currentScene(), QStringLiteral("FriendList"));

    f.go("MainMenu");
    f.d.advance(300);
    f.store()->setValue("FromMenu", "Results");
    f.store()->setValue("lesson_id", 12);
    f.go("Chapters");
    f.d.advance(600);
    QVERIFY(f.d.tap(f.d.findNamed("NavBar:back")));
    f.d.advance(400);
    QCOMPARE(f.d.currentScene(), QStringLiteral("Lessons"));
    QCOMPARE(f.lessons()->mode(), QStringLiteral("Results"));
  }
};

QTEST_MAIN(PickersTest)
#include "test_pickers.moc"
