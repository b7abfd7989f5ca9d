// The share buttons of the word-card deck, the chapter quiz and the two result screens,
// the common-words quiz and its result, the bookmark deck and the single word card:
// the part of the screen each one captures, where its preview drops to, and what it is
// put into.
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <QImage>

#include "app.h"
#include "modules/learning.h"
#include "modules/quiz.h"
#include "platform/composer.h"
#include "platform/runtime.h"
#include "screens/Learning.h"
#include "screens/Quiz.h"
#include "study_fixtures.h"
#include "support/driver.h"
#include "utilities/utilsScreen.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
namespace fx = studyfixtures;

class StudyShareTest : public QObject {
  Q_OBJECT

 private slots:
  void share_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<double>("captureBottom");  // in parts of the content height
    QTest::addColumn<double>("previewY");       // in units; 0: a quarter of the height
    QTest::newRow("word cards") << "Learning" << 0.6 << 38.0;
    QTest::newRow("quiz") << "Quiz" << 0.55 << 0.0;
    QTest::newRow("quiz result") << "QuizResult" << 0.33 + 0.6 * 0.44 << 0.0;
    QTest::newRow("stored result") << "Result" << 0.33 + 0.6 * 0.44 << 0.0;
    QTest::newRow("common-words quiz") << "CWQuiz" << 0.55 << 0.0;
    QTest::newRow("common-words result") << "CWQuizResult" << 0.33 + 0.6 * 0.44 << 0.0;
    QTest::newRow("bookmark deck") << "BookmarkWord" << 0.37 + 0.6 * 0.35 << 38.0;
    QTest::newRow("word card") << "SearchWord" << 0.38 + 0.6 * 0.35 << 38.0;
  }
  void share() {
    QFETCH(QString, screen);
    QFETCH(double, captureBottom);
    QFETCH(double, previewY);
    AppDriver d;
    fx::startAtHome(d);
    // The bookmark deck shows the bookmarks there are.
    if (screen == "BookmarkWord")
      SQLite::Statement(
          *app().db,
          "INSERT INTO Bookmark (CardID, UrduMeaning, ArabicMeaning, Part, Surah) VALUES (5, 'u', 'e', 1, 1)")
          .exec();
    fx::open(d, screen,
             {{"lesson_id", 1},
              {"chp_id_learing", 3},
              {"chp_id_test", 3},
              {"chp_id_result", 3},
              {"WrongQuestions", 0},
              {"Attempts", 1},
              {"autoTranslation", 0},
              {"bookmarkCard_id", 5}});
    d.advance(300);
    DisplayObject* button = d.findNamed("share");
    QVERIFY(button);
    QVERIFY(d.tap(button));
    QVERIFY(d.tap(button));  // a second press while the share runs does nothing
    const QImage capture(varnelle::utils::shareFilePath("Screen_Captured.png"));
    const double scale = Runtime::instance().pixelsPerUnit();
    QCOMPARE(capture.width(), int(std::lround(app().W * scale)));
    QVERIFY(qAbs(capture.height() - captureBottom * app().H * scale) <= 1.5);
    d.advance(900);
    QCOMPARE(d.findAll([](DisplayObject* o) { return o->name == "SharingHandler"; }).size(), 1);
    DisplayObject* preview = d.findNamed("sharePreview");
    QVERIFY(preview);
    QCOMPARE(preview->x(), app().w);
    QVERIFY(qAbs(preview->y() - (previewY > 0 ? previewY : 0.25 * app().H)) < 0.5);
    // The panel and the preview belong to the screen: they go when it goes.
    QVERIFY(composer::getScene(screen)->view->isAncestorOf(preview));
    QVERIFY(d.screenshot(AppDriver::shotPath("share-" + screen)));
  }
};

QTEST_MAIN(StudyShareTest)
#include "test_studyShare.moc"
