/*
 * Runs the app inside the test process on a clock that the test moves by hand, and acts on it as a
 * user would. Starting fills in the folders and configuration, routes log lines into the driver
 * and launches the app; touches and waits then go through advance(), which steps the runtime.
 * Finders walk the runtime's stage, while settings and the database are read from the documents
 * folder the app was given. The app and the runtime are process-wide, so the alert helpers work
 * without a driver's state, and stopping has to come before the next start.
 */
#include "support/driver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QThread>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app.h"
#include "config.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/storage.h"
#include "support/desktop.h"
#include "utilities/CustomPopUp.h"
#include "utilities/skylet.h"
#include "utilities/updateData.h"
#include "utilities/wordNumbering.h"

namespace testsupport {
using namespace platform;

QString resourcesDir() {
  const QByteArray env = qgetenv("VARNELLE_RESOURCES");
  return env.isEmpty() ? QStringLiteral(VARNELLE_DEFAULT_RESOURCES) : QString::fromLocal8Bit(env);
}

QString configFile() { return QString::fromLocal8Bit(qgetenv("VARNELLE_CONFIG")); }

void loadConfig() {
  if (!varnelle::config::load(configFile())) qFatal("cannot read the configuration %s", qPrintable(configFile()));
}

// The first variable that is set and not empty wins; one set to an empty string counts as unset.
QString runDir() {
  for (const char* name : {"VARNELLE_RUN_DIR", "RUN_DIR"})
    if (const QByteArray dir = qgetenv(name); !dir.isEmpty()) return QString::fromLocal8Bit(dir);
  return QStringLiteral(VARNELLE_BUILD_DIR "/test-run");
}

QByteArray runFile(const QString& name) {
  QFile f(runDir() + QLatin1Char('/') + name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files hold the single byte "x", enough for a check that they exist but not for decoding a
// picture or playing a sound.
void makeLessonPresent(const QString& documents, int lesson, bool withSound) {
  const QString dir = documents + QStringLiteral("/lesson%1").arg(lesson);
  QDir().mkpath(dir);
  const int last = varnelle::words::lastWord(lesson);
  QStringList extensions{QStringLiteral("png")};
  if (withSound) extensions << QStringLiteral("mp3");
  for (const QString& ext : extensions) {
    QFile f(dir + QStringLiteral("/%1.%2").arg(last).arg(ext));
    f.open(QIODevice::WriteOnly);
    f.write("x");
  }
}

AppDriver::AppDriver() : dir_(std::make_unique<QTemporaryDir>()) {
  documents_ = dir_->filePath(QStringLiteral("documents"));
  temporary_ = dir_->filePath(QStringLiteral("temporary"));
  QDir().mkpath(documents_);
  QDir().mkpath(temporary_);
}

AppDriver::~AppDriver() {
  stop();
  // The sink's lambda holds `this` and appends to log_, so it must be gone before the members are
  // destroyed. Clearing it after stop() still catches the lines logged while the app shuts down.
  log::desktop::setSink(nullptr);
}

void AppDriver::start(const Persona& persona) {
  varnelle::LaunchOptions o;
  o.model = persona.model;
  o.environment = persona.environment;
  o.screen = persona.screen;
  o.notificationFile = persona.notificationFile;
  start(o, persona.firstLaunchOffer);
}

void AppDriver::start(const varnelle::LaunchOptions& options, bool firstLaunchOffer) {
  // Kept as passed, before the empty fields are filled, so that restart() resolves them again from
  // the driver's current folders.
  options_ = options;
  firstLaunchOffer_ = firstLaunchOffer;
  varnelle::LaunchOptions o = options;
  // A folder named by the caller becomes the driver's own, because settings() and openDatabase()
  // look in documents_ and must read where the app writes.
  if (o.documents.isEmpty())
    o.documents = documents_;
  else
    documents_ = o.documents;
  if (o.temporary.isEmpty())
    o.temporary = temporary_;
  else
    temporary_ = o.temporary;
  if (o.resources.isEmpty()) o.resources = resourcesDir();
  if (o.config.isEmpty()) o.config = configFile();
  o.manualClock = true;
  o.showWindow = false;
  // Set before the app starts so that its start-up lines are caught. log_ is not cleared here:
  // lines from before a restart stay in it.
  log::desktop::setSink([this](const QString& line) { log_ << line; });
  if (!varnelle::startApp(o)) qFatal("the app did not start");
  skipOffer_ = !firstLaunchOffer;
  if (options.model.startsWith(QLatin1String("iP"))) settleRegistration();
}

void AppDriver::settleRegistration() {
  // An Apple device registers its installation with the backend as it starts, under the
  // busy overlay; a test starts once that is done, as a user would, without moving the clock.
  auto pending = [] {
    const auto& queue = varnelle::app().parse->requestQueue();
    return std::any_of(queue.begin(), queue.end(), [](const varnelle::Skylet::RequestEntry& r) {
      return r.requestType == QLatin1String("installations");
    });
  };
  QElapsedTimer t;
  t.start();
  // At least three rounds run even with an empty queue, since the registration may be queued only
  // once the first events are handled. After 10 seconds of wall time it gives up without an error,
  // and the test goes on with the request still pending.
  for (int round = 0; t.elapsed() < 10000 && (round < 3 || pending()); ++round) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
}

void AppDriver::restart() {
  stop();
  start(options_, firstLaunchOffer_);
}

void AppDriver::stop() {
  if (varnelle::appRunning()) varnelle::stopApp();
  // No event loop runs between a stop and the next start, so objects left to deleteLater() are
  // destroyed here, not in the middle of the next run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool AppDriver::running() const { return varnelle::appRunning(); }

void AppDriver::advance(double ms) {
  if (skipOffer_) {
    // Before the home screen can have been entered.
    skipOffer_ = false;
    if (auto* store = varnelle::app().updateData.get()) store->setValue(QStringLiteral("firstTimeAppLaunch"), false);
  }
  Runtime::instance().advance(ms);
}

// The condition is checked first, so one that already holds returns without moving the clock. The
// limit is wall time, while the app's clock gains 1000/60 ms a round: 600 rounds are 10 seconds to
// the app, however long they really take. The 1 ms sleep gives servers and other threads real time
// to answer.
bool AppDriver::waitUntil(const std::function<bool()>& condition, int wallTimeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > wallTimeoutMs) return false;
    advance(1000.0 / 60);
    QThread::msleep(1);
  }
  return true;
}

QList<DisplayObject*> AppDriver::findAll(const std::function<bool(DisplayObject*)>& pred, bool shownOnly) const {
  QList<DisplayObject*> out;
  forEachObject(Runtime::instance().stage(), [&](DisplayObject* o) {
    if (o->removed()) return;
    if (shownOnly && !isShown(o)) return;
    if (pred(o)) out << o;
  });
  return out;
}

DisplayObject* AppDriver::findText(const QString& text, bool shownOnly) const {
  // The topmost match wins: later objects are drawn above earlier ones.
  const auto all = findAll([&](DisplayObject* o) { return o->textContent() == text; }, shownOnly);
  return all.isEmpty() ? nullptr : all.last();
}

DisplayObject* AppDriver::findNamed(const QString& name, bool shownOnly) const {
  const auto all = findAll([&](DisplayObject* o) { return o->name == name; }, shownOnly);
  return all.isEmpty() ? nullptr : all.last();
}

QPointF AppDriver::centreOf(const DisplayObject* object) { return object->contentBounds().center(); }

void AppDriver::touchAt(platform::TouchPhase phase, double x, double y) { Runtime::instance().touch(phase, x, y); }

void AppDriver::tapAt(double x, double y) {
  touchAt(TouchPhase::Began, x, y);
  advance(50);
  touchAt(TouchPhase::Ended, x, y);
  advance(16);
}

// The touch carries a position and no target, so something lying over the centre can receive it
// instead. True means that a touch was sent, not that the object reacted.
bool AppDriver::tap(const DisplayObject* object) {
  if (!object) return false;
  const QPointF c = centreOf(object);
  tapAt(c.x(), c.y());
  return true;
}

bool AppDriver::tapText(const QString& text) { return tap(findText(text)); }

// The clock moves before each step, so the moves carry different times. From x = 100 to 500 in 8
// steps they fall at 150, 200 and so on to 500, over 128 ms at the default pace; the last one
// lands exactly on `to`, where the touch then ends.
void AppDriver::drag(QPointF from, QPointF to, int steps, double msPerStep) {
  touchAt(TouchPhase::Began, from.x(), from.y());
  for (int i = 1; i <= steps; ++i) {
    advance(msPerStep);
    const QPointF p = from + (to - from) * (double(i) / steps);
    touchAt(TouchPhase::Moved, p.x(), p.y());
  }
  touchAt(TouchPhase::Ended, to.x(), to.y());
  advance(16);
}

// Both events go out with the clock standing still; the caller advances it to see animations that
// follow.
void AppDriver::pressBack() {
  Runtime::instance().dispatchKey({QStringLiteral("back"), QStringLiteral("down")});
  Runtime::instance().dispatchKey({QStringLiteral("back"), QStringLiteral("up")});
}

void AppDriver::sendSystemEvent(const QString& type) {
  if (type == QLatin1String("applicationExit"))
    Runtime::instance().exitApp();
  else
    Runtime::instance().dispatchSystem(type);
}

QString AppDriver::currentScene() const { return composer::getSceneName(QStringLiteral("current")); }

// A missing file and one that does not parse both give an empty object, the same as a box without
// the key asked for.
QJsonObject AppDriver::settings() const {
  QFile f(documents_ + QStringLiteral("/data.json"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(f.readAll()).object();
}

// Without the create flag a missing database throws an SQLite::Exception instead of leaving a new
// empty file. This is a second connection beside the app's, so a transaction left open on it can
// block the app's writes.
std::unique_ptr<SQLite::Database> AppDriver::openDatabase() const {
  return std::make_unique<SQLite::Database>((documents_ + QStringLiteral("/TehmarDictionary")).toStdString(),
                                            SQLite::OPEN_READWRITE);
}

bool AppDriver::screenshot(const QString& path) const {
  QDir().mkpath(QFileInfo(path).path());
  return Runtime::instance().renderScreen().save(path, "PNG");
}

QString AppDriver::shotPath(const QString& name) {
  const QByteArray env = qgetenv("VARNELLE_SHOTS");
  const QString dir = env.isEmpty() ? QStringLiteral(VARNELLE_BUILD_DIR "/screenshots") : QString::fromLocal8Bit(env);
  return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

varnelle::CustomPopUp* openAlert() {
  // The topmost wins, as on the screen.
  varnelle::CustomPopUp* open = nullptr;
  forEachObject(Runtime::instance().stage(), [&](DisplayObject* o) {
    if (auto* p = qobject_cast<varnelle::CustomPopUp*>(o); p && !p->removed() && !p->closing()) open = p;
  });
  return open;
}

varnelle::CustomPopUp* alertOnStage(const AppDriver& d) {
  return qobject_cast<varnelle::CustomPopUp*>(d.findNamed(QStringLiteral("CustomPopUp")));
}

// The character travels as the event's text, with no real key code, and no release follows. Events
// go straight to the widget, so it needs no focus.
void typeKeys(QWidget* widget, const QString& text) {
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(widget, &press);
  }
}

// For use in a test's _data function; the columns are declared before the rows, whose values
// follow the same order.
void addScreenSizes() {
  QTest::addColumn<QString>("model");
  QTest::addColumn<QSize>("screen");
  QTest::newRow("720x1280") << "Android" << QSize(720, 1280);
  QTest::newRow("480x800") << "Android" << QSize(480, 800);
  QTest::newRow("iPad") << "iPad" << QSize(1536, 2048);
}

QString alertText() {
  const varnelle::CustomPopUp* p = openAlert();
  return p ? p->titleText->text() + QStringLiteral(" / ") + p->messageText->text() : QString();
}

bool answerAlert(AppDriver& d, int index) {
  varnelle::CustomPopUp* p = openAlert();
  if (!p) {
    qWarning("answerAlert: no alert is open to answer with button %d", index);
    return false;
  }
  // Testing for less than 1 first keeps a negative index from turning into a huge size_t. With two
  // buttons, 2 taps buttons[1] and 3 is refused.
  if (index < 1 || size_t(index) > p->buttons.size()) {
    qWarning("answerAlert: the alert \"%s\" has %d buttons, not a button %d", qPrintable(alertText()),
             int(p->buttons.size()), index);
    return false;
  }
  d.tap(p->buttons[size_t(index - 1)]);
  d.advance(150);
  return true;
}

// Matches part of a line, among all lines since the driver was made unless the test empties
// logLines().
bool AppDriver::logged(const QString& part) const {
  for (const QString& l : log_)
    if (l.contains(part)) return true;
  return false;
}

}  // namespace testsupport
