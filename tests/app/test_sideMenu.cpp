// The home screen's side menu and the notification badge and bar.
#include <QtTest>

#include "app.h"
#include "modules/NotificationCountAndBar.h"
#include "modules/menuPanel.h"
#include "platform/runtime.h"
#include "support/driver.h"
#include "utilities/colors.h"
#include "utilities/skylet.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::COLORS;
using varnelle::NotificationCountAndBar;
namespace menuPanel = varnelle::menuPanel;

namespace {
// Every test that touches the stage calls this before it creates an object, because stage() and
// app().parse are read from the running app. The extra 100 ms let the start settle on the driver's
// clock.
void startApp(AppDriver& d) {
  d.start();
  d.advance(100);
}
Group* stage() { return Runtime::instance().stage(); }

// A side menu of a signed-in user with one row that has a counter.
struct CounterRow {
  // Both are plain pointers that the struct does not delete. They can be used only while the
  // test's AppDriver is running.
  menuPanel::SideMenu* menu;
  menuPanel::Row* row;
};
// Call it after startApp. The session token and user id are set before the row is built because
// newRow makes a counter only for a signed-in user: updateValueWithoutACounter asks for one
// without them and gets none.
CounterRow counterRow() {
  app().parse->setSessionToken("r:token");
  app().parse->setUserId("u1");
  auto* menu = menuPanel::create(stage(), {192, {}});
  menuPanel::RowOptions ro;
  ro.id = "challenges";
  ro.label = "Challenges";
  ro.width = 192;
  ro.icon = {"assets/images/MenuPanel/leftPanel_bookmark.png", 14, 15, false};
  ro.notification = true;
  menuPanel::Row* row = menuPanel::newRow(menu, ro);
  // The row is entered under its own id, "challenges", which is the key the counters test hands to
  // updateValue.
  menu->rows.insert(ro.id, row);
  return {menu, row};
}
}  // namespace

class SideMenuTest : public QObject {
  Q_OBJECT

 private slots:
  // --- The count badge and bar --------------------------------------------------

  void barText_data() {
    QTest::addColumn<int>("results");
    QTest::addColumn<int>("challenges");
    QTest::addColumn<QString>("text");
    QTest::newRow("both") << 3 << 2 << "You have 3 result and 2 challenge notifications";
    QTest::newRow("challenges only") << 0 << 1 << "You have 1 challenge notifications";
    QTest::newRow("results only") << 4 << 0 << "You have 4 result notifications";
    QTest::newRow("singular words for many") << 12 << 30 << "You have 12 result and 30 challenge notifications";
  }
  // A count of zero drops its whole part together with the "and": 0 and 1 give "You have 1
  // challenge notifications". The nouns stay singular whatever the count.
  void barText() {
    QFETCH(int, results);
    QFETCH(int, challenges);
    QFETCH(QString, text);
    QCOMPARE(NotificationCountAndBar::barText(results, challenges), text);
  }

  // The badge shows the sum of both counts, so 3 and 2 give "5", and it appears whether or not the
  // bar is asked for. The bar needs both showBar and a sum above zero. Unlike a row's counter,
  // which turns to "9+", the badge prints 12 in full.
  void badgeAndBar_data() {
    QTest::addColumn<int>("results");
    QTest::addColumn<int>("challenges");
    QTest::addColumn<bool>("showBar");
    QTest::addColumn<QString>("badge");  // empty: none
    QTest::addColumn<bool>("bar");
    QTest::newRow("3 and 2") << 3 << 2 << true << "5" << true;
    QTest::newRow("0 and 1") << 0 << 1 << true << "1" << true;
    QTest::newRow("0 and 0") << 0 << 0 << true << "" << false;
    QTest::newRow("no cap on the badge") << 12 << 0 << true << "12" << true;
    QTest::newRow("bar not asked for") << 2 << 2 << false << "4" << false;
  }
  void badgeAndBar() {
    QFETCH(int, results);
    QFETCH(int, challenges);
    QFETCH(bool, showBar);
    QFETCH(QString, badge);
    QFETCH(bool, bar);
    AppDriver d;
    startApp(d);
    auto* g = NotificationCountAndBar::create(stage(), {results, challenges, showBar, {}});
    // A part that is not wanted is never built, so its pointer is null rather than the object
    // hidden. The comparison therefore catches a missing badge as well as a surplus one.
    QCOMPARE(g->badge != nullptr, !badge.isEmpty());
    if (g->badge) {
      QCOMPARE(g->badgeText->text(), badge);
      QCOMPARE(g->badgeText->fontSize(), 10.0);
      g->setCountPos(40, 12);
      QCOMPARE(g->badge->pos(), QPointF(40, 12));
    }
    QCOMPARE(g->bar != nullptr, bar);
    if (g->bar) {
      QCOMPARE(g->barLabel->text(), NotificationCountAndBar::barText(results, challenges));
      QCOMPARE(g->barLabel->fontSize(), 12.0);
      QCOMPARE(g->bar->rect->width(), app().W);
      QCOMPARE(g->bar->rect->height(), 60.0);
      QCOMPARE(g->bar->rect->fill().color.a, 0.95);
    }
    g->setCountPos(1, 1);  // harmless without a badge
  }

  // The badge and a row's counter are plain red circles of radius 7: no other colour
  // rings them.
  void countCirclesAreRed_data() {
    QTest::addColumn<QString>("which");
    QTest::newRow("badge") << "badge";
    QTest::newRow("side-menu counter") << "counter";
  }
  void countCirclesAreRed() {
    QFETCH(QString, which);
    AppDriver d;
    startApp(d);
    Group* holder = nullptr;
    if (which == "badge") {
      holder = NotificationCountAndBar::create(stage(), {2, 1, false, {}})->badge;
    } else {
      holder = counterRow().row->counter;
    }
    QVERIFY(holder);
    holder->show();
    Circle* dot = nullptr;
    for (DisplayObject* o : holder->children())
      if (auto* c = qobject_cast<Circle*>(o)) dot = c;
    QVERIFY(dot);
    QCOMPARE(dot->radius(), 7.0);
    const QImage img = renderObject(dot, 8).convertToFormat(QImage::Format_ARGB32);
    const QColor red = COLORS.red.toQColor();
    int opaque = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        if (c.alpha() < 250) continue;
        ++opaque;
        QVERIFY2(
            std::abs(c.red() - red.red()) + std::abs(c.green() - red.green()) + std::abs(c.blue() - red.blue()) <= 6,
            qPrintable(QString("%1 at %2,%3").arg(c.name()).arg(x).arg(y)));
      }
    QVERIFY(opaque > 0);
  }

  // The bar drops in over 1.5 s, stays 1 s and rises out over 1 s.
  void barDropsStaysAndRises() {
    // The checks fall at 0, 750, 1510, 2490, 2990, 3520 and 6520 ms. The drop ends at 1500, the
    // stay at 2500 and the rise at 3500, so each check sits just beside a change or midway through
    // a movement. The bar is still read after the rise, so it has to remain as an object once it
    // is out of sight.
    AppDriver d;
    startApp(d);
    auto* g = NotificationCountAndBar::create(stage(), {3, 2, true, {}});
    auto bottom = [&] { return g->bar->contentBounds().bottom(); };
    auto top = [&] { return g->bar->contentBounds().top(); };
    QVERIFY(bottom() <= 0);
    d.advance(750);
    QVERIFY(bottom() > 0);
    d.advance(760);
    QVERIFY(qAbs(top()) < 0.5);
    d.advance(980);
    QVERIFY(qAbs(top()) < 0.5);  // still there just before the second ends
    d.advance(500);
    QVERIFY(top() < -5);
    QVERIFY(bottom() > 0);
    d.advance(530);
    QVERIFY(bottom() <= 0);
    d.advance(3000);
    QVERIFY(bottom() <= 0);
  }

  void barGoneWhileDropping() {
    AppDriver d;
    startApp(d);
    QPointer<NotificationCountAndBar> g = NotificationCountAndBar::create(stage(), {1, 1, true, {}});
    // At 1600 ms the drop is over and the stay runs until 2500. The 4000 ms after the removal pass
    // that moment and the whole rise, so a timer that outlived its bar would fire within the test.
    d.advance(1600);  // the stay timer is pending
    g->removeSelf();
    d.advance(4000);
    QVERIFY(!g);
  }

  // --- The side menu -------------------------------------------------------------

  void menuRows() {
    AppDriver d;
    startApp(d);
    auto* menu = menuPanel::create(stage(), {192, {}});
    QCOMPARE(menu->background->width(), 192.0);
    QCOMPARE(menu->background->height(), app().H);
    QCOMPARE(menu->shadow->width(), 5.0);
    QCOMPARE(menu->shadow->contentBounds().right(), 192.0);
    QCOMPARE(menu->shadow->fill().color.a, 0.3);
    QCOMPARE(menu->shadow->fill().color2.a, 0.0);
    // The ids stand in the order of the rows on screen, since the index gives the expected top:
    // "Brisvane" at index 3 begins at 120.
    const QStringList ids{"bookmark", "setting", "OtherApps", "Brisvane"};
    const QStringList labels{"Bookmarks", "Settings", "Other Apps", "Brisvane"};
    QCOMPARE(menu->rows.size(), 4);
    for (int i = 0; i < ids.size(); ++i) {
      menuPanel::Row* r = menu->row(ids[i]);
      QVERIFY2(r, qPrintable(ids[i]));
      QCOMPARE(r->label->text(), labels[i]);
      QCOMPARE(r->contentBounds().top(), 40.0 * i);
      QCOMPARE(r->area->width(), 192.0);
      QCOMPARE(r->area->height(), 40.0);
      QCOMPARE(r->separator->fill().color, COLORS.graySkin);
      QCOMPARE(r->isHeader(), ids[i] == "OtherApps");
      QVERIFY(!r->counter);
    }
    QCOMPARE(menu->row("bookmark")->icon->width(), 14.0);
    QCOMPARE(menu->row("setting")->icon->height(), 17.0);
    QCOMPARE(menu->row("Brisvane")->icon->width(), 22.0);
    QCOMPARE(menu->row("OtherApps")->label->fontName(), QString("Helvetica-Bold"));
    // The name check above compares only a string; this one makes sure the name really yields a
    // bold font.
    QVERIFY(Text::makeFont("Helvetica-Bold", 14).bold());
    QCOMPARE(menu->row("OtherApps")->area->fill().color, COLORS.red);
  }

  // A released row reports itself; the header takes no touches; a touch that slides off
  // a row reports nothing.
  void menuTouches() {
    AppDriver d;
    startApp(d);
    QStringList touched;
    menuPanel::Options o;
    o.width = 192;
    o.onComplete = [&](Event& e) {
      // The tap lands on the row's area, but the event's target is the row itself, and the cast
      // depends on that.
      touched << static_cast<menuPanel::Row*>(e.target)->id;
      return true;
    };
    auto* menu = menuPanel::create(stage(), o);
    menu->toFront();
    // The header is tapped as well, and that tap must succeed; only its absence from the list
    // below shows that it reports nothing.
    for (const QString& id : {"bookmark", "setting", "OtherApps", "Brisvane"}) QVERIFY(d.tap(menu->row(id)->area));
    QCOMPARE(touched, (QStringList{"bookmark", "setting", "Brisvane"}));
    QVERIFY(d.logged("side menu: bookmark"));

    // Pressed: the whole row red, label in white; lifted elsewhere, nothing.
    menuPanel::Row* r = menu->row("setting");
    const QPointF c = AppDriver::centreOf(r->area);
    d.touchAt(TouchPhase::Began, c.x(), c.y());
    QVERIFY(r->overFace->isVisible() && !r->defaultFace->isVisible());
    QCOMPARE(r->pressedLabel->fill().color, Color(1, 1, 1));
    // A row is 40 high, so 100 units down from its centre is far beyond its edge at 20.
    d.touchAt(TouchPhase::Moved, c.x(), c.y() + 100);
    d.touchAt(TouchPhase::Ended, c.x(), c.y() + 100);
    d.advance(20);
    QVERIFY(!r->overFace->isVisible());
    QCOMPARE(touched.size(), 3);
  }

  // Counters: "9+" above 9, 0 and a missing count hide them; ids without one do nothing.
  void counters_data() {
    QTest::addColumn<QJsonValue>("count");
    QTest::addColumn<QString>("shown");  // empty: hidden
    QTest::newRow("3") << QJsonValue(3) << "3";
    QTest::newRow("9") << QJsonValue(9) << "9";
    QTest::newRow("10") << QJsonValue(10) << "9+";
    QTest::newRow("12") << QJsonValue(12) << "9+";
    QTest::newRow("0") << QJsonValue(0) << "";
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "";
    QTest::newRow("not a number") << QJsonValue("7") << "";
  }
  void counters() {
    QFETCH(QJsonValue, count);
    QFETCH(QString, shown);
    AppDriver d;
    startApp(d);
    const auto [menu, row] = counterRow();
    QVERIFY(row->counter);
    QVERIFY(!row->counter->isVisible());
    menu->updateValue("challenges", 5);  // shown before, so that a hiding count shows
    menu->updateValue("challenges", count);
    QCOMPARE(row->counter->isVisible(), !shown.isEmpty());
    if (!shown.isEmpty()) QCOMPARE(row->counterText->text(), shown);
    // At the end of the label.
    QVERIFY(row->counter->x() - 7 >= row->label->x() + row->label->width());
    QVERIFY(row->counter->x() - 7 < row->label->x() + row->label->width() + 12);
  }

  // The calls for unknown ids have no result to compare; the test passes them by getting through
  // without a crash.
  void updateValueWithoutACounter() {
    AppDriver d;
    startApp(d);
    auto* menu = menuPanel::create(stage(), {192, {}});
    menu->updateValue("challenges", 4);  // the menu has no such row
    menu->updateValue("results", 4);
    menu->updateValue("bookmark", 4);  // a row without a counter
    QVERIFY(!menu->row("bookmark")->counter);
    // A row with a counter built for a guest has none.
    menuPanel::RowOptions ro;
    // No session token or user id is set in this test, so the request for a counter comes from a
    // guest.
    ro.notification = true;
    QVERIFY(!menuPanel::newRow(menu, ro)->counter);
  }
};

QTEST_MAIN(SideMenuTest)
#include "test_sideMenu.moc"
