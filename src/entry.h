#pragma once
// The entry module `main` and the launcher that sets the engine up around it.
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace varnelle {

struct LaunchOptions {
  QString documents, temporary, resources, config;
  QString model = QStringLiteral("Android");
  QString environment = QStringLiteral("simulator");
  QSize screen{720, 1280};
  QString notificationFile;  // a launch notification, as JSON
  bool manualClock = false;
  bool showWindow = true;
};

// Reads the command line; false with an error text on a bad option.
bool parseCommandLine(const QStringList& arguments, LaunchOptions& options, QString* error);
QString usage();

// Builds the engine for the options and runs the entry module; the application start
// event follows once the entry module has run. False, with a message on the standard
// error, when the configuration file that was asked for cannot be read: the app does
// not start on a configuration other than the one it was given.
bool startApp(const LaunchOptions& options);
// Ends the app: the exit event (unless the app already ended), then everything is torn down.
void stopApp();
bool appRunning();

// The entry module.
void runMain(const QVariantMap& launchArgs);

// Loads the developers' test bench and runs its `call`. Nothing in the app calls it: a
// developer who wants the bench on the screen calls it after runMain.
void runTestBench();

}  // namespace varnelle
