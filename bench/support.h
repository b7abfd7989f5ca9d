#pragma once
// What the in-process benchmarks share: the configuration they run under, a wait on the
// event loop that sleeps between events, and a child process run to its end.
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "config.h"
#include "platform/network.h"

extern char** environ;

namespace bench {

// Benchmarks draw off screen unless the caller names a platform (a display, to watch one).
inline void offscreenUnlessSet() {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The configuration to run under: `--config FILE` (taken out of the arguments, before the
// benchmark library reads them), else $VARNELLE_CONFIG, else the built-in one (empty).
inline QString configPath(int& argc, char** argv) {
  QString path = QString::fromLocal8Bit(qgetenv("VARNELLE_CONFIG"));
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--config") != 0) continue;
    if (i + 1 >= argc) {
      std::fprintf(stderr, "--config needs a file\n");
      std::exit(2);
    }
    path = QString::fromLocal8Bit(argv[i + 1]);
    for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
    argc -= 2;
    break;
  }
  return path;
}

// The servers' run folder, as the scripts name it: $VARNELLE_RUN_DIR, else $RUN_DIR, else
// test-run in $BUILD_DIR, else in the build folder this program lies in (build/bench/..).
inline QString runDir() {
  for (const char* name : {"VARNELLE_RUN_DIR", "RUN_DIR"})
    if (const QString dir = qEnvironmentVariable(name); !dir.isEmpty()) return dir;
  if (const QString build = qEnvironmentVariable("BUILD_DIR"); !build.isEmpty())
    return build + QStringLiteral("/test-run");
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return QString::fromStdString(program.parent_path().parent_path().string()) + QStringLiteral("/test-run");
}

// A file of that run folder, trimmed; empty when it cannot be read.
inline QByteArray runFile(const QString& name) {
  QFile f(runDir() + QLatin1Char('/') + name);
  return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

// Reads that configuration into the process; a file that cannot be read ends the run.
inline QString loadConfig(int& argc, char** argv) {
  const QString path = configPath(argc, argv);
  if (!varnelle::config::load(path)) {
    std::fprintf(stderr, "cannot read the configuration %s\n", qPrintable(path));
    std::exit(2);
  }
  return path;
}

// Runs the event loop until done() holds or the wall time runs out. The loop sleeps until
// an event comes (a reply, a timer, the deadline itself), so a wait costs no processor.
inline bool waitFor(const std::function<bool()>& done, int ms = 60000) {
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.start(ms);
  while (!done() && deadline.isActive()) loop.processEvents(QEventLoop::WaitForMoreEvents);
  return done();
}

// Runs a program (looked up on PATH) with its standard output on /dev/null; its exit code,
// or -1 when it could not be run or did not exit normally.
inline int runProcess(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One backend request, waited for: the reply's status and record. `credential` is a session
// token, or the master key when `master` is set.
inline std::pair<int, QJsonObject> backendCall(const QString& method, const QString& path, const QJsonObject& body,
                                               const QByteArray& credential = {}, bool master = false) {
  platform::network::Request r;
  r.method = method;
  r.url = varnelle::config::backendURL() + path;
  r.headers = {{"X-Parse-Application-Id", varnelle::config::applicationId().toUtf8()},
               {"X-Parse-REST-API-Key", varnelle::config::restApiKey().toUtf8()},
               {"Content-Type", "application/json"}};
  if (!credential.isEmpty())
    r.headers.append(qMakePair(QByteArray(master ? "X-Parse-Master-Key" : "X-Parse-Session-Token"), credential));
  r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
  int status = 0;
  QJsonObject reply;
  bool ended = false;
  platform::network::request(r, [&](const platform::network::Event& e) {
    if (e.phase != QLatin1String("ended")) return;
    status = e.status;
    reply = QJsonDocument::fromJson(e.response).object();
    ended = true;
  });
  waitFor([&] { return ended; }, 20000);
  return {status, reply};
}

// The p-th percentile (nearest rank) of sorted values.
inline double percentile(const std::vector<double>& sorted, double p) {
  const size_t i = size_t(std::max(1.0, std::ceil(p / 100 * double(sorted.size())))) - 1;
  return sorted[std::min(i, sorted.size() - 1)];
}

}  // namespace bench
