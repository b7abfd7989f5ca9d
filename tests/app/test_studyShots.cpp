// Screenshots of the common-word, bookmark and search screens, empty and full, with the
// English and the Urdu practice keys, at each screen size; each must be written.
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app.h"
#include "platform/composer.h"
#include "screens/BookMark.h"
#include "screens/Search.h"
#include "study_fixtures.h"
#include "support/driver.h"
#include "utilities/updateData.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
namespace fx = studyfixtures;

namespace {
// Runs the driver's clock on after the scene change, so that a shot taken right after the call
// shows the new screen and not the change to it.
void go(AppDriver& d, const QString& screen, const QVariantMap& params = {}) {
  composer::gotoScene(screen, {.params = params});
  d.advance(900);
}

// The text is set directly and only the Return is sent as a key event, to the native widget behind
// the field. The time afterwards lets the screen answer before the next shot.
void submit(AppDriver& d, varnelle::AppTextField* field, const QString& text) {
  field->setText(text);
  QTest::keyClick(field->widget(), Qt::Key_Return);
  d.advance(400);
}
}  // namespace

class StudyShotsTest : public QObject {
  Q_OBJECT

 private slots:
  void shots_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("language");
    for (const char* s : {"720x1280", "480x800", "iPad"})
      for (const char* l : {"english", "urdu"}) QTest::addRow("%s %s", s, l) << s << l;
  }
  void shots() {
    QFETCH(QString, screen);
    QFETCH(QString, language);
    AppDriver d;
    fx::startAtHome(d, fx::personaOf(screen));
    const bool urdu = language == "urdu";
    // For "urdu" this gives practiceEnglish 0 and practiceUrdu 1, for "english" both are 1. The
    // keys are set before the first screen is opened.
    app().updateData->setValue("practiceEnglish", urdu ? 0 : 1);
    app().updateData->setValue("practiceUrdu", 1);
    app().updateData->setValue("testYourKnowledge", urdu ? 0 : 1);
    app().updateData->setValue("autoTranslation", 0);
    const QString tag = screen + "-" + language;
    // A failing QVERIFY returns from this lambda only: the row is marked as failed, but the shots
    // after it are still attempted.
    auto shot = [&](const QString& name) { QVERIFY(d.screenshot(AppDriver::shotPath(name + "-" + tag))); };

    go(d, "CW");
    shot("cw");
    go(d, "CWLearning", {{"id", 13}, {"English", "Animals"}, {"Urdu", "جانور"}});
    shot("cw-learning");
    go(d, "CWQuiz");
    shot("cw-quiz");
    // No quiz is played here, so the result screen gets its wrong questions by hand.
    app().wrongQ = {1, 2, 3};
    go(d, "CWQuizResult");
    shot("cw-result");

    // The empty pictures must be taken before the bookmarks are inserted below.
    go(d, "BookMark");
    shot("bookmarks-empty");
    go(d, "Search");
    shot("search-empty");
    submit(d, fx::scene<varnelle::Search>("Search")->field(), "zzzz");
    shot("search-no-hit");

    // Each bookmark copies its texts from the lesson's own row, with that row's ID as its CardID.
    for (int n : {3, 30, 77, 140, 201, 249})
      SQLite::Statement(*app().db,
                        QString("INSERT INTO Bookmark (CardID, UrduMeaning, ArabicMeaning, Part, Surah) "
                                "SELECT %1, UrduMeaning, ArabicMeaning, Part, Surah FROM Lesson01 WHERE ID = %1")
                            .arg(n)
                            .toStdString())
          .exec();
    go(d, "BookMark");
    shot("bookmarks-full");
    // Card 77 is one of the six bookmarks inserted above; keep it in that list if the numbers
    // change.
    app().updateData->setValue("bookmarkCard_id", 77);
    app().updateData->setValue("bookmarkWord_id", 4);
    go(d, "BookmarkWord");
    shot("bookmark-deck");

    // A word of lesson 1 that the search finds many times.
    SQLite::Statement first(*app().db, "SELECT ArabicMeaning FROM Lesson01 WHERE ID = 1");
    first.executeStep();
    const QString word = QString::fromStdString(first.getColumn(0).getString());
    // The word goes in as a scene parameter, without the typing that submit does.
    go(d, "Search", {{"wordsLetter", word}});
    shot("search-full");
    go(d, "SearchWord", {{"wordsLetter", word}, {"chapter", 1}, {"id", 3}});
    shot("search-word");
  }
};

QTEST_MAIN(StudyShotsTest)
#include "test_studyShots.moc"
