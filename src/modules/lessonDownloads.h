#pragma once
// The downloads of the lesson archives 2 to 30: one lesson on request, several side by
// side, or every missing lesson one after the other (the queue `downTable`). They run in
// the background on the app thread and outlive the lesson picker; their state is in the
// settings store, and their display steps reach the picker only while it is the current
// screen in "Practice" mode.
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

#include "platform/archive.h"

namespace varnelle::lessonDownloads {

// The busy overlay's text while a download is being prepared; the downloads stop the
// overlay only while it shows this text.
inline const QString kPreparingDownloading = QStringLiteral("Preparing downloading");

// What the picker built last offers the downloads. The downloads use it only while
// `isCurrent` says the picker is the current screen in "Practice" mode.
struct Display {
  QPointer<QObject> owner;  // the picker; gone with it
  std::function<bool()> isCurrent;
  // The cover shows the value and the dial is set to it; the number 100 hides the cover.
  std::function<void(int lesson, const QJsonValue& value)> setPercentofLesson;
  // The dial back at 0 and the cover hidden.
  std::function<void(int lesson)> clearLesson;
};
// Every newly built picker puts its display in place of the last one.
void setDisplay(const Display& display);

// Fetches the archive of one lesson and extracts it. A lesson whose download or
// extraction is under way is never started again: false then, and nothing happens.
bool downloadLesson(int lesson);
// Queues every missing lesson that is not downloading already and fetches the first.
void DownloadAllLessons();
// Stops the queue from the failed lesson on: it and every queued lesson above it go back
// to nothing pending. Only while the queue runs.
void cancelAllDownloading(int lesson);

// Whether the lesson's download or extraction runs (also before its first progress report).
bool isDownloading(int lesson);
// The lesson the queue fetches or extracts now; 0 when the queue does not run.
int queuedLessonRunning();

// The address of a path ("/uploads/...") on the content server of the configuration.
QString contentUrl(const QString& path);
// Where the archive of a lesson is fetched from, and where it is kept.
QString archiveUrl(int lesson);
QString archiveFile(int lesson);
// The entries a lesson's archive may hold: its folder "lesson<N>/" and the pictures and
// sounds "lesson<N>/<digits>.png" and ".mp3" in it; nothing else.
bool isLessonEntry(int lesson, const QString& name);
platform::archive::EntryFilter lessonEntryFilter(int lesson);
// How much a lesson's archive may unpack to. A word's picture or sound is some 13 KB, a
// lesson about 4 MB; the limits leave a content owner's recordings room for a hundred
// times that, and stop an archive that unpacks into a disk-filling file.
constexpr qint64 kEntryLimit = 2 * 1024 * 1024;
constexpr qint64 kLessonLimit = 128 * 1024 * 1024;
platform::archive::Limits lessonLimits();

// Forgets every running download (the app ends); replies still on their way are dropped.
void reset();

}  // namespace varnelle::lessonDownloads
