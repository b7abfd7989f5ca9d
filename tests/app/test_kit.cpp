// The widget kit and the screen routines: button touches, push buttons, row backgrounds,
// text fields, the top bar and the back key, the sliding panel, modal layers, text and
// picture fitting and screen captures.
#include <QtTest>

#include <QImage>

#include "app.h"
#include "platform/composer.h"
#include "platform/runtime.h"
#include "support/driver.h"
#include "support/standIn.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/NavBar.h"
#include "utilities/TransparentButton.h"
#include "utilities/colors.h"
#include "utilities/newButton.h"
#include "utilities/textField.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::COLORS;
namespace utils = varnelle::utils;
namespace newButton = varnelle::newButton;
using varnelle::NavBar;

namespace {

// Both faces must agree: the pressed one shown and the normal one hidden. If both are shown or
// both are hidden, the result is false, so a half-finished switch never counts as pressed.
bool pressed(const utils::TouchButton* b) { return b->overFace->isVisible() && !b->defaultFace->isVisible(); }

// Starts the app and waits until the home screen's bar holds the back key.
void startHome(AppDriver& d, const Persona& p = {}) {
  d.start(p);
  d.advance(700);
  standIn({"Kit", "Other"});  // screens that build what a test asks for
}

// Sends only the "up" phase and returns whether the app took the key; false means that it is left
// to the platform.
bool backHandled() { return Runtime::instance().dispatchKey({"back", "up"}); }

// Takes picture pixels, not screen units, and gives a weighted grey from 0 for black to 255 for
// white.
double pixelLuma(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)); }
}  // namespace

class KitTest : public QObject {
  Q_OBJECT

 private slots:
  // --- Button touches ---------------------------------------------------------------

  // Steps: "in" / "out" / "edge" for where the finger is, after its phase.
  void buttonTouches_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("looks");  // P pressed, N normal, after each step
    QTest::newRow("tap") << QStringList{"began:in", "ended:in"} << QStringList{"press", "release"} << "PN";
    QTest::newRow("moved off and lifted outside")
        << QStringList{"began:in", "moved:out", "ended:out"} << QStringList{"press", "focusLost", "moved"} << "PNN";
    QTest::newRow("off and back on") << QStringList{"began:in", "moved:out", "moved:in", "ended:in"}
                                     << QStringList{"press", "focusLost", "moved", "moved", "release"} << "PNPN";
    QTest::newRow("lifted on the edge") << QStringList{"began:in", "ended:edge"} << QStringList{"press", "release"}
                                        << "PN";
    QTest::newRow("cancelled") << QStringList{"began:in", "cancelled:in"} << QStringList{"press"} << "PN";
    QTest::newRow("began elsewhere") << QStringList{"began:out", "moved:in", "ended:in"} << QStringList{} << "NNN";
  }
  void buttonTouches() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, calls);
    QFETCH(QString, looks);
    AppDriver d;
    d.start();
    d.advance(50);
    QStringList seen;
    auto record = [&seen](const QString& what) {
      return [&seen, what](Event& e) {
        seen << (what == "focusLost" ? what : nameOf(e.phase));
        return true;
      };
    };
    newButton::Options o;
    o.label = "Start";
    o.onPress = record("press");
    o.onDrag = record("drag");
    o.onRelease = record("release");
    auto* b = newButton::create(Runtime::instance().stage(), o);
    b->setPosition(160, 300);
    b->onFocusLost = record("focusLost");
    const QRectF r = b->contentBounds();
    QString got;
    for (const QString& step : steps) {
      const std::optional<TouchPhase> phase = fromName<TouchPhase>(step.section(':', 0, 0));
      QVERIFY(phase);
      const QString where = step.section(':', 1);
      const QPointF p = where == "in"     ? r.center()
                        : where == "edge" ? QPointF(r.right(), r.center().y())
                                          : QPointF(r.center().x(), 450);
      d.touchAt(*phase, p.x(), p.y());
      got += pressed(b) ? 'P' : 'N';
    }
    QCOMPARE(seen, calls);
    QCOMPARE(got, looks);
    QVERIFY(!b->isFocus);
  }

  void buttonEventCarriesNameAndTarget() {
    AppDriver d;
    d.start();
    d.advance(50);
    QStringList phases;
    newButton::Options o;
    o.id = "go";
    o.label = "Go";
    // onEvent takes every phase, in place of the single handlers.
    o.onEvent = [&](Event& e) {
      phases << e.name + "/" + nameOf(e.phase) + "/" + static_cast<utils::TouchButton*>(e.target)->id;
      return true;
    };
    o.onRelease = [](Event&) {
      qFatal("onRelease runs only without onEvent");
      return true;
    };
    auto* b = newButton::create(Runtime::instance().stage(), o);
    b->setPosition(160, 300);
    d.drag({150, 300}, {170, 302}, 2);
    QCOMPARE(phases, (QStringList{"buttonEvent/press/go", "buttonEvent/moved/go", "buttonEvent/moved/go",
                                  "buttonEvent/release/go"}));
  }

  // --- Push buttons and row backgrounds ---------------------------------------------

  void pushButtonFaces_data() {
    QTest::addColumn<bool>("fillDefaultOnly");
    QTest::addColumn<bool>("labelOnly");
    QTest::newRow("label only") << false << false;
    QTest::newRow("a fill for the normal face only") << true << false;
    QTest::newRow("text-only button") << false << true;
  }
  void pushButtonFaces() {
    QFETCH(bool, fillDefaultOnly);
    QFETCH(bool, labelOnly);
    AppDriver d;
    d.start();
    d.advance(50);
    const Color green = COLORS.green;
    newButton::Options o;
    o.label = "Download";
    if (fillDefaultOnly) o.fillColorDefault = Paint::solid(green);
    if (labelOnly) {
      o.isLableButton = true;
      o.labelColorDefault = Color(0, 1, 0);  // ignored by the text-only style
      o.labelColorOver = Color(0, 1, 0);
    }
    int releases = 0;
    o.onRelease = [&](Event&) {
      ++releases;
      return true;
    };
    auto* b = newButton::create(Runtime::instance().stage(), o);
    b->setPosition(160, 300);
    QCOMPARE(b->defaultRect->width(), 288.0);
    QCOMPARE(b->defaultRect->height(), 32.0);
    QCOMPARE(b->defaultRect->radius(), 6.0);
    QCOMPARE(b->id, QString("button"));
    QCOMPARE(b->defaultRect->fill().color, fillDefaultOnly ? green : COLORS.red);
    QCOMPARE(b->overRect->fill().color, COLORS.blue);
    QCOMPARE(b->defaultLabel->fill().color, labelOnly ? COLORS.red : COLORS.skin);
    QCOMPARE(b->overLabel->fill().color, labelOnly ? COLORS.blue : COLORS.skin);
    QCOMPARE(b->defaultRect->alpha(), labelOnly ? 0.01 : 1.0);
    QVERIFY(!b->overFace->isVisible());
    // The whole rectangle takes the touch, far from the label too.
    d.tapAt(160 - 140, 300 + 14);
    QCOMPARE(releases, 1);
  }

  void pushButtonTexts() {
    AppDriver d;
    d.start();
    d.advance(50);
    newButton::Options o;
    o.label = "Play";
    auto* b = newButton::create(Runtime::instance().stage(), o);
    // A new text must reach the labels of both faces, or the wording would change while the button
    // is pressed.
    b->setText("Play again");
    QCOMPARE(b->text(), QString("Play again"));
    QCOMPARE(b->overLabel->text(), QString("Play again"));
    // Unlike setText, this changes the normal face only; the pressed label keeps its own colour.
    b->setTextColor(COLORS.green);
    QCOMPARE(b->defaultLabel->fill().color, COLORS.green);
    QCOMPARE(b->overLabel->fill().color, COLORS.skin);
  }

  void rowBackground() {
    AppDriver d;
    d.start();
    d.advance(50);
    // Something below it that takes taps: the row background lets them through.
    int taps = 0;
    auto* under = new Rect(Runtime::instance().stage(), 160, 300, 320, 100);
    under->addEventListener("tap", [&](Event&) {
      ++taps;
      return true;
    });
    varnelle::TransparentButton::Options o;
    o.borderWidth = 4;
    o.height = 55;
    auto* row = varnelle::TransparentButton::create(Runtime::instance().stage(), o);
    row->setPosition(160, 300);
    QCOMPARE(row->height(), 63.0);
    QCOMPARE(row->width(), 320.0);
    QCOMPARE(row->upperLine->contentBounds().bottom(), row->rect->contentBounds().top());
    QCOMPARE(row->bottomLine->contentBounds().top(), row->rect->contentBounds().bottom());
    QCOMPARE(row->rect->fill().color, Color(1, 1, 1, 0.3));
    QCOMPARE(row->upperLine->fill().kind, Paint::Kind::Gradient);
    QCOMPARE(row->upperLine->fill().color, Color(1, 1, 1, 0.8));
    const Paint paint = Paint::gradient(COLORS.red, COLORS.blue);
    row->setBorderColor(paint);
    for (Rect* line : {row->upperLine, row->bottomLine}) {
      QCOMPARE(line->fill().color, COLORS.red);
      QCOMPARE(line->fill().color2, COLORS.blue);
    }
    row->setBackgroundColor(COLORS.barBack);
    QCOMPARE(row->rect->fill().color, COLORS.barBack);
    d.tapAt(160, 300);
    QCOMPARE(taps, 1);
  }

  // --- Text fields ------------------------------------------------------------------

  void pictureFieldDefaults_data() {
    QTest::addColumn<QString>("model");
    // How far the field's centre stands below the centre of its background picture, which differs
    // by platform.
    QTest::addColumn<double>("below");
    QTest::newRow("iPhone") << "iPhone" << 3.0;
    QTest::newRow("Android") << "Android" << 1.0;
  }
  void pictureFieldDefaults() {
    QFETCH(QString, model);
    QFETCH(double, below);
    AppDriver d;
    Persona p;
    p.model = model;
    d.start(p);
    d.advance(50);
    auto* group = new Group(Runtime::instance().stage());
    // Screens ask the platform by its own name and get the app's field.
    TextFieldOptions asked;
    TextField* plain = native::newTextField(group, asked);
    // The platform call returns the general type. The cast gives null for any other kind of field,
    // so the check below proves that the app's own field was supplied.
    auto* field = qobject_cast<varnelle::AppTextField*>(plain);
    QVERIFY(field);
    QCOMPARE(field->background.size(), size_t(1));
    auto* back = qobject_cast<Image*>(field->background[0].data());
    QVERIFY(back && back->loaded());
    QCOMPARE(back->path(), QString("assets/images/textBarBack.png"));
    QCOMPARE(back->contentBounds().size(), QSizeF(293, 35));
    QCOMPARE(back->contentBounds().center(), QPointF(app().w, 0.45 * app().H));
    // The field is taller than its picture, 1.25 × 35 = 43.75, but exactly as wide.
    QCOMPARE(field->height(), 43.75);
    QCOMPARE(field->width(), 293.0);
    QCOMPARE(field->y() - back->y(), below);
    QCOMPARE(field->x(), app().w);
    QCOMPARE(field->parentGroup(), group);
    QCOMPARE(back->parentGroup(), group);
    QCOMPARE(field->widget()->palette().color(QPalette::Text), COLORS.red.toQColor());
    QCOMPARE(field->widget()->font().family(), QFont(app().FONT2).family());
  }

  void fieldOperations() {
    AppDriver d;
    d.start();
    d.advance(50);
    varnelle::TextFieldBackground bo;
    // This hides the background only; the native field is still expected to show.
    bo.hide = true;
    varnelle::TextFieldSettings fo;
    fo.font = app().FONT1;
    auto* field = varnelle::newTextField(Runtime::instance().stage(), bo, fo);
    // The state of the native widget is read only after some time has passed, here and after each
    // change below.
    d.advance(20);
    DisplayObject* back = field->background[0];
    // The native widget of an offscreen window is never visible: ask whether it is hidden.
    QLineEdit* native = field->widget();
    QVERIFY(!back->isVisible());
    QVERIFY(!native->isHidden());
    // hide takes away both parts, the native field and the background.
    field->hide();
    d.advance(20);
    QVERIFY(native->isHidden() && !back->isVisible());
    // enable brings back only the native field; the background stays hidden.
    field->enable();
    d.advance(20);
    QVERIFY(!native->isHidden() && !back->isVisible());
    field->disable();
    d.advance(20);
    QVERIFY(native->isHidden());
    // show brings back both parts, even though this background was hidden from the start by its
    // options. It is therefore not the same as undoing hide.
    field->show();
    d.advance(20);
    QVERIFY(!native->isHidden() && back->isVisible());
  }

  void searchBar() {
    AppDriver d;
    d.start();
    d.advance(50);
    varnelle::TextFieldBackground bo;
    bo.isSearch = true;
    varnelle::TextFieldSettings fo;
    fo.width = app().W - 50;
    auto* field = varnelle::newTextField(Runtime::instance().stage(), bo, fo);
    // A search field has two background parts in a fixed order, the bar first and the icon second;
    // the casts below depend on it.
    QCOMPARE(field->background.size(), size_t(2));
    auto* bar = qobject_cast<Rect*>(field->background[0].data());
    auto* icon = qobject_cast<Image*>(field->background[1].data());
    QVERIFY(bar && icon && icon->loaded());
    QCOMPARE(bar->fill().color, COLORS.barBack);
    // The bar is 27 high and centred on half the screen height, so its top is 27 / 2 = 13.5 above
    // that middle.
    QCOMPARE(bar->contentBounds(), QRectF(0, 0.5 * app().H - 13.5, app().W, 27));
    QCOMPARE(icon->path(), QString("assets/images/search-icon.png"));
    QCOMPARE(icon->contentBounds().center(), QPointF(15, 0.5 * app().H));
    QCOMPARE(field->height(), 27.0);
    QCOMPARE(field->width(), app().W - 50);
  }

  // --- Top bar and back key ---------------------------------------------------------

  void barBindsTheBackKey_data() {
    QTest::addColumn<QString>("model");
    QTest::newRow("Android") << "Android";
    QTest::newRow("iPhone") << "iPhone";
  }
  void barBindsTheBackKey() {
    QFETCH(QString, model);
    AppDriver d;
    Persona p;
    p.model = model;
    startHome(d, p);
    const bool android = model == "Android";
    // kept counts calls of the action that was in the slot before the bar came, backs those of the
    // bar's own button. Together they tell whose action the key ran.
    int kept = 0, backs = 0;
    bool withEvent = false;
    // Set before the screen is built, so that the test can see whether creating the bar leaves
    // this action alone or clears it.
    app().globalBackButton = [&] { ++kept; };
    openStandIn(d, "Kit", [&](Group* v) {
      NavBar::Options o;
      o.title = "Lessons";
      o.button.onRelease = [&](Event& e) {
        ++backs;
        // Once true it stays true, so an event with a name or a target in any call is still known
        // at the end.
        withEvent = withEvent || !e.name.isEmpty() || e.target;
        return true;
      };
      NavBar::create(v, o);
    });
    if (!android) {
      // iOS: the slot is left alone, and no key handler is there.
      d.advance(600);
      QVERIFY(app().globalBackButton);
      app().globalBackButton();
      QCOMPARE(kept, 1);
      QVERIFY(!backHandled());
      QCOMPARE(backs, 0);
      return;
    }
    // Within 500 ms the slot is empty, and the key is left to the platform.
    QVERIFY(!app().globalBackButton);
    QVERIFY(!backHandled());
    // At 460 ms the key is still unbound; the next 40 ms bring the total to 500, and the bar's
    // action must then be in place.
    d.advance(460);
    QVERIFY(!backHandled());
    d.advance(40);
    QVERIFY(backHandled());
    QCOMPARE(backs, 1);
    // The earlier action has been replaced, not chained: one key press ran the bar's action once
    // and the old one not at all.
    QCOMPARE(kept, 0);
    // From the back key the action gets no touch event.
    QVERIFY(!withEvent);
  }

  void barLayout() {
    AppDriver d;
    d.start();
    d.advance(50);
    NavBar::Options o;
    o.title = "Common Words";
    o.isBack = true;
    o.rightBtn = NavBar::Button{"bookmark", {}, {}, {}, false};
    auto* bar = NavBar::create(Runtime::instance().stage(), o);
    QCOMPARE(bar->contentBounds().top(), 0.0);
    QCOMPARE(bar->background->contentBounds(), QRectF(0, 0, 320, 37));
    QVERIFY(bar->background->isVisible());
    QCOMPARE(bar->background->fill().color, COLORS.brightSkin);
    QCOMPARE(bar->title->fontSize(), 16.0);
    QCOMPARE(bar->title->fill().color, COLORS.red);
    QCOMPARE(bar->title->fontName(), app().FONT3);
    QCOMPARE(bar->line->contentBounds(), QRectF(0, 36.5, 320, 1));
    QCOMPARE(bar->line->fill().color, varnelle::Palette::of(210, 185, 100, 0.25));
    // Touch areas 1.5 × 37 wide, flush with the ends; icons tinted red, blue when pressed.
    QCOMPARE(bar->leftButton->contentBounds(), QRectF(0, 0, 55.5, 37));
    QCOMPARE(bar->rightButton->contentBounds(), QRectF(320 - 55.5, 0, 55.5, 37));
    auto* icon = qobject_cast<Image*>(bar->rightButton->defaultFace.data());
    QCOMPARE(icon->path(), QString("assets/images/bookmark-icon.png"));
    QCOMPARE(icon->contentBounds().size(), QSizeF(24, 35));
    QVERIFY(icon->loaded());
    QCOMPARE(qobject_cast<Image*>(bar->leftButton->defaultFace.data())->path(),
             QString("assets/images/NavBar/back-btn.png"));
  }

  void barTitle() {
    AppDriver d;
    d.start();
    d.advance(50);
    NavBar::Options o;
    o.title = "The words of the second lesson, chapter seven, and more";
    auto* bar = NavBar::create(Runtime::instance().stage(), o);
    QVERIFY(bar->title->fontSize() < 16);
    // A long title is made to fit by lowering its font size; the text itself stays whole, as the
    // comparison after setText shows.
    QVERIFY(bar->title->width() <= 0.7 * app().W);
    const double size = bar->title->fontSize();
    // A value that is not a string, here a number, is ignored and the old title stays.
    bar->setText(QVariant(42));
    QCOMPARE(bar->title->text(), o.title);
    bar->updateTitle(QString("Chapter 3"));
    QCOMPARE(bar->title->text(), QString("Chapter 3"));
    // The size found for the long title is kept: a shorter one does not make the font grow back to
    // 16.
    QCOMPARE(bar->title->fontSize(), size);
  }

  // A bar whose back button has no onRelease goes home, by a tap and by the back key.
  void barWithoutReleaseGoesHome_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("tap") << false;
    QTest::newRow("back key") << true;
  }
  void barWithoutReleaseGoesHome() {
    QFETCH(bool, byKey);
    AppDriver d;
    startHome(d);
    NavBar* bar = nullptr;
    // The builder hands the bar out through the captured pointer, since the test needs its button
    // after the screen is open.
    openStandIn(d, "Kit", [&](Group* v) { bar = NavBar::create(v, NavBar::Options{}); });
    // Past the 500 ms delay, so the row that uses the back key finds it bound.
    d.advance(600);
    if (byKey)
      d.pressBack();
    else
      d.tap(bar->leftButton);
    // Leaves time for the change to the home screen, whose default slide takes 250 ms, before the
    // current scene is read.
    d.advance(400);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
  }

  void hiddenBackButton() {
    AppDriver d;
    startHome(d);
    int backs = 0;
    NavBar* bar = nullptr;
    openStandIn(d, "Kit", [&](Group* v) {
      NavBar::Options o;
      o.button.hide = true;
      o.button.onRelease = [&](Event&) {
        ++backs;
        return true;
      };
      bar = NavBar::create(v, o);
    });
    d.advance(600);
    QVERIFY(!isShown(bar->leftButton->defaultFace));
    d.tapAt(20, 18);
    QCOMPARE(backs, 0);
    d.pressBack();
    QCOMPARE(backs, 1);
  }

  // A screen left before its bar binds the back key: the gone bar binds nothing.
  void goneBarBindsNothing() {
    AppDriver d;
    startHome(d);
    int dead = 0;
    openStandIn(d, "Kit", [&](Group* v) {
      NavBar::Options o;
      o.button.onRelease = [&](Event&) {
        ++dead;
        return true;
      };
      NavBar::create(v, o);
    });
    d.advance(200);
    composer::gotoScene("Other", {});
    d.advance(1000);
    QVERIFY(!composer::getScene("Kit"));
    d.pressBack();
    QCOMPARE(dead, 0);
  }

  void renewBindsTheBarAgain() {
    AppDriver d;
    startHome(d);
    NavBar* bar = nullptr;
    openStandIn(d, "Kit", [&](Group* v) { bar = NavBar::create(v, NavBar::Options{}); });
    d.advance(600);
    app().globalBackButton = [] {};  // an overlay's own bar held it
    // renew empties the slot at once and binds it again by the next frame. The 17 ms below are
    // enough, where a new bar needs 500.
    bar->renew();
    QVERIFY(!app().globalBackButton);
    d.advance(17);
    d.pressBack();
    d.advance(400);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
  }

  void otherKeys() {
    AppDriver d;
    startHome(d);
    auto key = [](const char* name, const char* phase) { return Runtime::instance().dispatchKey({name, phase}); };
    QVERIFY(!key("volumeUp", "down"));
    QVERIFY(!key("volumeDown", "down"));
    QVERIFY(key("volumeUp", "up"));
    // The app takes the back key when it goes down, but nothing opens from that: the pop-up is
    // looked for below and must not exist. For the volume key it is the other way round, with only
    // the release taken.
    QVERIFY(key("back", "down"));
    QCOMPARE(d.findNamed("CustomPopUp"), nullptr);
  }

  // --- The screen routines ----------------------------------------------------------

  void gotoMenuTransition_data() {
    QTest::addColumn<bool>("fade");
    QTest::newRow("defaults: slideRight in 250 ms") << false;
    QTest::newRow("fade in 0 ms") << true;
  }
  void gotoMenuTransition() {
    QFETCH(bool, fade);
    AppDriver d;
    startHome(d);
    openStandIn(d, "Kit", [](Group*) {});
    d.advance(400);
    utils::GotoMenuOptions o;
    if (fade) {
      o.effect = Effect::Fade;
      o.transTime = 0;
    }
    utils::gotoMenu(o);
    // About one frame: the change begins, and with a time of 0 it must already be complete.
    d.advance(17);
    auto* home = composer::getScene("MainMenu");
    QVERIFY(home);
    if (fade) {
      QCOMPARE(home->view->x(), 0.0);
      QCOMPARE(home->view->alpha(), 1.0);
    } else {
      // It comes in from the left.
      QVERIFY(home->view->x() < 0);
      // 17 + 200 = 217 ms is still within the 250 ms slide, so the view must not have arrived. The
      // 60 ms after that make 277, and it must stand at 0.
      d.advance(200);
      QVERIFY(home->view->x() < 0);
      d.advance(60);
      QCOMPARE(home->view->x(), 0.0);
    }
    QCOMPARE(d.currentScene(), QString("MainMenu"));
  }

  void textFitting() {
    AppDriver d;
    d.start();
    d.advance(50);
    TextOptions o;
    o.text = "Fits";
    o.fontSize = 16;
    auto* t = new Text(Runtime::instance().stage(), o);
    // A text that already fits keeps its size; the routine never enlarges it.
    QCOMPARE(utils::stringFontSizeFromWidth(t, 200), 16.0);
    QCOMPARE(utils::stringFontSize(t, 100), 16.0);
    t->setText("A title far too long for the bar");
    const double size = utils::stringFontSizeFromWidth(t, 120);
    QVERIFY(size < 16 && t->width() <= 120);
    // The returned size has also been set on the text, so callers need not apply it themselves.
    QCOMPARE(t->fontSize(), size);
    // A text that fits at no size stops at 1 point.
    QCOMPARE(utils::stringFontSizeFromWidth(t, 0), 1.0);
    QCOMPARE(utils::stringFontSize(t, 0), 1.0);
  }

  // The fitting ends at the size that lowering one point at a time would end at, for
  // Latin and Urdu texts, on one line and wrapped, by width and by height.
  void textFittingEndsWhereOnePointAtATimeEnds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("urdu");
    QTest::addColumn<double>("wrapWidth");
    QTest::addColumn<bool>("byHeight");
    QTest::addColumn<double>("limit");
    const QString title = "A title far too long for the bar", lunch = QString::fromUtf8("دوپہر کا کھانا");
    for (const double limit : {40.0, 90.0, 120.0, 171.0})
      QTest::newRow(qPrintable(QString("title by width %1").arg(limit))) << title << false << 0.0 << false << limit;
    for (const double limit : {12.0, 18.0, 26.0, 30.0})
      QTest::newRow(qPrintable(QString("urdu by height %1").arg(limit))) << lunch << true << 0.0 << true << limit;
    for (const double limit : {30.0, 40.0, 60.0})
      QTest::newRow(qPrintable(QString("urdu wrapped by height %1").arg(limit)))
          << lunch << true << 80.0 << true << limit;
    for (const double limit : {20.0, 45.0})
      QTest::newRow(qPrintable(QString("title wrapped by height %1").arg(limit)))
          << title << false << 90.0 << true << limit;
  }
  void textFittingEndsWhereOnePointAtATimeEnds() {
    QFETCH(QString, text);
    QFETCH(bool, urdu);
    QFETCH(double, wrapWidth);
    QFETCH(bool, byHeight);
    QFETCH(double, limit);
    AppDriver d;
    d.start();
    d.advance(50);
    TextOptions o;
    o.text = text;
    o.font = urdu ? app().FONT_Urdu : app().FONT1;
    o.fontSize = 20.5;
    o.width = wrapWidth;
    Text stepped(nullptr, o);
    while ((byHeight ? stepped.height() : stepped.width()) > limit && stepped.fontSize() > 1)
      stepped.setFontSize(std::max(1.0, stepped.fontSize() - 1));
    Text fitted(nullptr, o);
    const double size =
        byHeight ? utils::stringFontSize(&fitted, limit) : utils::stringFontSizeFromWidth(&fitted, limit);
    QCOMPARE(size, stepped.fontSize());
    QCOMPARE(fitted.fontSize(), size);
  }

  void scaling_data() {
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<bool>("enlarge");
    QTest::addColumn<QSizeF>("size");
    // When the picture would have to grow and may not, the answer is a fixed 200 by 200, which is
    // not the picture's own size or shape. Callers must not take it for a scaled size.
    QTest::newRow("would grow, may not") << QSizeF(100, 50) << false << QSizeF(200, 200);
    // The tighter side decides the factor: 280 / 100 = 2.8 against 280 / 50 = 5.6. With 2.8 the
    // height becomes 50 × 2.8 = 140.
    QTest::newRow("would grow, may") << QSizeF(100, 50) << true << QSizeF(280, 140);
    // Here the height decides: 280 / 1120 = 0.25, and 560 × 0.25 = 140.
    QTest::newRow("tall, shrinks by height") << QSizeF(560, 1120) << false << QSizeF(140, 280);
    QTest::newRow("wide, shrinks by width") << QSizeF(1120, 560) << false << QSizeF(280, 140);
  }
  void scaling() {
    QFETCH(QSizeF, picture);
    QFETCH(bool, enlarge);
    QFETCH(QSizeF, size);
    const auto [w, h] = utils::scalingPorperties(picture.width(), picture.height(), 280, 280, enlarge);
    QCOMPARE(QSizeF(w, h), size);
    AppDriver d;
    d.start();
    auto* r = new Rect(Runtime::instance().stage(), 0, 0, picture.width(), picture.height());
    utils::fitImage(r, 280, 280, enlarge);
    // A picture that may not grow stays as it is.
    const QSizeF shown = r->contentBounds().size();
    // The size of 200 by 200 occurs in one row only and marks the case without growth. fitImage
    // does not apply it there but leaves the picture at 100 by 50.
    QCOMPARE(shown, size == QSizeF(200, 200) ? picture : size);
  }

  void captureScreen() {
    AppDriver d;
    d.start();
    d.advance(100);
    auto* mark = new Rect(Runtime::instance().stage(), 160, 50, 320, 100);
    mark->setFill(Color(0, 0, 1));
    utils::CaptureBounds b;
    b.yMax = 100;
    utils::captureScreen(b);
    const QImage shot(utils::shareFilePath("Screen_Captured.png"));
    QVERIFY(!shot.isNull());
    // The full width from the top down to 100 units, at the device's 2.25 pixels a unit.
    QCOMPARE(shot.size(), QSize(720, 225));
    QCOMPARE(QColor(shot.pixel(360, 112)), QColor(0, 0, 255));
    utils::captureScreen();
    QCOMPARE(QImage(utils::shareFilePath("Screen_Captured.png")).size(),
             QSize(720, int(std::lround(0.6 * app().H * 2.25))));
  }

  void blurredScreenCopy() {
    AppDriver d;
    d.start();
    d.advance(100);
    // White fills the left half and black the right half, which gives one sharp edge in the middle
    // to judge the blur by.
    auto* white = new Rect(Runtime::instance().stage(), 80, app().h, 160, app().H);
    white->setFill(Color(1, 1, 1));
    auto* black = new Rect(Runtime::instance().stage(), 240, app().h, 160, app().H);
    black->setFill(Color(0, 0, 0));
    PixmapObject* copy = utils::screenShotWithEffect();
    QCOMPARE(copy->contentBounds(), QRectF(0, 0, app().W, app().H));
    // The copy was taken while both halves were showing. They are hidden now so that the rendering
    // below shows the copy and not the sharp originals.
    white->hide();
    black->hide();
    const QImage img = Runtime::instance().renderRegion(QRectF(0, 0, app().W, app().H));
    const int y = img.height() / 2;
    // Far from the edge the colours stay; across it they run into each other.
    QVERIFY(pixelLuma(img, 20, y) > 240);
    QVERIFY(pixelLuma(img, img.width() - 20, y) < 15);
    // Three pixels left of the middle the original was pure white, 255. A value between 60 and 200
    // can only come from black blurred across the edge.
    const double mid = pixelLuma(img, img.width() / 2 - 3, y);
    QVERIFY2(mid > 60 && mid < 200, qPrintable(QString::number(mid)));
  }

  void slidingPanel() {
    AppDriver d;
    startHome(d);
    const varnelle::BackAction before = app().globalBackButton;
    QVERIFY(before);
    QList<bool> calls;
    utils::PanelOptions o;
    o.location = "bottom";
    o.speed = 250;
    o.inEasing = Easing::OutExpo;
    o.onCall = [&](bool hiding) { calls << hiding; };
    utils::Panel* panel = utils::newPanel(o);
    QCOMPARE(panel->body()->contentBounds(), QRectF(0, app().H, 320, 0.33 * app().H));
    panel->show();
    d.advance(300);
    QCOMPARE(panel->body()->contentBounds().bottom(), app().H);
    QVERIFY(isShown(panel->backdrop()));
    QCOMPARE(panel->backdrop()->fill().color, Color(0, 0, 0, 0.6));
    // The back key closes it and then does what it did before.
    d.pressBack();
    QVERIFY(!panel->isShown());
    QVERIFY(app().globalBackButton == before);
    d.advance(300);
    QCOMPARE(panel->body()->contentBounds().top(), app().H);
    QCOMPARE(calls, (QList<bool>{false, true}));
    // A touch that ends on the backdrop closes it too; the screen below gets nothing.
    panel->show();
    d.advance(300);
    int below = 0;
    auto* under = new Rect(composer::currentScene()->view, 160, 100, 320, 200);
    under->addEventListener("tap", [&](Event&) {
      ++below;
      return true;
    });
    d.tapAt(160, 100);
    QVERIFY(!panel->isShown());
    QCOMPARE(below, 0);
    QVERIFY(app().globalBackButton == before);
  }

  void modalLayer() {
    AppDriver d;
    d.start();
    d.advance(50);
    int below = 0, handled = 0;
    auto* under = new Rect(Runtime::instance().stage(), 160, 200, 320, 400);
    under->addEventListener("tap", [&](Event&) {
      ++below;
      return true;
    });
    utils::ModalLayer* layer = utils::newModalLayer();
    d.tapAt(160, 200);
    QCOMPARE(below, 1);  // not touchable until enabled
    layer->enable();
    d.tapAt(160, 200);
    QCOMPARE(below, 1);
    layer->disable();
    d.tapAt(160, 200);
    QCOMPARE(below, 2);
    layer->destroy();
    utils::ModalLayer* withHandler = utils::newModalLayer(nullptr, [&](Event& e) {
      if (e.name == "tap") ++handled;
      return true;
    });
    withHandler->enable();
    d.tapAt(160, 200);
    QCOMPARE(handled, 1);
    QCOMPARE(below, 2);
    auto* box = new Rect(Runtime::instance().stage(), 160, 200, 50, 50);
    withHandler->destroy();
    utils::makeItModal(box);
    d.tapAt(160, 200);
    QCOMPARE(below, 2);
  }

  void smallRoutines() {
    AppDriver d;
    Persona p;
    d.start(p);
    // Given a height, the default persona adds 12: 30 + 12 = 42. Given a margin, it takes off 2: 3
    // - 2 = 1. The iPhone below returns both unchanged.
    QCOMPARE(utils::textFieldHeightMargine(30, std::nullopt), std::optional<double>(42));
    QCOMPARE(utils::textFieldHeightMargine(std::nullopt, 3), std::optional<double>(1));
    // The same driver is used again for another model, so the running app is stopped first.
    d.stop();
    p.model = "iPhone";
    d.start(p);
    QCOMPARE(utils::textFieldHeightMargine(30, std::nullopt), std::optional<double>(30));
    QCOMPARE(utils::textFieldHeightMargine(std::nullopt, 3), std::optional<double>(3));

    QVariantMap inner{{"score", 7}};
    QVariantMap table{{"match", inner}, {"list", QVariantList{1, QVariantMap{{"a", 1}}}}};
    QVariant copy = utils::copyTable(table);
    // Changes the original after copying. The copy must still hold 7, so it shares nothing with
    // the table it came from.
    table["match"] = QVariantMap{{"score", 9}};
    QCOMPARE(copy.toMap()["match"].toMap()["score"].toInt(), 7);
    // Anything that is not a table gives an invalid QVariant, not a copy of the value.
    QVERIFY(!utils::copyTable(QVariant(5)).isValid());

    auto* r = new Rect(Runtime::instance().stage(), 0, 0, 10, 10);
    Tween t;
    t.x = 100;
    t.time = 500;
    TweenHandle trans = transition::to(r, t);
    // The handle is emptied as well as the movement stopped, so a later check of it tells that
    // nothing is running.
    utils::cancelTrans(trans);
    QVERIFY(!trans);
    // Longer than the 500 ms of the tween: had it gone on, x would now be 100.
    d.advance(600);
    QCOMPARE(r->x(), 0.0);
    bool fired = false;
    TimerHandle timer = timer::after(100, [&] { fired = true; });
    utils::cancelTimer(timer);
    // Twice the timer's 100 ms, so a timer that was still running would have fired.
    d.advance(200);
    QVERIFY(!fired && !timer);
    QCOMPARE(utils::scoresPerQuestion, 10);
    QCOMPARE(utils::donateLimit, 10);
  }

  // --- The look -----------------------------------------------------------------------

  void screenshotOfAForm() {
    AppDriver d;
    startHome(d);
    openStandIn(d, "Kit", [](Group* v) {
      const auto& a = app();
      NavBar::Options bar;
      bar.title = "Sign In";
      bar.isBack = true;
      NavBar::create(v, bar);
      varnelle::TextFieldBackground search;
      search.isSearch = true;
      // Puts the search bar right below the top bar: that one ends at 37, and half of the 27 units
      // is 13.5, so the bar spans 37 to 64.
      search.y = 37 + 13.5;
      varnelle::TextFieldSettings sf;
      sf.width = a.W - 50;
      sf.x = a.w + 12;
      auto* s = varnelle::newTextField(v, search, sf);
      s->setPlaceholder("Search friends");
      auto* row = varnelle::TransparentButton::create(v, {});
      // The row stands at the same height as the welcome text, which is created after it and so
      // lies on top.
      row->setPosition(a.w, 110);
      TextOptions to;
      to.text = "Welcome back";
      to.font = a.FONT1;
      to.fontSize = 16;
      to.x = a.w;
      to.y = 110;
      (new Text(v, to))->setTextColor(COLORS.red);
      varnelle::TextFieldBackground name;
      name.y = 170;
      auto* user = varnelle::newTextField(v, name, {});
      user->setPlaceholder("User name");
      varnelle::TextFieldBackground pass;
      pass.y = 220;
      auto* password = varnelle::newTextField(v, pass, {});
      password->setSecure(true);
      password->setText("secret");
      newButton::Options b;
      b.label = "Sign In";
      b.width = 293;
      b.height = 36;
      auto* sign = newButton::create(v, b);
      sign->setPosition(a.w, 280);
      newButton::Options l;
      l.label = "Forgot password?";
      l.isLableButton = true;
      l.fontSize = 15;
      l.width = 200;
      auto* forgot = newButton::create(v, l);
      forgot->setPosition(a.w, 325);
    });
    d.advance(300);
    // Checks only that the picture could be taken; its look is not compared with anything here.
    QVERIFY(d.screenshot(AppDriver::shotPath("kit-form")));
  }
};

// Supplies main with the application object that the native text widgets need. The moc file is
// included after it because the test class, with its Q_OBJECT, is defined in this source file and
// not in a header.
QTEST_MAIN(KitTest)
#include "test_kit.moc"
