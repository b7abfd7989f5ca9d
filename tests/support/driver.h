#pragma once
// Drives the app in-process: a fresh documents folder, a persona, the manual clock,
// finders, touches, keys, application events, the settings box, the database, screenshots.
#include <QJsonObject>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <SQLiteCpp/SQLiteCpp.h>

#include "entry.h"
#include "platform/display.h"

class QWidget;

namespace varnelle {
class CustomPopUp;
}

namespace testsupport {

struct Persona {
  QString model = QStringLiteral("Android");
  QString environment = QStringLiteral("simulator");
  QSize screen{720, 1280};
  QString notificationFile;
  // Whether the home screen makes its first-launch offer (an alert) on a fresh start. Most
  // tests start past it: the offer counts as made once the clock first moves.
  bool firstLaunchOffer = false;
};

class AppDriver {
 public:
  AppDriver();
  ~AppDriver();

  QString documents() const { return documents_; }
  QString temporary() const { return temporary_; }
  // Lets a test prepare the documents folder before the first start.
  void useDocuments(const QString& dir) { documents_ = dir; }

  void start(const Persona& persona = {});
  // Starts with the app's own command-line options. An empty folder or configuration takes
  // the driver's: the fresh folders, this build's resources, configFile().
  void start(const varnelle::LaunchOptions& options, bool firstLaunchOffer);
  void restart();  // the same folders and persona
  // Lets the start-up registration of the device with the backend end (Apple models).
  void settleRegistration();
  void stop();
  bool running() const;

  // Steps the app's clock; network replies and deferred deletes are handled on the way.
  void advance(double ms);
  // Steps the clock frame by frame until the condition holds or the wall time runs out.
  bool waitUntil(const std::function<bool()>& condition, int wallTimeoutMs = 10000);

  platform::DisplayObject* findText(const QString& text, bool shownOnly = true) const;
  QList<platform::DisplayObject*> findAll(const std::function<bool(platform::DisplayObject*)>& pred,
                                          bool shownOnly = true) const;
  platform::DisplayObject* findNamed(const QString& name, bool shownOnly = true) const;
  static QPointF centreOf(const platform::DisplayObject* object);

  // A touch that begins and ends at the object's centre.
  bool tap(const platform::DisplayObject* object);
  bool tapText(const QString& text);
  void tapAt(double x, double y);
  void touchAt(platform::TouchPhase phase, double x, double y);
  void drag(QPointF from, QPointF to, int steps = 8, double msPerStep = 16);
  void pressBack();
  void sendSystemEvent(const QString& type);

  QString currentScene() const;
  // The settings box as it is on disk.
  QJsonObject settings() const;
  QJsonValue setting(const QString& key) const { return settings().value(key); }
  std::unique_ptr<SQLite::Database> openDatabase() const;

  bool screenshot(const QString& path) const;
  // Where screenshots of the tests go: $VARNELLE_SHOTS or build/screenshots.
  static QString shotPath(const QString& name);

  QStringList& logLines() { return log_; }
  bool logged(const QString& part) const;

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  QString documents_, temporary_;
  varnelle::LaunchOptions options_;
  bool firstLaunchOffer_ = false;
  bool skipOffer_ = false;
  QStringList log_;
};

// The alert dialog that is open: on the stage and not closing; nullptr when none is.
varnelle::CustomPopUp* openAlert();
// The alert dialog on the stage, closing or not (the first shown); nullptr when there is none.
varnelle::CustomPopUp* alertOnStage(const AppDriver& d);
// "Title / Message" of the open alert; empty when none is open.
QString alertText();
// The three screens a screen's looks are checked at, as the data columns "model" and
// "screen": the two phones (720x1280, 480x800) and the iPad (1536x2048).
void addScreenSizes();
// Taps button `index` (from 1, in label order) of the open alert and lets its close run.
// False, with a warning that says why, when no alert is open or it has no such button:
// check it (QVERIFY) so that the test fails there.
[[nodiscard]] bool answerAlert(AppDriver& d, int index);

// Fails the calling test, naming both numbers, when a list of `count` rows has no row
// `index`: reading a row past the end would crash the test program and so hide every test
// after it.
#define QVERIFY_HAS_ROW(count, index)           \
  QVERIFY2(qsizetype(index) < qsizetype(count), \
           qPrintable(QStringLiteral("row %1 is wanted, the list has %2").arg(index).arg(count)))

// Sends the text to a widget key by key, as a keyboard types it (QTest knows the keys of
// Latin letters only).
void typeKeys(QWidget* widget, const QString& text);

// The app's resources folder of this build.
QString resourcesDir();

// The configuration the tests run with: $VARNELLE_CONFIG, or the built-in one when unset
// (an empty path). Its ports and hosts are the servers the scripts started.
QString configFile();
// Loads that configuration into the process, as the app does at start.
void loadConfig();
// The run folder of the servers the tests talk to, as the scripts name it: $VARNELLE_RUN_DIR,
// else $RUN_DIR, else test-run in this build folder (where scripts/test starts them).
QString runDir();
// A file of that run folder (keys, addresses). Empty when it cannot be read.
QByteArray runFile(const QString& name);

// Puts the last word's picture (and sound) of a lesson in the documents folder, which is
// what makes a lesson count as present.
void makeLessonPresent(const QString& documents, int lesson, bool withSound = true);

}  // namespace testsupport
