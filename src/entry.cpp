#include "entry.h"

#include <algorithm>
#include <cstdio>

#include <QDir>
#include <QFont>
#include <QStandardPaths>

#include "app.h"
#include "config.h"
#include "ifc/AppScene.h"
#include "ifc/screens.h"
#include "modules/lessonDownloads.h"
#include "platform/composer.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/push.h"
#include "platform/social.h"
#include "platform/runtime.h"
#include "platform/storage.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/NavBar.h"
#include "utilities/NotificationsController.h"
#include "utilities/dbBootstrap.h"
#include "utilities/device.h"
#include "utilities/skylet.h"
#include "utilities/textField.h"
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
    if (current == QLatin1String("Match") || current == QLatin1String("Learning"))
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
    if (a == QLatin1String("--documents")) { if (!next(o.documents)) return false; }
    else if (a == QLatin1String("--temporary")) { if (!next(o.temporary)) return false; }
    else if (a == QLatin1String("--resources")) { if (!next(o.resources)) return false; }
    else if (a == QLatin1String("--config")) { if (!next(o.config)) return false; }
    else if (a == QLatin1String("--model")) { if (!next(o.model)) return false; }
    else if (a == QLatin1String("--notification")) { if (!next(o.notificationFile)) return false; }
    else if (a == QLatin1String("--environment")) {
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

void runMain(const QVariantMap& launchArgs) {
  AppState& a = app();
  // 1. The launch arguments.
  a.launchArgs = launchArgs;
  // 2. The settings store, with its defaults on the first run.
  a.updateData = ownService(UpdateData::create());
  // 3. The start routine.
  a.updateData->setStartValues();
  // 4. Every screen is built anew on each entry.
  registerScreens();
  composer::setRemoveOnSceneChange(true);
  // 5. The push controller.
  a.notification = ownService(NotificationsController::load(a.launchArgs));
  // 6. The splash.
  composer::Options o;
  o.effect = QStringLiteral("fade");
  o.time = 0;
  composer::gotoScene(QStringLiteral("Splash"), o);
}

void UpdateData::setStartValues() {
  AppState& a = app();
  Runtime& rt = Runtime::instance();
  // 1. No status bar.
  rt.setStatusBarHidden(true);
  // 2. The permanent background, below every screen.
  a.bg = new Image(nullptr, QStringLiteral("assets/images/bg.png"), Folder::Resource, rt.contentWidth(), rt.contentHeight());
  a.bg->setAnchor(0, 0);
  a.bg->setPosition(0, 0);
  a.bg->name = QStringLiteral("bg");
  rt.stage()->insert(a.bg);
  // 3. Every text field the screens ask for is the app's.
  installTextFieldFactory();
  // 4. The widget library, SQLite and JSON are linked into every module.
  // 5. The backend client.
  a.parse = ownService(new Skylet);
  a.parse->appVerisionNo = config::appVersionNo();
  a.parse->init(config::applicationId(), config::restApiKey());
  a.parse->showStatus(false);
  a.parse->showJSON(false);
  // 6. Layout, transitions, shared state and fonts.
  a.W = rt.contentWidth();
  a.H = rt.contentHeight();
  a.w = a.W / 2;
  a.h = a.H / 2;
  a.TransitionEffectLeft = QStringLiteral("slideRight");
  a.TransitionEffectRight = QStringLiteral("slideLeft");
  a.TransitionTime = 250;
  a.wrongQ.clear();
  a.downTable.clear();
  a.FONT1 = QStringLiteral("Roboto Regular");
  a.FONT2 = QStringLiteral("Roboto Thin");
  a.FONT3 = QStringLiteral("Roboto Condensed");
  a.FONT_Urdu = QStringLiteral("Jameel Noori Nastaleeq");
  QFont::insertSubstitution(a.FONT1, QStringLiteral("Roboto"));
  QFont::insertSubstitution(a.FONT_Urdu, QStringLiteral("Noto Nastaliq Urdu"));
  a.isFromCropCounter = 0;
  a.isFromCrop = QVariant();
  a.theirTurnCount = 0;
  // 7. The palette, device facts and shared modules are loaded with the app; the busy overlay.
  (void)device();
  a.activityIndicator = ActivityIndicator::newBig();
  // 8. Nothing is logged on a device.
  if (!device().isSimulator) log::setEnabled(false);
  // 9. The hardware back key on Android.
  if (device().isAndroid) {
    a.globalBackButton = nullptr;
    handleAndroidBackBtn::create();
  }
  // 10. Application events.
  rt.addSystemListener(onSystemEvent);
  // 11. Per-start values.
  resetPerStartValues();
  // 12. The busy overlay while the word database is set up.
  a.activityIndicator->play(true, QStringLiteral("Loading"));
  // 14. The word database. Lessons it moves from the older layout count in step 13,
  // which therefore runs after it.
  bootstrapDatabase();
  // 13. Whether every lesson is on the device.
  utils::isAllLessonsDownloaded();
}

bool startApp(const LaunchOptions& options) {
  if (g_running) stopApp();
  if (!config::load(options.config)) {
    std::fprintf(stderr, "varnelle: cannot read the configuration %s\n", qPrintable(options.config));
    return false;
  }
  // A device logs nothing, not even what the start routine says before it turns logging off.
  log::setEnabled(options.environment != QLatin1String("device"));
  storage::setFolder(Folder::Documents, options.documents.isEmpty() ? standardFolder(QStandardPaths::AppDataLocation, QString()) : options.documents);
  storage::setFolder(Folder::Temporary, options.temporary.isEmpty() ? standardFolder(QStandardPaths::TempLocation, QStringLiteral("varnelle")) : options.temporary);
  storage::setFolder(Folder::Resource, options.resources.isEmpty() ? QStringLiteral(VARNELLE_DEFAULT_RESOURCES) : options.resources);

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
  pushSettings.deviceToken = config::value(QStringLiteral("push.simulatorDeviceToken")).toString();
  const int relayTtl = config::value(QStringLiteral("pushRelay.ttlSeconds")).toInt();
  pushSettings.handledIdsSeconds = std::max(pushSettings.handledIdsSeconds, relayTtl);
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
