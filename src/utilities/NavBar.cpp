#include "utilities/NavBar.h"

#include "platform/composer.h"
#include "platform/runtime.h"
#include "platform/storage.h"
#include "screenNames.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CustomPopUp.h"
#include "utilities/colors.h"
#include "utilities/device.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

namespace {
struct Icon {
  const char* path;
  double w, h;
};

Icon iconFor(const QString& id) {
  if (id == QLatin1String("menu")) return {"assets/images/NavBar/menu-icon.png", 18, 4};
  if (id == QLatin1String("search")) return {"assets/images/NavBar/search-icon.png", 17, 17};
  if (id == QLatin1String("bookmark")) return {"assets/images/bookmark-icon.png", 24, 35};
  if (id == QLatin1String("addFriend")) return {"assets/images/FriendScene/add-icon.png", 24, 13};
  return {"assets/images/NavBar/back-btn.png", 31, 13};
}

QPointer<CustomPopUp> g_quitQuestion;

bool downloadRunning() {
  const UpdateData* store = app().updateData;
  if (!store) return false;
  // A queued lesson (0) does not count; only one whose download has begun.
  for (int lesson = 2; lesson <= 30; ++lesson)
    if (store->getLessonsDownloadingProgress(lesson) > 0) return true;
  return false;
}
}  // namespace

const BackAction& NavBar::quitConfirmation() {
  static const BackAction quit([] {
    // It acts only while it is itself the back key's action.
    if (!(app().globalBackButton == quitConfirmation())) return;
    const QString message = downloadRunning()
                                ? QStringLiteral("Download is in progress. Are you sure you want to quit?")
                                : QStringLiteral("Are you sure, you want to quit Varnelle?");
    // A dialog that is already open takes no other (the question is dropped).
    const bool dropped = CustomPopUp::isOpen();
    utils::showCustomAlert(
        QStringLiteral("Varnelle"), message, QStringList{QStringLiteral("Yes"), QStringLiteral("No")},
        [](const utils::AlertEvent& e) {
          if (e.index == 1) Runtime::instance().exitApp();
          // Only the home screen's back key asks to quit: another screen
          // that came up meanwhile keeps its own binding.
          else if (e.index == 2 && composer::getSceneName(QStringLiteral("current")) == screens::mainMenu)
            app().globalBackButton = quitConfirmation();
        });
    if (!dropped) g_quitQuestion = CustomPopUp::current();
  });
  return quit;
}

bool NavBar::quitQuestionOpen() { return g_quitQuestion && g_quitQuestion == CustomPopUp::current(); }

NavBar* NavBar::create(Group* parent, const Options& o) {
  const AppState& a = app();
  auto* bar = new NavBar(parent);
  bar->name = QStringLiteral("NavBar");
  bar->options_ = o;
  const double w = o.width.value_or(a.W), h = o.height;
  bar->setPosition(a.w, h / 2);

  // The background shows only when the bar asks for it (`isBack`).
  bar->background = new Rect(bar, 0, 0, w, h);
  bar->background->setFill(COLORS.brightSkin);
  bar->background->setVisible(o.isBack);

  // The title is made smaller until it is at most 0.7 × _W wide, clear of the buttons.
  TextOptions to;
  to.text = o.title;
  to.font = o.titleFont.isEmpty() ? a.FONT3 : o.titleFont;
  to.fontSize = 16;
  to.align = Align::Center;
  bar->title = new Text(bar, to);
  bar->title->setTextColor(COLORS.red);
  utils::stringFontSizeFromWidth(bar->title, 0.7 * a.W);

  bar->line = new Rect(bar, 0, h / 2, a.W, 1);
  bar->line->setFill(Palette::of(210, 185, 100, 0.25));

  if (o.rightBtn) bar->rightButton = bar->makeButton(*o.rightBtn, false);
  bar->leftButton = bar->makeButton(o.button, true);

  // On Android the back key does nothing while the screen changes: the bar's action takes
  // it 500 ms later.
  if (device().isAndroid) {
    app().globalBackButton = nullptr;
    bar->bindLater(500);
  }
  return bar;
}

NavBar::~NavBar() {
  // A bar that is gone binds nothing any more.
  timer::cancel(binding_);
}

utils::TouchButton* NavBar::makeButton(const Button& b, bool left) {
  const double w = options_.width.value_or(app().W), h = options_.height;
  const double areaW = 1.5 * h;
  auto* btn = new utils::TouchButton(this);
  btn->id = b.id;
  btn->name = QStringLiteral("NavBar:") + b.id;
  btn->setPosition(left ? -w / 2 + areaW / 2 : w / 2 - areaW / 2, 0);
  // The touch area: invisible, yet it takes touches.
  auto* area = new Rect(btn, 0, 0, areaW, h);
  area->setFill(Color(0, 0, 0));
  area->setAlpha(0);
  area->setHitTestable(true);
  const Icon icon = iconFor(b.id);
  auto* normal = new Image(btn, QString::fromLatin1(icon.path), Folder::Resource, icon.w, icon.h);
  normal->setTint(COLORS.red);
  auto* pressed = new Image(btn, QString::fromLatin1(icon.path), Folder::Resource, icon.w, icon.h);
  pressed->setTint(COLORS.blue);
  pressed->hide();
  btn->defaultFace = normal;
  btn->overFace = pressed;
  btn->onPress = b.onPress;
  btn->onEvent = b.onEvent;
  if (left) {
    QPointer<NavBar> self(this);
    btn->onRelease = [self](Event&) {
      if (self) self->leftAction();
      return true;
    };
  } else {
    const Listener release = b.onRelease;
    btn->onRelease = [release](Event& e) { return release ? release(e) : true; };
  }
  btn->listenToTouches();
  if (left && b.hide && b.id == QLatin1String("back")) {
    normal->hide();
    area->setHitTestable(false);
    area->setVisible(false);
  }
  return btn;
}

void NavBar::leftAction() {
  if (options_.button.onRelease) {
    // From the back key the action gets no touch event.
    Event none;
    options_.button.onRelease(none);
  } else {
    utils::gotoMenu();
  }
}

void NavBar::bindLater(double ms) {
  timer::cancel(binding_);
  QPointer<NavBar> self(this);
  binding_ = timer::after(ms, [self] {
    if (!self || self->removed()) return;
    if (self->options_.button.id == QLatin1String("menu")) {
      app().globalBackButton = quitConfirmation();
    } else {
      app().globalBackButton = BackAction([self] {
        if (self) self->leftAction();
      });
    }
  });
}

void NavBar::setText(const QVariant& text) {
  if (text.typeId() != QMetaType::QString) return;
  title->setText(text.toString());
}

void NavBar::renew() {
  if (!device().isAndroid) return;
  app().globalBackButton = nullptr;
  bindLater(1);
}

// --- The back-key handler ----------------------------------------------------------

namespace handleAndroidBackBtn {

void create() {
  Runtime::instance().addKeyListener([](const KeyEvent& e) {
    if (e.keyName == QLatin1String("back") && e.phase == QLatin1String("up")) {
      // While the busy overlay plays the key is swallowed: nothing runs.
      if (app().activityIndicator && app().activityIndicator->isPlaying()) return true;
      if (!app().globalBackButton) return false;  // the platform's own handling
      const BackAction action = app().globalBackButton;
      action();
      return true;
    }
    // The volume keys keep their platform meaning; every other key event is taken.
    if ((e.keyName == QLatin1String("volumeUp") || e.keyName == QLatin1String("volumeDown")) &&
        e.phase == QLatin1String("down"))
      return false;
    return true;
  });
}

}  // namespace handleAndroidBackBtn
}  // namespace varnelle
