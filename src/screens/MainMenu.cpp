#include "screens/MainMenu.h"

#include <QJsonObject>

#include "app.h"
#include "config.h"
#include "modules/NotificationCountAndBar.h"
#include "modules/RandomFindingAnimation.h"
#include "modules/menuPanel.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/native.h"
#include "platform/network.h"
#include "platform/runtime.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CustomPopUp.h"
#include "utilities/NavBar.h"
#include "utilities/cloud.h"
#include "utilities/colors.h"
#include "utilities/device.h"
#include "utilities/skylet.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

namespace {
// The side menu and the search overlay of the last creation: a count reply or a push
// that comes while another screen is current reaches them.
QPointer<menuPanel::SideMenu> g_sideMenu;
QPointer<RandomFindingAnimation> g_animator;
QPointer<MainMenu> g_screen;

constexpr double kCircle = 93, kRing = 103;
constexpr double kLabelWidth = 74;  // inside the circle's rim
constexpr double kSlideTime = 250;
constexpr Easing kSlideEasing = Easing::OutExpo;

void setting(QLatin1String key, const QJsonValue& value) { app().updateData->setValue(key, value); }
}  // namespace

void MainMenu::registerScreen() {
  composer::registerScene(screens::mainMenu, [] { return new MainMenu; });
  // The home screen follows the splash: its pictures are decoded while the splash shows.
  Image::preload(
      {QStringLiteral("assets/images/MainMenuScreen/menu-btn.png"),
       QStringLiteral("assets/images/MainMenuScreen/menu-btn-outline.png"),
       QStringLiteral("assets/images/NavBar/menu-icon.png"), QStringLiteral("assets/images/NavBar/search-icon.png"),
       QStringLiteral("assets/images/MenuPanel/leftPanel_bookmark.png"),
       QStringLiteral("assets/images/MenuPanel/leftPanel_setting.png"), QStringLiteral("assets/images/brisvane.png")});
}

MainMenu* MainMenu::current() {
  if (!g_screen || g_screen->left_) return nullptr;
  return composer::getSceneName(QStringLiteral("current")) == screens::mainMenu ? g_screen.data() : nullptr;
}

RandomFindingAnimation* MainMenu::lastAnimator() { return g_animator; }

// --- Creation -----------------------------------------------------------------

void MainMenu::create(const SceneEvent&) {
  g_screen = this;
  buildForeground();
  // A quiz started after a visit home is a first attempt again.
  setting(keys::attempts, 1);
  buildRoundButtons(buildNavBar());
  buildShade();
  // The side menu and the search overlay stand hidden: when the app starts on this screen
  // they are built once its first frame has been drawn, rather than delaying it.
  QPointer<MainMenu> self(this);
  Runtime::instance().afterFirstFrame([self] {
    if (self && !self->left_) self->buildHidden();
  });
}

void MainMenu::buildHidden() {
  animator = RandomFindingAnimation::create(nullptr);
  g_animator = animator;
  buildSideMenu();
  // The search overlay covers everything, the top bar included.
  if (animator) view->insert(animator);
}

void MainMenu::buildForeground() {
  const AppState& a = app();
  // The foreground slides aside to uncover the side menu: nothing may fall through it to
  // the menu below.
  foregroundGroup = new Group(view);
  foregroundGroup->name = QStringLiteral("foregroundGroup");
  touchBlocker = new Rect(foregroundGroup, a.w, a.h, a.W, a.H);
  touchBlocker->setFill(Color(0, 0, 0));
  touchBlocker->setAlpha(0);
  touchBlocker->setHitTestable(true);
  utils::makeItModal(touchBlocker);
  // The foreground's own background stands only while the screen is settled: it shows once
  // the entry's slide is over, and a side-menu row hides it before it leaves the screen.
  backgroundCopy = new Image(foregroundGroup, QStringLiteral("assets/images/bg.png"), Folder::Resource, a.W, a.H);
  backgroundCopy->setAnchor(0, 0);
  backgroundCopy->setPosition(0, 0);
  backgroundCopy->hide();
  QPointer<MainMenu> self(this);
  backgroundTimer_ = timer::after(250, [self] {
    if (self && self->backgroundCopy) self->backgroundCopy->show();
  });
}

void MainMenu::buildSideMenu() {
  QPointer<MainMenu> self(this);
  menuPanel::Options mo;
  mo.width = kSideMenuShare * app().W;
  mo.onComplete = [self](Event& e) {
    if (self && e.target) self->sideMenuAction(static_cast<menuPanel::Row*>(e.target)->id);
    return true;
  };
  // Below the foreground, and hidden until the foreground slides away from it.
  sideMenu = menuPanel::create(view, mo);
  sideMenu->hide();
  sideMenu->toBack();
  g_sideMenu = sideMenu;
  // The counts that came before the menu was there.
  if (sideMenuCounts_) {
    sideMenu->updateValue(QStringLiteral("challenges"), sideMenuCounts_->first);
    sideMenu->updateValue(QStringLiteral("results"), sideMenuCounts_->second);
  }
}

double MainMenu::buildNavBar() {
  QPointer<MainMenu> self(this);
  NavBar::Options no;
  no.title = QStringLiteral("Home");
  // The menu button also gives the Android back key the quit question.
  no.button.id = QStringLiteral("menu");
  no.button.onRelease = [self](Event&) {
    if (self) self->toggleSideMenu();
    return true;
  };
  NavBar::Button search;
  search.id = QStringLiteral("search");
  search.onRelease = [](Event&) {
    utils::goForward(screens::search);
    return true;
  };
  no.rightBtn = search;
  navBar = NavBar::create(foregroundGroup, no);
  return no.height;
}

void MainMenu::buildRoundButtons(double barHeight) {
  const AppState& a = app();
  practiceGroup = new Group(foregroundGroup);
  // The multiplayer buttons take the same places; they are built hidden.
  multiplayerGroup = new Group(foregroundGroup);
  multiplayerGroup->hide();
  // Three rows around the middle of the room below the bar, closer on a short screen.
  const double pitch = std::min(125.0, (a.H - barHeight) / 3.6);
  const double middle = barHeight + (a.H - barHeight) / 2;
  const struct {
    Group* group;
    const char* id;
    const char* label;
    int row;
  } buttons[] = {
      {practiceGroup, "vocabularyPractice", "Vocabulary", -1},
      {practiceGroup, "CWPractice", "Common\nWords", 0},
      {practiceGroup, "results", "Results", 1},
      {multiplayerGroup, "challenge", "Challenge Friends", -1},
      {multiplayerGroup, "random", "Random Player", 0},
      {multiplayerGroup, "ranking", "Ranking", 1},
  };
  for (const auto& b : buttons)
    roundButtons.insert(
        QString::fromLatin1(b.id),
        makeRoundButton(b.group, QString::fromLatin1(b.id), QString::fromLatin1(b.label), middle + b.row * pitch));
}

void MainMenu::buildShade() {
  const AppState& a = app();
  QPointer<MainMenu> self(this);
  // While the side menu is open the shade dims the foreground and a touch on it closes the
  // menu; while the menu is closed it is clear and lets every touch through.
  shade = new Rect(foregroundGroup, a.w, a.h, a.W, a.H);
  shade->name = QStringLiteral("shade");
  shade->setFill(Color(0.5, 0.5, 0.5));
  shade->setAlpha(0);
  shade->setHitTestable(false);
  shade->addEventListener(QStringLiteral("touch"), [self](Event& e) {
    if (self && e.phase == TouchPhase::Began && self->sideMenuOpen_) self->closeSideMenu();
    return true;
  });
  shade->addEventListener(QStringLiteral("tap"), [](Event&) { return true; });
}

RoundButton* MainMenu::makeRoundButton(Group* group, const QString& id, const QString& label, double y) {
  const AppState& a = app();
  auto* b = new RoundButton(group);
  b->id = id;
  b->name = QStringLiteral("roundButton:") + id;
  b->setPosition(a.w, y);
  b->circle =
      new Image(b, QStringLiteral("assets/images/MainMenuScreen/menu-btn.png"), Folder::Resource, kCircle, kCircle);
  b->ring =
      new Image(b, QStringLiteral("assets/images/MainMenuScreen/menu-btn-outline.png"), Folder::Resource, kRing, kRing);
  auto text = [&](const Color& colour) {
    TextOptions to;
    to.text = label;
    to.font = a.FONT3;
    to.fontSize = 17;
    // Two words wrap inside the circle; a single line is made smaller until it fits.
    const bool wraps = label.contains(QLatin1Char(' ')) && !label.contains(QLatin1Char('\n'));
    to.width = wraps ? kLabelWidth : 0;
    to.align = Align::Center;
    auto* t = new Text(b, to);
    t->setTextColor(colour);
    if (!wraps) utils::stringFontSizeFromWidth(t, kLabelWidth);
    return t;
  };
  b->label = text(COLORS.brightSkin);
  b->pressedLabel = text(COLORS.skin);
  b->pressedLabel->setAlpha(0.75);
  b->pressedLabel->hide();
  b->defaultFace = b->label;
  b->overFace = b->pressedLabel;
  QPointer<MainMenu> self(this);
  b->onRelease = [self, b](Event&) {
    if (self) self->turnRing(b);
    return true;
  };
  b->listenToTouches();
  return b;
}

void MainMenu::turnRing(RoundButton* button) {
  const AppState& a = app();
  // Nothing else starts while the ring turns.
  if (cover_) cover_->removeSelf();
  cover_ = new Rect(view, a.w, a.h, a.W, a.H);
  cover_->name = QStringLiteral("cover");
  cover_->setFill(Color(0, 0, 0));
  cover_->setAlpha(0);
  cover_->setHitTestable(true);
  utils::makeItModal(cover_);
  QPointer<MainMenu> self(this);
  QPointer<RoundButton> b(button);
  Tween t;
  t.rotation = 180;
  t.time = 500;
  t.easing = Easing::InOutCubic;
  t.onComplete = [self, b](DisplayObject*) {
    if (!self || self->left_ || !b) return;
    const QString id = b->id;
    b->ring->setRotation(0);
    if (self->cover_) self->cover_->removeSelf();
    self->cover_ = nullptr;
    // The back key asked to quit meanwhile: no screen opens under the question.
    if (NavBar::quitQuestionOpen()) return;
    self->roundButtonAction(id);
  };
  ringTurn_ = transition::to(button->ring, t);
}

void MainMenu::roundButtonAction(const QString& id) {
  UpdateData* store = app().updateData;
  if (id == QLatin1String("vocabularyPractice")) {
    store->setValue(keys::fromMenu, keys::practiceMode);
    utils::goForward(screens::lessons);
  } else if (id == QLatin1String("CWPractice")) {
    utils::goForward(screens::commonWords);
  } else if (id == QLatin1String("results")) {
    store->setValue(keys::fromMenu, keys::resultsMode);
    utils::goForward(screens::lessons);
  } else if (id == QLatin1String("challenge")) {
    utils::goForward(screens::friendList);
  } else if (id == QLatin1String("random")) {
    if (store->getValue(keys::allLessonsDownloaded).toBool(false)) {
      if (animator) {
        animator->createRandomMatch();
        animator->toFront();
      } else {
        print(QStringLiteral("the random-opponent search is not part of this build"));
      }
    } else {
      utils::showCustomAlert(QStringLiteral("Varnelle"),
                             QStringLiteral("Download all lessons first before playing with random users."));
    }
  } else if (id == QLatin1String("ranking")) {
    composer::Options o;
    o.effect = Effect::Fade;
    o.time = 0;
    composer::gotoScene(screens::ranking, o);
  } else if (id == QLatin1String("bookMark")) {
    utils::goForward(screens::bookMark);
  } else if (id == QLatin1String("vocabularyTest")) {
    store->setValue(keys::fromMenu, keys::quizMode);
    utils::goForward(screens::lessons);
  } else if (id == QLatin1String("CWTest")) {
    utils::goForward(screens::commonWordsQuiz, {{QStringLiteral("isFromMenu"), true}});
  }
}

// --- The side menu ---------------------------------------------------------------

void MainMenu::slideForeground(double x, std::function<void()> done) {
  transition::cancel(slide_);
  Tween t;
  t.x = x;
  t.time = kSlideTime;
  t.easing = kSlideEasing;
  if (done) t.onComplete = [done](DisplayObject*) { done(); };
  slide_ = transition::to(foregroundGroup, t);
}

void MainMenu::openSideMenu() {
  if (sideMenuOpen_ || !foregroundGroup || !sideMenu) return;
  sideMenuOpen_ = true;
  sideMenu->show();
  shade->setAlpha(0.2);
  shade->setHitTestable(true);
  slideForeground(kSideMenuShare * app().W, nullptr);
}

void MainMenu::closeSideMenu() {
  if (!sideMenuOpen_ || !foregroundGroup) return;
  sideMenuOpen_ = false;
  shade->setAlpha(0);
  shade->setHitTestable(false);
  QPointer<MainMenu> self(this);
  slideForeground(0, [self] {
    if (self && !self->sideMenuOpen_ && self->sideMenu) self->sideMenu->hide();
  });
}

void MainMenu::toggleSideMenu() {
  if (sideMenuOpen_)
    closeSideMenu();
  else
    openSideMenu();
}

void MainMenu::sideMenuAction(const QString& id) {
  closeSideMenu();
  timer::cancel(actionTimer_);
  QPointer<MainMenu> self(this);
  actionTimer_ = timer::after(250, [self, id] {
    if (!self || self->left_ || NavBar::quitQuestionOpen()) return;
    if (self->backgroundCopy) self->backgroundCopy->hide();
    static const QStringList needAccount{QStringLiteral("challenges"), QStringLiteral("results"),
                                         QStringLiteral("profile"), QStringLiteral("friends"),
                                         QStringLiteral("history")};
    if (needAccount.contains(id) && app().parse->isGuestUserAlert()) return;
    if (id == QLatin1String("challenges"))
      utils::goForward(screens::challengeNotifications);
    else if (id == QLatin1String("results"))
      utils::goForward(screens::resultsNotifications);
    else if (id == QLatin1String("profile"))
      utils::goForward(screens::profile);
    else if (id == QLatin1String("friends"))
      utils::goForward(screens::friendList);
    else if (id == QLatin1String("history"))
      utils::goForward(screens::history);
    else if (id == QLatin1String("bookmark"))
      utils::goForward(screens::bookMark);
    else if (id == QLatin1String("setting"))
      utils::goForward(screens::setting);
    else if (id == QLatin1String("donation"))
      utils::goForward(screens::donate);
    else if (id == QLatin1String("logout"))
      utils::logoutMyUser();
    else if (id == QLatin1String("Gellomir") || id == QLatin1String("Brisvane"))
      native::openURL(config::otherAppPage(id, device().isApple ? QStringLiteral("ios") : QStringLiteral("android")));
    else
      print(QStringLiteral("side menu: nothing to do for \"%1\"").arg(id));
  });
}

// --- Entry and exit -------------------------------------------------------------

void MainMenu::show(const SceneEvent& e) {
  if (e.phase != ScenePhase::Did) return;
  // The fonts of the word cards and the quiz, while the home screen stands.
  utils::warmStudyFonts();
  if (app().updateData->getValue(keys::firstTimeAppLaunch).toBool(false)) firstLaunchOffer();
  getMyMatches();
  if (!app().updateData->getValue(keys::neverDonate).toBool(false)) utils::donateNow();
}

void MainMenu::firstLaunchOffer() {
  // An offer dropped because another alert is open comes again at the next entry.
  if (CustomPopUp::isOpen()) return;
  utils::showCustomAlert(
      QStringLiteral("Download"),
      QStringLiteral(
          "Do you want to download all lessons while app is running in the background. You can check the status from "
          "lessons screen in vocabulary section."),
      QStringList{QStringLiteral("Yes"), QStringLiteral("No")}, [](const utils::AlertEvent& e) {
        if (e.index != 1) return;
        if (!network::isConnected()) {
          utils::showCustomAlert(QStringLiteral("Oops!"),
                                 QStringLiteral("Please check your internet connectivity as it seems to be down"));
          return;
        }
        app().updateData->setValue(keys::fromMenu, keys::practiceMode);
        utils::goForward(screens::lessons, {{QStringLiteral("downloadAll"), true}});
      });
  if (CustomPopUp::isOpen()) setting(keys::firstTimeAppLaunch, false);
}

void MainMenu::cancelPending() {
  timer::cancel(backgroundTimer_);
  timer::cancel(actionTimer_);
  transition::cancel(ringTurn_);
  transition::cancel(slide_);
  if (cover_) cover_->removeSelf();
  cover_ = nullptr;
}

void MainMenu::hide(const SceneEvent& e) {
  if (e.phase == ScenePhase::Will) {
    // The screen is left: nothing it started may act any more.
    left_ = true;
    cancelPending();
    // A search still running when the screen goes ends with it.
    if (animator) animator->screenLeft();
    return;
  }
  // The foreground goes with everything on it.
  if (foregroundGroup) foregroundGroup->removeSelf();
  foregroundGroup = nullptr;
  navBar = nullptr;
  notificationCountAndBar = nullptr;
  backgroundCopy = nullptr;
  shade = nullptr;
  roundButtons.clear();
}

void MainMenu::destroy(const SceneEvent&) {
  left_ = true;
  cancelPending();
}

// --- Counts and pushes ----------------------------------------------------------

void MainMenu::getMyMatches() {
  if (app().parse && !app().parse->isGuestUser()) renewNotifications();
}

void MainMenu::renewNotifications() {
  cloud::getNotificationCounts([](const ResponseEvent& e) {
    // A failed reply, or one without the counts, counts as none.
    const QJsonObject result =
        e.failed() ? QJsonObject() : e.response.toObject().value(QStringLiteral("result")).toObject();
    auto count = [&](const char* field) { return result.value(QLatin1String(field)).toInt(0); };
    const int challenges = count("challengeReceviedCount"), results = count("resultsCount");
    app().theirTurnCount = count("theirTurnCount");
    MainMenu* screen = current();
    if (g_sideMenu) {
      g_sideMenu->updateValue(QStringLiteral("challenges"), challenges);
      g_sideMenu->updateValue(QStringLiteral("results"), results);
    } else if (screen) {
      screen->sideMenuCounts_ = std::pair(challenges, results);
    }
    if (screen && screen->foregroundGroup) screen->showCounts(challenges, results);
  });
}

void MainMenu::showCounts(int challenges, int results) {
  // The badge and bar of an earlier reply go first, so a count that fell to 0 shows none.
  if (notificationCountAndBar) notificationCountAndBar->removeSelf();
  NotificationCountAndBar::Options o;
  o.challengeCount = challenges;
  o.resultCount = results;
  o.isShowBar = true;
  notificationCountAndBar = NotificationCountAndBar::create(foregroundGroup, o);
  // By the top bar's menu button, at its upper right.
  const QPointF menu = navBar->leftButton->mapToItem(foregroundGroup, QPointF(0, 0));
  notificationCountAndBar->setCountPos(menu.x() + 13, menu.y() - 8);
}

void MainMenu::removeTimerAndGotoMatchScene(const QString& matchId, const QString& alertText) {
  if (g_animator && g_animator->isFindingAnimPlaying()) {
    g_animator->loadMatchAndGoNext(matchId);
    return;
  }
  utils::showCustomAlert(
      QStringLiteral("Varnelle"), alertText + QStringLiteral(". Do you want to play now or later?"),
      QStringList{QStringLiteral("PLAY"), QStringLiteral("LATER")}, [matchId](const utils::AlertEvent& e) {
        if (e.index != 1) return;
        app().activityIndicator->play(true, QStringLiteral("Preparing quiz"));
        app().parse->run(
            QStringLiteral("getMatch"), QJsonObject{{QStringLiteral("matchId"), matchId}}, [](const ResponseEvent& r) {
              app().activityIndicator->stop();
              if (r.failed()) {
                utils::showOffLineAndReqTimeOut(r);
                return;
              }
              const QJsonValue match = r.response.toObject().value(QStringLiteral("result"));
              if (match.isObject()) {
                utils::goForward(screens::match, match.toObject().toVariantMap());
              } else {
                utils::showAlert(QStringLiteral("Varnelle"), QStringLiteral("Quiz not found. Plaese try again"),
                                 {QStringLiteral("OK")});
              }
            });
      });
}

}  // namespace varnelle
