#include "screens/Setting.h"

#include "app.h"
#include "config.h"
#include "platform/log.h"
#include "platform/native.h"
#include "platform/network.h"
#include "platform/runtime.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"
#include "utilities/device.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"
#include "utilities/wordNumbering.h"

namespace varnelle {
using namespace platform;

namespace {
constexpr double kBarHeight = 37;
constexpr double kRowWidth = 306;
constexpr double kGap = 5;
constexpr double kHidden = 0.01;  // an "off" picture: not seen, yet still touched

UpdateData& store() { return *app().updateData; }
bool storedOn(QLatin1String key) { return store().getValue(key).toInt(0) == 1; }
void storeOn(QLatin1String key, bool on) { store().setValue(key, on ? 1 : 0); }

// The action of a touch that ends on the object.
void onTouchEnded(DisplayObject* object, std::function<void()> action) {
  object->addEventListener(QStringLiteral("touch"), [action](Event& e) {
    if (e.phase == TouchPhase::Ended) action();
    return true;
  });
}
}  // namespace

// --- Controls --------------------------------------------------------------------

Setting::Switch::Switch(Group* parent) : Group(parent) {
  offPicture = new Image(this, QStringLiteral("assets/images/SettingScreen/off.png"), Folder::Resource, 46, 40);
  onPicture = new Image(this, QStringLiteral("assets/images/SettingScreen/on.png"), Folder::Resource, 46, 40);
  set(false);
}

void Setting::Switch::set(bool on) {
  on_ = on;
  onPicture->setAlpha(on ? 1 : kHidden);
  offPicture->setAlpha(on ? kHidden : 1);
}

Setting::TickBox::TickBox(Group* parent, bool touchOnTick) : Group(parent), touchOnTick_(touchOnTick) {
  square = new RoundedRect(this, 0, 0, 25, 25, 3);
  tick = new Image(this, QStringLiteral("assets/images/SettingScreen/tick.png"), Folder::Resource, 52, 40);
  set(false);
}

void Setting::TickBox::set(bool ticked) {
  ticked_ = ticked;
  utils::showTickBox(square, ticked);
  tick->setAlpha(ticked ? 1 : (touchOnTick_ ? kHidden : 0));
}

// --- Building ----------------------------------------------------------------------

void Setting::registerScreen() {
  composer::registerScene(screens::setting, [] { return new Setting; });
}

void Setting::create(const SceneEvent&) {
  NavBar::Options no;
  no.title = QStringLiteral("Settings");
  no.button.onRelease = [](Event&) {
    utils::gotoMenu();
    return true;
  };
  bar = NavBar::create(view, no);
  buildRows();
  buildButtons();
  checkLessonsPresent();
}

Group* Setting::row(double height, const QString& name) {
  auto* g = new Group(view);
  g->name = name;
  auto* back = new Rect(g, 0, 0, kRowWidth, height);
  back->setFill(COLORS.barBack);
  g->setPosition(app().w, nextRowTop_ + height / 2);
  nextRowTop_ += height + kGap;
  return g;
}

Text* Setting::label(Group* parent, const QString& text, double x, double y, double size, Align align) {
  TextOptions to;
  to.text = text;
  to.font = app().FONT1;
  to.fontSize = size;
  to.align = align;
  auto* t = new Text(parent, to);
  t->setTextColor(COLORS.red);
  t->setAnchor(align == Align::Left ? 0 : (align == Align::Right ? 1 : 0.5), 0.5);
  t->setPosition(x, y);
  return t;
}

Setting::Switch* Setting::switchIn(Group* parent, const std::function<void()>& onTouch) {
  auto* s = new Switch(parent);
  s->setPosition(kRowWidth / 2 - 28, 0);
  onTouchEnded(s, onTouch);
  return s;
}

Setting::TickBox* Setting::tickIn(Group* parent, double x, double y, bool touchOnTick,
                                  const std::function<void()>& onTouch) {
  auto* t = new TickBox(parent, touchOnTick);
  t->setPosition(x, y);
  onTouchEnded(touchOnTick ? static_cast<DisplayObject*>(t) : t->square, onTouch);
  return t;
}

void Setting::buildRows() {
  const double left = -kRowWidth / 2 + 12;
  QPointer<Setting> self(this);
  auto act = [self](void (Setting::*fn)()) {
    return [self, fn] {
      if (self) (self.data()->*fn)();
    };
  };
  nextRowTop_ = kBarHeight + 10;

  // A guest has no backend record to keep the push setting in.
  if (!app().parse->isGuestUser()) {
    pushRow = row(40, QStringLiteral("pushRow"));
    label(pushRow, QStringLiteral("Push notifications"), left, 0);
    pushSwitch = switchIn(pushRow, act(&Setting::togglePush));
    const QJsonValue notifications = app().parse->getUserSettings().value(QStringLiteral("notifications"));
    pushSwitch->set(notifications.isBool() ? notifications.toBool() : true);
  }

  Group* reverse = row(40, QStringLiteral("reverseRow"));
  label(reverse, QStringLiteral("Reverse Translation"), left, 0);
  reverseSwitch = switchIn(reverse, act(&Setting::toggleReverse));
  reverseSwitch->set(storedOn(keys::reverseTranslation));

  Group* arabic = row(70, QStringLiteral("arabicRow"));
  label(arabic, QStringLiteral("Arabic Translation"), left, -17);
  arabicSwitch = switchIn(arabic, act(&Setting::toggleArabic));
  arabicSwitch->setPosition(arabicSwitch->x(), -17);
  label(arabic, QStringLiteral("Auto Translation"), left, 17);
  autoBox = tickIn(arabic, kRowWidth / 2 - 28, 17, false, act(&Setting::toggleAuto));
  autoBox->set(storedOn(keys::autoTranslation));
  autoBox->setVisible(storedOn(keys::arabicTranslation));
  arabicSwitch->set(storedOn(keys::arabicTranslation));

  auto languages = [&](const QString& title, double titleSize, const QString& name, QPointer<TickBox>& english,
                       QPointer<TickBox>& urdu, std::function<void()> onEnglish, std::function<void()> onUrdu) {
    Group* g = row(50, name);
    label(g, title, 0, -14, titleSize, Align::Center);
    const double qx = kRowWidth / 4;
    label(g, QStringLiteral("English"), -qx - 20, 8, 12, Align::Right);
    english = tickIn(g, -qx, 8, true, std::move(onEnglish));
    urdu = tickIn(g, qx, 8, true, std::move(onUrdu));
    label(g, QStringLiteral("Urdu"), qx + 20, 8, 12, Align::Left);
  };
  languages(
      QStringLiteral("Practice"), 13, QStringLiteral("practiceRow"), practiceEnglish, practiceUrdu,
      [self] {
        if (self) self->touchPractice(true);
      },
      [self] {
        if (self) self->touchPractice(false);
      });
  practiceEnglish->set(storedOn(keys::practiceEnglish));
  practiceUrdu->set(storedOn(keys::practiceUrdu));
  languages(
      QStringLiteral("Test your Knowledge"), 12, QStringLiteral("testRow"), testEnglish, testUrdu,
      [self] {
        if (self) self->touchTest(true);
      },
      [self] {
        if (self) self->touchTest(false);
      });
  const bool testInEnglish = storedOn(keys::testYourKnowledge);
  testEnglish->set(testInEnglish);
  testUrdu->set(!testInEnglish);

  // The buttons stand below the middle of the last row, by a share of its height.
  const double lastHeight = 50;
  const double lastMiddle = nextRowTop_ - kGap - lastHeight / 2;
  const bool tallScreen = Runtime::instance().options().screenPixels.height() > 1280;
  // Yet never closer to the row than the rows stand to one another: on a tall screen the
  // share alone puts the first button against the row's lower edge, by less than a unit.
  const double clear = lastMiddle + lastHeight / 2 + kGap + newButton::Options{}.height / 2;
  buttonsTop_ = std::max(lastMiddle + (tallScreen ? 0.85 : 1.2) * lastHeight, clear);
}

void Setting::buildButtons() {
  QPointer<Setting> self(this);
  auto make = [&](const QString& id, const QString& text, void (Setting::*fn)()) {
    newButton::Options bo;
    bo.id = id;
    bo.label = text;
    bo.onRelease = [self, fn](Event&) {
      if (self) (self.data()->*fn)();
      return true;
    };
    return newButton::create(view, bo);
  };
  downloadButton =
      make(QStringLiteral("downloadAll"), QStringLiteral("Download All Lessons"), &Setting::downloadAllLessons);
  rateButton = make(QStringLiteral("rateUs"), QStringLiteral("Rate Us"), &Setting::rateUs);
  aboutButton = make(QStringLiteral("aboutApp"), QStringLiteral("About App"), &Setting::aboutApp);
  placeButtons();
}

void Setting::placeButtons() {
  const bool offerDownload = !store().getValue(keys::downloadingInProgress).toBool(false) &&
                             !store().getValue(keys::allLessonsDownloaded).toBool(false);
  downloadButton->setVisible(offerDownload);
  const double step = 1.3 * 32;
  double y = buttonsTop_;
  for (newButton::Button* b : {downloadButton.data(), rateButton.data(), aboutButton.data()}) {
    if (!b->isVisible()) continue;
    b->setPosition(app().w, y);
    y += step;
  }
}

void Setting::checkLessonsPresent() {
  if (store().getValue(keys::allLessonsDownloaded).toBool(false)) return;
  for (int lesson = 2; lesson <= words::kLessons; ++lesson)
    if (!utils::isLessonPresent(lesson)) return;
  store().setValue(keys::allLessonsDownloaded, true);
  placeButtons();
}

// --- The push switch --------------------------------------------------------------

void Setting::togglePush() {
  if (!pushSwitch) return;
  const bool wanted = !pushSwitch->isOn();
  app().activityIndicator->play(true, updatingNotifications);
  QPointer<Setting> self(this);
  const QJsonObject settings{{QStringLiteral("notifications"), wanted}};
  app().parse->updateUser(app().parse->getUserId(), QJsonObject{{QStringLiteral("settings"), settings}},
                          [self, wanted](const ResponseEvent& e) {
                            app().activityIndicator->stop();
                            if (self) {
                              self->pushReply(wanted, e);
                            } else if (!e.failed()) {
                              // The screen went meanwhile; the store still follows the backend.
                              app().parse->setUserSettings(QJsonObject{{QStringLiteral("notifications"), wanted}});
                            }
                          });
}

void Setting::pushReply(bool wanted, const ResponseEvent& e) {
  if (e.failed()) {
    // The switch keeps the state the backend still holds.
    print(QStringLiteral("settings: the push setting was refused: %1").arg(e.error.value_or(QString())));
    const QString text = device().isSimulator ? QStringLiteral("Push setting will only be editable on device")
                                              : e.error.value_or(QString());
    utils::showCustomAlert(QStringLiteral("Alert"), text, QStringList{QStringLiteral("OK")});
    return;
  }
  app().parse->setUserSettings(QJsonObject{{QStringLiteral("notifications"), wanted}});
  if (pushSwitch) pushSwitch->set(wanted);
}

// --- The study preferences ---------------------------------------------------------

void Setting::toggleReverse() {
  reverseSwitch->set(!reverseSwitch->isOn());
  storeOn(keys::reverseTranslation, reverseSwitch->isOn());
}

void Setting::toggleArabic() {
  const bool on = !arabicSwitch->isOn();
  arabicSwitch->set(on);
  storeOn(keys::arabicTranslation, on);
  // Off hides the sound's own play without forgetting it.
  autoBox->setVisible(on);
  if (on) autoBox->set(storedOn(keys::autoTranslation));
}

void Setting::toggleAuto() {
  if (!autoBox->isVisible()) return;
  autoBox->set(!autoBox->isTicked());
  storeOn(keys::autoTranslation, autoBox->isTicked());
}

void Setting::touchPractice(bool english) {
  // At least one language stays ticked.
  TickBox* box = english ? practiceEnglish : practiceUrdu;
  TickBox* other = english ? practiceUrdu : practiceEnglish;
  if (box->isTicked() && !other->isTicked()) return;
  box->set(!box->isTicked());
  storeOn(english ? keys::practiceEnglish : keys::practiceUrdu, box->isTicked());
}

void Setting::touchTest(bool english) {
  // Exactly one language is ticked: touching the other one swaps them.
  TickBox* box = english ? testEnglish : testUrdu;
  TickBox* other = english ? testUrdu : testEnglish;
  if (box->isTicked() || !other->isTicked()) return;
  box->set(true);
  other->set(false);
  storeOn(keys::testYourKnowledge, english);
}

// --- The buttons -------------------------------------------------------------------

void Setting::downloadAllLessons() {
  if (!network::isConnected()) {
    utils::showCustomAlert(QStringLiteral("Oops!"),
                           QStringLiteral("Please check your internet connectivity as it seems to be down"),
                           QStringList{QStringLiteral("OK")});
    return;
  }
  utils::showCustomAlert(QStringLiteral("Download"), QStringLiteral("Do you want to download all Lessons?"),
                         QStringList{QStringLiteral("Yes"), QStringLiteral("No")}, [](const utils::AlertEvent& e) {
                           if (e.index != 1) return;
                           store().setValue(keys::fromMenu, keys::practiceMode);
                           utils::goForward(screens::lessons, {{QStringLiteral("downloadAll"), true}});
                         });
}

void Setting::rateUs() {
  utils::showCustomAlert(
      QStringLiteral("Rate Us!"), QStringLiteral("Your good rating and review will help us review this app"),
      QStringList{QStringLiteral("Rate Us"), QStringLiteral("Remind Later")}, [](const utils::AlertEvent& e) {
        if (e.index != 1) return;
        native::openURL(config::storePage(device().isApple ? QStringLiteral("ios") : QStringLiteral("android")));
      });
}

void Setting::aboutApp() { utils::goForward(screens::info); }

}  // namespace varnelle
