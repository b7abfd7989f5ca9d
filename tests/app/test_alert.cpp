// The alert dialog, its entry points and the back-key slot it borrows; the quit question.
#include <QtTest>

#include "app.h"
#include "platform/composer.h"
#include "platform/runtime.h"
#include "support/driver.h"
#include "support/standIn.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CustomPopUp.h"
#include "utilities/NavBar.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::CustomPopUp;
using varnelle::NavBar;
namespace utils = varnelle::utils;

namespace {
int g_closedNotes = 0;

class Stand : public StandIn {
 public:
  void alertClosed() override { ++g_closedNotes; }
};

void startHome(AppDriver& d) {
  d.start();
  d.advance(700);
  standIn<Stand>({"Match", "Learning", "Kit"});
}

QStringList buttonLabels(CustomPopUp* p) {
  QStringList out;
  for (auto* b : p->buttons) out << b->text();
  return out;
}

bool withinScreen(const DisplayObject* o) {
  const QRectF r = o->contentBounds();
  return r.top() >= 0 && r.bottom() <= app().H && r.left() >= 0 && r.right() <= app().W;
}
}  // namespace

class AlertTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { g_closedNotes = 0; }

  void buttonsAreNumberedInOrder() {
    AppDriver d;
    startHome(d);
    QList<utils::AlertEvent> got;
    utils::showCustomAlert("Download", "Lesson 4 is ready.", QStringList{"Open", "Later", "Delete"},
                           [&](const utils::AlertEvent& e) { got << e; });
    d.advance(300);
    CustomPopUp* p = alertOnStage(d);
    QVERIFY(p);
    QCOMPARE(buttonLabels(p), (QStringList{"Open", "Later", "Delete"}));
    // Top to bottom in label order, at a pitch of 34.8.
    QCOMPARE(p->buttons[1]->y() - p->buttons[0]->y(), 34.8);
    QCOMPARE(p->buttons[2]->y() - p->buttons[1]->y(), 34.8);
    QCOMPARE(p->buttons[0]->defaultRect->contentBounds().size(), QSizeF(200, 24));
    d.tap(p->buttons[2]);
    // The listener hears of it once the dialog is gone, 100 ms on.
    d.advance(50);
    QVERIFY(got.isEmpty());
    d.advance(100);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].index, 3);
    QCOMPARE(got[0].action, QString("clicked"));
    QVERIFY(!alertOnStage(d));
  }

  void defaultsAndShortForms_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("showCustomAlert without arguments") << 0 << "Alert"
                                                       << "This is code generated text" << QStringList{"OK"};
    QTest::newRow("showAlert without arguments") << 1 << "Alert"
                                                 << "message is not provided" << QStringList{"Ok"};
    QTest::newRow("showAlert with a message") << 2 << "Alert"
                                              << "No lesson yet." << QStringList{"Ok"};
    QTest::newRow("showAlert with title and message") << 3 << "Oops!"
                                                      << "No lesson yet." << QStringList{"Ok"};
    QTest::newRow("showAlert with buttons") << 4 << "Oops!"
                                            << "No lesson yet." << QStringList{"Retry", "Cancel"};
  }
  void defaultsAndShortForms() {
    QFETCH(int, form);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QStringList, buttons);
    AppDriver d;
    startHome(d);
    int index = 0;
    switch (form) {
      case 0:
        utils::showCustomAlert();
        break;
      case 1:
        utils::showAlert();
        break;
      case 2:
        utils::showAlert("No lesson yet.");
        break;
      case 3:
        utils::showAlert("Oops!", "No lesson yet.");
        break;
      case 4:
        utils::showAlert("Oops!", "No lesson yet.", {"Retry", "Cancel"}, [&](int i) { index = i; });
        break;
    }
    d.advance(300);
    CustomPopUp* p = alertOnStage(d);
    QVERIFY(p);
    QCOMPARE(p->titleText->text(), title);
    QCOMPARE(p->messageText->text(), message);
    QCOMPARE(buttonLabels(p), buttons);
    QCOMPARE(p->titleText->fontSize(), 20.0);
    QCOMPARE(p->messageText->fontSize(), 14.0);
    QVERIFY(answerAlert(d, int(buttons.size())));
    QCOMPARE(index, form == 4 ? 2 : 0);
    // The logging listener writes what was pressed.
    QCOMPARE(d.logged("alert closed with button"), form >= 1 && form <= 3);
  }

  // While a dialog is open (or popping in) a second request is dropped: not shown then,
  // nor later, and its listener never runs. A request from the closing dialog's own
  // listener comes after the close began and is shown.
  void oneDialogAtATime() {
    AppDriver d;
    startHome(d);
    int dropped = 0;
    bool second = false;
    utils::showCustomAlert("First", "one", QStringList{"OK"}, [&](const utils::AlertEvent&) {
      utils::showAlert("Second", "two", {"OK"}, [&](int) { second = true; });
    });
    QVERIFY(CustomPopUp::isOpen());
    utils::showCustomAlert("Dropped", "while popping in", QStringList{"OK"},
                           [&](const utils::AlertEvent&) { ++dropped; });
    d.advance(300);
    utils::showAlert("Dropped", "while open", {"OK"}, [&](int) { ++dropped; });
    QCOMPARE(d.findAll([](DisplayObject* o) { return o->name == "CustomPopUp"; }, false).size(), 1);
    QVERIFY(answerAlert(d, 1));
    QVERIFY(alertOnStage(d));
    QCOMPARE(alertOnStage(d)->titleText->text(), QString("Second"));
    QVERIFY(answerAlert(d, 1));
    QVERIFY(second);
    d.advance(1000);
    QVERIFY(!alertOnStage(d));
    QCOMPARE(dropped, 0);
    QVERIFY(!d.findText("Dropped", false));
  }

  // _isPopUp turns false 1 ms into the close, and from then on the screen takes touches.
  void closingTiming() {
    AppDriver d;
    startHome(d);
    int below = 0;
    auto* under = new Rect(composer::currentScene()->view, 160, 40, 320, 40);
    under->addEventListener("tap", [&](Event&) {
      ++below;
      return true;
    });
    utils::showAlert("Alert", "Wait");
    d.advance(300);
    CustomPopUp* p = alertOnStage(d);
    QVERIFY(p);
    d.tapAt(160, 40);
    QCOMPARE(below, 0);  // the modal layer swallows it
    d.tap(p->buttons[0]);
    QVERIFY(p->closing());
    d.advance(17);
    QVERIFY(!CustomPopUp::isOpen());
    QVERIFY(alertOnStage(d) == p);
    d.tapAt(160, 40);
    QCOMPARE(below, 1);
  }

  // The back key: closing it brings back what the key did before; on the match screen it
  // answers as the second button, elsewhere the listener is not called.
  void backKeyClosesTheDialog_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("heard");
    QTest::newRow("match screen") << "Match" << 2;
    QTest::newRow("another screen") << "Learning" << 0;
  }
  void backKeyClosesTheDialog() {
    QFETCH(QString, screen);
    QFETCH(int, heard);
    AppDriver d;
    startHome(d);
    openStandIn(d, screen);
    int before = 0, index = 0;
    app().globalBackButton = [&] { ++before; };
    utils::showCustomAlert("Varnelle", "Do you want to quit the match?", QStringList{"Yes", "No"},
                           [&](const utils::AlertEvent& e) { index = e.index; });
    d.advance(300);
    d.pressBack();
    QCOMPARE(before, 0);
    d.advance(150);
    QVERIFY(!alertOnStage(d));
    QCOMPARE(index, heard);
    QCOMPARE(g_closedNotes, 1);
    d.pressBack();
    QCOMPARE(before, 1);
  }

  void buttonGivesTheSlotBack() {
    AppDriver d;
    startHome(d);
    int before = 0;
    app().globalBackButton = [&] { ++before; };
    utils::showAlert("Alert", "Saved.");
    d.advance(300);
    QVERIFY(answerAlert(d, 1));
    QCOMPARE(g_closedNotes, 0);  // the home screen is no Stand
    d.pressBack();
    QCOMPARE(before, 1);
  }

  // A dialog opened as a screen comes in, before its bar binds the back key: the bar's
  // binding replaces the dialog's close in the slot and stays after the dialog closed.
  void barBindingOutranksAnEarlyDialog() {
    AppDriver d;
    startHome(d);
    int backs = 0;
    openStandIn(d, "Kit", [&](Group* v) {
      NavBar::Options o;
      o.button.onRelease = [&](Event&) {
        ++backs;
        return true;
      };
      NavBar::create(v, o);
      utils::showAlert("Download", "Lesson 3 could not be saved.");
    });
    d.advance(600);
    QVERIFY(alertOnStage(d));
    d.pressBack();  // the bar's action, while the dialog stays
    QCOMPARE(backs, 1);
    QVERIFY(alertOnStage(d) && !alertOnStage(d)->closing());
    QVERIFY(answerAlert(d, 1));
    d.pressBack();
    QCOMPARE(backs, 2);
    QCOMPARE(g_closedNotes, 1);
  }

  // The same on the home screen: the quit question is dropped while the dialog is open,
  // and asked once it has closed.
  void quitQuestionWaitsForAnEarlyDialog() {
    AppDriver d;
    d.start();
    d.advance(100);
    utils::showAlert("Varnelle", "Welcome!");
    d.advance(600);
    d.pressBack();
    d.advance(300);
    QVERIFY(alertOnStage(d));
    QCOMPARE(alertOnStage(d)->messageText->text(), QString("Welcome!"));
    QVERIFY(answerAlert(d, 1));
    d.pressBack();
    d.advance(300);
    QVERIFY(alertOnStage(d));
    QCOMPARE(alertOnStage(d)->messageText->text(), QString("Are you sure, you want to quit Varnelle?"));
  }

  // A dialog that opens in the last moments of another's close gives back, when it closes,
  // what the first one found, not the first one's close, which is gone.
  void dialogOpenedDuringAClose() {
    AppDriver d;
    startHome(d);
    int before = 0;
    app().globalBackButton = [&] { ++before; };
    utils::showAlert("One", "first");
    d.advance(300);
    QVERIFY(alertOnStage(d));
    d.tap(alertOnStage(d)->buttons[0]);
    d.advance(17);
    utils::showAlert("Two", "second");
    d.advance(300);
    QVERIFY(alertOnStage(d));
    QCOMPARE(alertOnStage(d)->titleText->text(), QString("Two"));
    QVERIFY(answerAlert(d, 1));
    QVERIFY(!alertOnStage(d));
    d.pressBack();
    QCOMPARE(before, 1);
  }

  // The slot nests: a dialog over an open panel gives the panel's close back, and the
  // panel then gives back the screen's action.
  void slotNestsThroughPanelAndDialog() {
    AppDriver d;
    startHome(d);
    int screen = 0;
    app().globalBackButton = [&] { ++screen; };
    utils::PanelOptions o;
    o.location = "bottom";
    utils::Panel* panel = utils::newPanel(o);
    panel->show();
    d.advance(600);
    utils::showAlert("Share", "No mail account is set up.");
    d.advance(300);
    d.pressBack();  // closes the dialog
    d.advance(150);
    QVERIFY(!alertOnStage(d));
    QVERIFY(panel->isShown());
    d.pressBack();  // closes the panel
    QVERIFY(!panel->isShown());
    QCOMPARE(screen, 0);
    d.pressBack();
    QCOMPARE(screen, 1);
  }

  void checkBox() {
    AppDriver d;
    startHome(d);
    QList<bool> ticks;
    utils::showCustomAlert("Donate Us", "Help us keep Varnelle growing.", QStringList{"Donate", "Later"}, {},
                           std::nullopt,
                           utils::AlertCheckBox{"Don't show this popup again", [&](bool on) { ticks << on; }});
    d.advance(300);
    CustomPopUp* p = alertOnStage(d);
    QVERIFY(p);
    QVERIFY(p->checkBox && !p->ticked && !p->tick->isVisible());
    QCOMPARE(p->checkBox->contentBounds().size(), QSizeF(25, 25));
    QCOMPARE(p->checkLabel->fontSize(), 13.0);
    // The line sits at the bottom, under the buttons.
    QVERIFY(p->checkBox->y() > p->buttons.back()->y());
    d.tap(p->checkBox);
    d.tap(p->checkBox);
    QCOMPARE(ticks, (QList<bool>{true, false}));
    QVERIFY(alertOnStage(d) && !p->closing());
    d.tap(p->checkBox);
    QVERIFY(p->tick->isVisible());
    QVERIFY(d.screenshot(AppDriver::shotPath("alert-check-box")));
    QVERIFY(answerAlert(d, 2));
    QCOMPARE(ticks.size(), 3);
  }

  void quotedLine() {
    AppDriver d;
    startHome(d);
    utils::showCustomAlert("Challenge", "Amina challenges you to lesson 3, chapter 2.", QStringList{"PLAY", "LATER"},
                           {}, QString("Beat this if you can!"));
    d.advance(300);
    CustomPopUp* p = alertOnStage(d);
    QVERIFY(p);
    QVERIFY(p->quoteText && p->quoteIcon && p->quoteIcon->loaded());
    QCOMPARE(p->quoteText->fontSize(), 13.0);
    QCOMPARE(p->quoteText->fontName(), app().FONT2);
    QVERIFY(p->quoteText->y() > p->messageText->y());
    QVERIFY(p->buttons[0]->y() > p->quoteText->y());
    QCOMPARE(p->quoteIcon->x(), -104.0);
    QCOMPARE(p->quoteIcon->y(), p->quoteText->y());
    QVERIFY(d.screenshot(AppDriver::shotPath("alert-quote")));
  }

  void longTextsStayOnTheScreen_data() {
    QTest::addColumn<int>("words");
    QTest::addColumn<bool>("withQuote");
    QTest::newRow("long message") << 120 << false;
    QTest::newRow("far too long a message") << 2000 << false;
    QTest::newRow("far too long a message and quote") << 2000 << true;
  }
  void longTextsStayOnTheScreen() {
    QFETCH(int, words);
    QFETCH(bool, withQuote);
    AppDriver d;
    startHome(d);
    QStringList text;
    for (int i = 0; i < words; ++i) text << "lesson";
    std::optional<QString> quote;
    if (withQuote) quote = text.join(' ');
    utils::showCustomAlert("Error", text.join(' '), QStringList{"Retry", "Report", "Cancel"}, {}, quote,
                           utils::AlertCheckBox{"Don't show this popup again", {}});
    d.advance(300);
    CustomPopUp* p = alertOnStage(d);
    QVERIFY(p);
    QVERIFY(p->messageText->fontSize() < 14);
    const double estimate = 24 * 3 + 20 + p->titleText->height() + p->messageText->height() +
                            (p->quoteText ? p->quoteText->height() : 0) + std::max(25.0, p->checkLabel->height());
    if (words == 120) QVERIFY2(estimate <= 310, qPrintable(QString::number(estimate)));
    for (auto* b : p->buttons) QVERIFY(withinScreen(b));
    QVERIFY(withinScreen(p->checkBox));
    QVERIFY(withinScreen(p->panel->face));
    if (words == 2000) QVERIFY(p->messageText->text().endsWith(QChar(0x2026)));
    if (!withQuote) QVERIFY(d.screenshot(AppDriver::shotPath(QString("alert-long-%1").arg(words))));
  }

  void longLabelIsDrawnSmaller() {
    AppDriver d;
    startHome(d);
    utils::showAlert("Rate Us!", "Do you like Varnelle?", {"Yes, take me to the store to rate it now", "No"});
    d.advance(300);
    CustomPopUp* p = alertOnStage(d);
    QVERIFY(p);
    QVERIFY(p->buttons[0]->defaultLabel->fontSize() < 14);
    QVERIFY(p->buttons[0]->defaultLabel->width() <= 200);
    QCOMPARE(p->buttons[0]->overLabel->fontSize(), p->buttons[0]->defaultLabel->fontSize());
    QCOMPARE(p->buttons[1]->defaultLabel->fontSize(), 14.0);
  }

  void popInAndClose() {
    AppDriver d;
    startHome(d);
    utils::showAlert("Alert", "Hello");
    CustomPopUp* p = alertOnStage(d);
    QVERIFY(p);
    QVERIFY(p->panel->xScale() < 0.2);
    QCOMPARE(p->dim->fill().color, Color(0, 0, 0, 0.5));
    d.advance(260);
    QCOMPARE(p->panel->xScale(), 1.0);
    QCOMPARE(p->panel->alpha(), 1.0);
    QCOMPARE(p->panel->face->width(), 260.0);
    d.tap(p->buttons[0]);
    d.advance(50);
    QVERIFY(p->panel->alpha() < 1 && p->panel->xScale() < 1);
  }

  // The dialog lies above the screens: a screen change under it leaves it open.
  void outlastsAScreenChange() {
    AppDriver d;
    startHome(d);
    int heard = 0;
    utils::showAlert("Alert", "Still here", {"OK"}, [&](int i) { heard = i; });
    d.advance(300);
    openStandIn(d, "Kit", [](Group* v) { new Rect(v, 160, 280, 320, 560); });
    d.advance(500);
    CustomPopUp* p = alertOnStage(d);
    QVERIFY(p);
    QVERIFY(d.findText("Still here") != nullptr);
    QVERIFY(answerAlert(d, 1));
    QCOMPARE(heard, 1);
  }

  // The tests' answering helper fails, rather than reading past the buttons, when there is
  // no alert or no such button; the alert stays open.
  void answeringNeedsTheButton() {
    AppDriver d;
    startHome(d);
    const QRegularExpression warning("^answerAlert: ");
    QTest::ignoreMessage(QtWarningMsg, warning);
    QVERIFY(!answerAlert(d, 1));
    utils::showAlert("Alert", "One button");
    d.advance(300);
    for (int index : {0, 2}) {
      QTest::ignoreMessage(QtWarningMsg, warning);
      QVERIFY(!answerAlert(d, index));
    }
    QCOMPARE(alertText(), QString("Alert / One button"));
    QVERIFY(answerAlert(d, 1));
    QVERIFY(!openAlert());
  }

  // --- The quit question ------------------------------------------------------------

  void quitQuestion_data() {
    QTest::addColumn<int>("lesson");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("message");
    const QString plain = "Are you sure, you want to quit Varnelle?";
    const QString download = "Download is in progress. Are you sure you want to quit?";
    QTest::newRow("no download") << 0 << "" << plain;
    QTest::newRow("lesson 7 at 1%") << 7 << "1" << download;
    QTest::newRow("lesson 30 at 60%") << 30 << "60" << download;
    QTest::newRow("lesson 7 only queued") << 7 << "0" << plain;
    QTest::newRow("lesson 1 does not count") << 1 << "50" << plain;
  }
  void quitQuestion() {
    QFETCH(int, lesson);
    QFETCH(QString, progress);
    QFETCH(QString, message);
    AppDriver d;
    startHome(d);
    if (lesson)
      app().updateData->setLessonsDownloadingProgress(lesson, progress == "0" ? QJsonValue(0) : QJsonValue(progress));
    d.pressBack();
    d.advance(300);
    CustomPopUp* p = alertOnStage(d);
    QVERIFY(p);
    QCOMPARE(p->titleText->text(), QString("Varnelle"));
    QCOMPARE(p->messageText->text(), message);
    QCOMPARE(buttonLabels(p), (QStringList{"Yes", "No"}));
    if (lesson == 0) QVERIFY(d.screenshot(AppDriver::shotPath("quit-question")));
  }

  void quitAnswers() {
    AppDriver d;
    startHome(d);
    d.pressBack();
    d.advance(300);
    QVERIFY(answerAlert(d, 2));
    QVERIFY(!Runtime::instance().exiting());
    // "No" leaves the question in the slot: the next press asks again.
    d.pressBack();
    d.advance(300);
    QVERIFY(alertOnStage(d));
    QVERIFY(app().db);
    QVERIFY(answerAlert(d, 1));
    // "Yes" ends the app through its normal exit, which closes the database.
    QVERIFY(Runtime::instance().exiting());
    QVERIFY(!app().db);
  }

  // The quit question acts only while it is itself the back key's action.
  void quitQuestionOnlyFromTheSlot() {
    AppDriver d;
    startHome(d);
    const varnelle::BackAction quit = NavBar::quitConfirmation();
    app().globalBackButton = [] {};
    quit();
    d.advance(300);
    QVERIFY(!alertOnStage(d));
  }
};

QTEST_MAIN(AlertTest)
#include "test_alert.moc"
