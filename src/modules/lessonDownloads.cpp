#include "modules/lessonDownloads.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <map>

#include "app.h"
#include "config.h"
#include "platform/log.h"
#include "platform/network.h"
#include "platform/storage.h"
#include "settingsKeys.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"
#include "utilities/wordNumbering.h"

namespace varnelle::lessonDownloads {
using namespace platform;

namespace {

struct Running {
  int requestId = 0;
  bool fromQueue = false;  // started by the queue of all lessons
};

// Lesson → its download or extraction; a lesson leaves the table when its extraction ends
// or its download fails.
std::map<int, Running> g_running;
int g_queueLesson = 0;      // the queue's lesson under way
unsigned g_generation = 1;  // replies of an earlier run of the app are dropped
Display g_display;

UpdateData* store() { return app().updateData; }
bool flag(const QString& key) { return store()->getValue(key).toBool(false); }

// The picker, when it is the current screen in "Practice" mode.
const Display* picker() {
  if (!g_display.owner || !g_display.isCurrent || !g_display.isCurrent()) return nullptr;
  return &g_display;
}

// The one busy overlay also serves other screens ("Loading", "Submitting score"): a
// download stops it only while it announces a download.
void stopBusyOverlay() {
  ActivityIndicator* busy = app().activityIndicator;
  if (busy && busy->isPlaying() && busy->text() && busy->text()->text() == kPreparingDownloading) busy->stop();
}

// A download runs while any lesson has a pending entry or a transfer under way.
void recomputeDownloading() {
  bool any = !g_running.empty();
  for (int lesson = 2; lesson <= words::kLessons && !any; ++lesson)
    any = store()->getLessonsDownloadingProgress(lesson) != -1;
  store()->setValue(keys::downloadingInProgress, any);
}

void clearOnPicker(int lesson) {
  if (const Display* d = picker()) d->clearLesson(lesson);
}

void startDownload(int lesson, bool fromQueue);

// The queue's next lesson after the one that ended: the smallest queued lesson above it
// that is still missing and not downloading on its own.
// A queued lesson that is already there is passed over and is no longer pending.
int nextQueued(int after) {
  for (int lesson : app().downTable) {
    if (lesson <= after || g_running.count(lesson)) continue;
    if (!utils::isLessonPresent(lesson)) return lesson;
    if (store()->getLessonsDownloadingProgress(lesson) != -1) store()->setLessonsDownloadingProgress(lesson, -1);
  }
  return 0;
}

void downloadFailed(int lesson) {
  const bool fromQueue = g_running[lesson].fromQueue;
  g_running.erase(lesson);
  stopBusyOverlay();
  utils::showCustomAlert(
      QStringLiteral("Downloading Failed"),
      QStringLiteral("Please download the lesson again after checking internet connectivity as it seems to be down"),
      QStringList{QStringLiteral("OK")});
  if (fromQueue && flag(keys::allDownloadInProgress)) {
    cancelAllDownloading(lesson);
  } else {
    clearOnPicker(lesson);
  }
  // A lesson that was never queued is not in the queue's list either.
  if (store()->getLessonsDownloadingProgress(lesson) != -1) store()->setLessonsDownloadingProgress(lesson, -1);
  recomputeDownloading();
}

// Where a lesson's archive is unpacked before the lesson is put in place.
QString incomingFolder(int lesson) {
  return storage::pathForFile(QStringLiteral(".lesson%1-incoming").arg(lesson), Folder::Documents);
}

// Puts an unpacked lesson in place of the old one, only when it holds its last word's
// picture and sound; otherwise the old folder stays as it was. The unpacked copy goes.
bool placeLesson(int lesson) {
  const QString incoming = incomingFolder(lesson);
  const QString folder = QStringLiteral("lesson%1").arg(lesson);
  const QString unpacked = incoming + QLatin1Char('/') + folder;
  const QString last = QString::number(words::lastWord(lesson));
  bool ok = storage::isReadable(unpacked + QStringLiteral("/%1.png").arg(last)) &&
            storage::isReadable(unpacked + QStringLiteral("/%1.mp3").arg(last));
  if (ok) {
    const QString target = storage::pathForFile(folder, Folder::Documents);
    ok = storage::removeTree(target) && storage::renameFile(unpacked, target);
  }
  storage::removeTree(incoming);
  // The old folder may be gone even when the new one could not take its place.
  utils::forgetLessonPresence();
  return ok && utils::isLessonPresent(lesson);
}

void zipListener(int lesson, const archive::Result& result) {
  const bool fromQueue = g_running[lesson].fromQueue;
  g_running.erase(lesson);
  if (fromQueue) g_queueLesson = 0;
  // An archive that unpacked cleanly but did not bring the lesson's words counts as a
  // failed extraction, and leaves the lesson as it was.
  const bool ok = !result.isError && placeLesson(lesson);
  if (result.isError) storage::removeTree(incomingFolder(lesson));
  if (!ok) {
    print(QStringLiteral("lesson %1: extraction failed: %2")
              .arg(lesson)
              .arg(result.isError ? result.error : QStringLiteral("words missing")));
    if (fromQueue && flag(keys::allDownloadInProgress))
      cancelAllDownloading(lesson);
    else
      clearOnPicker(lesson);
    utils::showCustomAlert(QStringLiteral("Error"),
                           QStringLiteral("There is some error in extracting Zip file for lesson %1").arg(lesson));
  } else if (const Display* d = picker()) {
    d->setPercentofLesson(lesson, 100);
  }
  store()->setLessonsDownloadingProgress(lesson, -1);

  if (fromQueue && flag(keys::allDownloadInProgress)) {
    // A success inside the queue.
    if (const int next = nextQueued(lesson)) {
      startDownload(next, true);
      return;
    }
    store()->setValue(keys::allDownloadInProgress, false);
    recomputeDownloading();
    // Whether every lesson is there is read from the files.
    utils::isAllLessonsDownloaded();
    return;
  }
  recomputeDownloading();
  if (!flag(keys::allLessonsDownloaded) && utils::getLessonTableToDownload().isEmpty())
    store()->setValue(keys::allLessonsDownloaded, true);
}

void onEvent(int lesson, const network::Event& e) {
  const bool httpOk = e.status >= 200 && e.status <= 299;
  if (e.phase == QLatin1String("began")) {
    store()->setValue(keys::downloadingInProgress, true);
    stopBusyOverlay();
  } else if (e.phase == QLatin1String("progress")) {
    // The body of an error reply is no part of the lesson.
    if (!httpOk || e.bytesEstimated <= 0) return;
    const QString percent = QString::number(e.bytesTransferred * 100 / e.bytesEstimated);
    if (const Display* d = picker()) d->setPercentofLesson(lesson, percent);
    store()->setLessonsDownloadingProgress(lesson, percent);
  } else if (e.phase == QLatin1String("ended")) {
    // A transfer that broke is a failed download.
    if (e.isError || e.status <= 0) {
      print(QStringLiteral("lesson %1: download failed (status %2) %3").arg(lesson).arg(e.status).arg(e.errorText));
      downloadFailed(lesson);
      return;
    }
    // A server that answered with something other than an archive (an error page, a
    // status other than 2xx) fails as an extraction does. Its body was never kept, so no
    // archive of an earlier download is unpacked in its place.
    if (!httpOk || e.responseFile.isEmpty()) {
      archive::Result refused;
      refused.isError = true;
      refused.error = QStringLiteral("the server answered with status %1, not an archive").arg(e.status);
      stopBusyOverlay();
      zipListener(lesson, refused);
      return;
    }
    const unsigned generation = g_generation;
    storage::removeTree(incomingFolder(lesson));
    archive::extract(e.responseFile, incomingFolder(lesson), lessonEntryFilter(lesson), lessonLimits(),
                     [lesson, generation](const archive::Result& r) {
                       if (generation == g_generation) zipListener(lesson, r);
                     });
  }
}

void startDownload(int lesson, bool fromQueue) {
  g_running[lesson] = Running{0, fromQueue};
  if (fromQueue) g_queueLesson = lesson;
  storage::makeDir(storage::folder(Folder::Temporary));
  network::Request r;
  r.url = archiveUrl(lesson);
  r.responseFile = archiveFile(lesson);
  r.progress = network::Progress::Download;
  const unsigned generation = g_generation;
  g_running[lesson].requestId = network::request(r, [lesson, generation](const network::Event& e) {
    if (generation == g_generation) onEvent(lesson, e);
  });
}

}  // namespace

void setDisplay(const Display& display) { g_display = display; }

QString contentUrl(const QString& path) {
  QString host = config::contentHost();
  if (!host.contains(QLatin1String("://"))) host.prepend(QStringLiteral("http://"));
  while (host.endsWith(QLatin1Char('/'))) host.chop(1);
  return host + path;
}

QString archiveUrl(int lesson) { return contentUrl(QStringLiteral("/uploads/zips/lesson%1.zip").arg(lesson)); }

QString archiveFile(int lesson) {
  return storage::pathForFile(QStringLiteral("lesson%1.zip").arg(lesson), Folder::Temporary);
}

bool isLessonEntry(int lesson, const QString& name) {
  const QString folder = QStringLiteral("lesson%1/").arg(lesson);
  if (name == folder) return true;
  static const QRegularExpression word(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+\\.(png|mp3)")));
  return name.startsWith(folder) && word.match(QStringView(name).mid(folder.size())).hasMatch();
}

archive::EntryFilter lessonEntryFilter(int lesson) {
  return [lesson](const QString& name) { return isLessonEntry(lesson, name); };
}

archive::Limits lessonLimits() { return {kEntryLimit, kLessonLimit}; }

bool isDownloading(int lesson) { return g_running.count(lesson) > 0; }
int queuedLessonRunning() { return g_queueLesson; }

bool downloadLesson(int lesson) {
  if (lesson < 2 || lesson > words::kLessons || g_running.count(lesson)) return false;
  startDownload(lesson, false);
  return true;
}

void DownloadAllLessons() {
  AppState& a = app();
  // One queue at a time.
  if (flag(keys::allDownloadInProgress) && g_queueLesson) {
    stopBusyOverlay();
    return;
  }
  // Lessons that download on their own already keep their own download.
  QList<int> table;
  for (int lesson : utils::getLessonTableToDownload())
    if (!g_running.count(lesson)) table << lesson;
  a.downTable = table;
  if (table.isEmpty()) {
    stopBusyOverlay();
    utils::isAllLessonsDownloaded();
    return;
  }
  store()->setValue(keys::allDownloadInProgress, true);
  // Every queued lesson at 0, in one write.
  QJsonArray progress = store()->getValue(keys::lessonsDownloadingProgress).toArray();
  while (progress.size() < words::kLessons) progress.append(-1);
  for (int lesson : table) {
    progress[lesson - 1] = 0;
    if (const Display* d = picker()) d->setPercentofLesson(lesson, 0);
  }
  store()->setValue(keys::lessonsDownloadingProgress, progress);
  startDownload(table.first(), true);
}

void cancelAllDownloading(int lesson) {
  if (!flag(keys::allDownloadInProgress)) return;
  store()->setValue(keys::allDownloadInProgress, false);
  store()->setValue(keys::downloadingInProgress, false);
  g_queueLesson = 0;
  QJsonArray progress = store()->getValue(keys::lessonsDownloadingProgress).toArray();
  while (progress.size() < words::kLessons) progress.append(-1);
  for (int queued : app().downTable) {
    if (queued < lesson) continue;
    progress[queued - 1] = -1;
    clearOnPicker(queued);
  }
  store()->setValue(keys::lessonsDownloadingProgress, progress);
}

void reset() {
  for (const auto& [lesson, run] : g_running)
    if (run.requestId) network::cancel(run.requestId);
  g_running.clear();
  g_queueLesson = 0;
  ++g_generation;
  g_display = Display{};
}

}  // namespace varnelle::lessonDownloads
