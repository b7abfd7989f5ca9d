#include "entry.h"

#include <algorithm>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

#include "app.h"
#include "config.h"
#include "modules/RandomFindingAnimation.h"
#include "modules/TEST.h"
#include "modules/lessonDownloads.h"
#include "platform/composer.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/push.h"
#include "platform/runtime.h"
#include "platform/social.h"
#include "platform/storage.h"
#include "screenNames.h"
#include "screens/AppScene.h"
#include "screens/MainMenu.h"
#include "screens/pushRouting.h"
#include "screens/screens.h"
#include "utilities/NotificationsController.h"
#include "utilities/dbBootstrap.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

namespace {
bool g_running = false;

QString standardFolder(QStandardPaths::StandardLocation where, const QString& sub) {
  QString base = QStandardPaths::writableLocation(where);
  if (base.isEmpty()) base = QDir::tempPath();
  return sub.isEmpty() ? base : base + QLatin1Char('/') + sub;
}

// The system-event handler.
void onSystemEvent(const SystemEvent& e) {
  if (e.type == QLatin1String("applicationExit")) {
    closeDatabase();
  } else if (e.type == QLatin1String("applicationSuspend")) {
    const QString current = composer::getSceneName(QStringLiteral("current"));
    if (current == screens::match || current == screens::learning)
      if (auto* s = qobject_cast<AppScene*>(composer::getScene(current))) s->onBackGroundApp();
  } else if (e.type == QLatin1String("applicationStart")) {
    utils::setScoreOfKilledMatch();
  }
}

}  // namespace

QString usage() {
  return QStringLiteral(
      "usage: varnelle [--documents DIR] [--temporary DIR] [--resources DIR] [--config FILE]\n"
      "                [--model NAME] [--environment simulator|device] [--screen WxH] [--notification FILE]\n");
}

bool parseCommandLine(const QStringList& args, LaunchOptions& o, QString* error) {
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    auto next = [&](QString& out) {
      if (i + 1 >= args.size()) {
        if (error) *error = QStringLiteral("%1 needs a value").arg(a);
        return false;
      }
      out = args[++i];
      return true;
    };
    QString v;
    if (a == QLatin1String("--documents")) {
      if (!next(o.documents)) return false;
    } else if (a == QLatin1String("--temporary")) {
      if (!next(o.temporary)) return false;
    } else if (a == QLatin1String("--resources")) {
      if (!next(o.resources)) return false;
    } else if (a == QLatin1String("--config")) {
      if (!next(o.config)) return false;
    } else if (a == QLatin1String("--model")) {
      if (!next(o.model)) return false;
    } else if (a == QLatin1String("--notification")) {
      if (!next(o.notificationFile)) return false;
    } else if (a == QLatin1String("--environment")) {
      if (!next(o.environment)) return false;
      if (o.environment != QLatin1String("simulator") && o.environment != QLatin1String("device")) {
        if (error) *error = QStringLiteral("--environment is simulator or device");
        return false;
      }
    } else if (a == QLatin1String("--screen")) {
      if (!next(v)) return false;
      const QStringList wh = v.split(QLatin1Char('x'));
      const int w = wh.value(0).toInt(), h = wh.size() == 2 ? wh[1].toInt() : 0;
      if (w <= 0 || h <= 0) {
        if (error) *error = QStringLiteral("--screen is WIDTHxHEIGHT in pixels");
        return false;
      }
      o.screen = QSize(w, h);
    } else {
      if (error) *error = QStringLiteral("unknown option %1").arg(a);
      return false;
    }
  }
  return true;
}

namespace {

// Every screen is built anew on each entry: none keeps what an earlier visit left on it.
void registerScreensAnew() {
  registerScreens();
  composer::setRemoveOnSceneChange(true);
}

// The splash stands at once: there is no screen before it to fade from.
void showSplash() {
  composer::Options o;
  o.effect = Effect::Fade;
  o.time = 0;
  composer::gotoScene(screens::splash, o);
}

}  // namespace

void runTestBench() {
  TEST::load();
  TEST::call();
}

void runMain(const QVariantMap& launchArgs) {
  AppState& a = app();
  a.launchArgs = launchArgs;
  // The settings store comes first, with its defaults on the first run: the start routine
  // is its own.
  a.updateData = ownService(UpdateData::create());
  a.updateData->setStartValues(onSystemEvent);
  registerScreensAnew();
  // The push controller takes the notification, if any, that the app was launched with.
  NotificationsController::MenuScene menuScene;
  menuScene.isCurrent = [] { return MainMenu::current() != nullptr; };
  menuScene.isSearching = [] {
    const MainMenu* m = MainMenu::current();
    return m && m->animator && m->animator->isFindingAnimPlaying();
  };
  menuScene.getMyMatches = [] { MainMenu::getMyMatches(); };
  a.notification =
      ownService(NotificationsController::load(a.launchArgs, menuScene, pushRouting::notificationListener));
  showSplash();
}

bool startApp(const LaunchOptions& options) {
  if (g_running) stopApp();
  if (!config::load(options.config)) {
    std::fprintf(stderr, "varnelle: cannot read the configuration %s\n", qPrintable(options.config));
    return false;
  }
  // A device logs nothing, not even what the start routine says before it turns logging off.
  log::setEnabled(options.environment != QLatin1String("device"));
  storage::setFolder(Folder::Documents, options.documents.isEmpty()
                                            ? standardFolder(QStandardPaths::AppDataLocation, QString())
                                            : options.documents);
  storage::setFolder(Folder::Temporary, options.temporary.isEmpty()
                                            ? standardFolder(QStandardPaths::TempLocation, QStringLiteral("varnelle"))
                                            : options.temporary);
  storage::setFolder(Folder::Resource,
                     options.resources.isEmpty() ? QStringLiteral(VARNELLE_DEFAULT_RESOURCES) : options.resources);

  RuntimeOptions ro;
  ro.model = options.model;
  ro.simulator = options.environment != QLatin1String("device");
  ro.screenPixels = options.screen;
  ro.contentWidth = config::contentWidthFor(options.model);
  ro.imageSuffixes = config::imageSuffixes();
  ro.manualClock = options.manualClock;
  ro.showWindow = options.showWindow;
  ro.windowTitle = config::appName();
  // The window opens once the first screen stands (the splash decides when): the home
  // screen in a simulator, which goes past the splash before anything is drawn, the
  // splash on a device.
  ro.holdFirstFrame = true;
  Runtime::create(ro);
  // The first frame shows the background, and on a device the launch picture: decode them
  // meanwhile. A simulator never draws the launch picture.
  QStringList firstPictures{QStringLiteral("assets/images/bg.png")};
  if (!ro.simulator) firstPictures << QStringLiteral("assets/images/Default.png");
  Image::preload(firstPictures);
  g_running = true;

  // The push service and the social network that the desktop plays: the backend's relay
  // with the simulator's device token, and its social-network sandbox.
  push::StandInSettings pushSettings;
  pushSettings.relay = config::value(QStringLiteral("pushRelay.host")).toString();
  pushSettings.deviceToken = config::simulatorDeviceToken();
  const int relayTtl = config::value(QStringLiteral("pushRelay.ttlSeconds")).toInt();
  pushSettings.handledIdsSeconds = std::max(pushSettings.handledIdsSeconds, relayTtl);
  pushSettings.connectDelayMs = 1000;
  push::configureStandIn(pushSettings);
  social::configureStandIn({config::value(QStringLiteral("socialSandbox.host")).toString()});

  QVariantMap launchArgs;
  if (!options.notificationFile.isEmpty())
    launchArgs.insert(QStringLiteral("notification"), push::readLaunchNotification(options.notificationFile));
  runMain(launchArgs);
  Runtime::instance().dispatchSystem(QStringLiteral("applicationStart"));
  return true;
}

void stopApp() {
  if (!g_running) return;
  if (!Runtime::instance().exiting()) Runtime::instance().dispatchSystem(QStringLiteral("applicationExit"));
  // The engine goes first with all that runs on it (screens, timers, tweens, sounds, text
  // fields, the display), so no handler runs once a service is gone; the downloads under
  // way drop their requests; then the run's state goes, its services newest first.
  Runtime::destroy();
  lessonDownloads::reset();
  resetApp();
  g_running = false;
}

bool appRunning() { return g_running; }

}  // namespace varnelle
