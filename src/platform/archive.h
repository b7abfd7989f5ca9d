#pragma once
// Zip extraction into a folder, off the app thread, with one completion on it.
#include <QString>
#include <QStringList>

#include <functional>

namespace platform::archive {

struct Result {
  bool isError = false;
  QString error;
  QStringList files;  // the entries written, relative to the target folder
};

// Decides whether an entry name may be written; refusing one fails the whole archive.
using EntryFilter = std::function<bool(const QString& name)>;

// The most an archive may unpack to; a negative value sets no limit. An entry whose
// declared size passes a limit fails the archive before anything is written, and the
// writing stops as soon as the bytes actually unpacked pass one (a size the archive lies
// about). The declared sizes must also fit in the free space of the target's disk.
struct Limits {
  qint64 entryBytes = -1;  // one entry
  qint64 totalBytes = -1;  // all entries together
};

// Extracts every entry of the archive into the target folder. Entries are written to a
// staging folder first; only when all of them are written are the archive's top-level
// entries moved into the target, replacing what stood there under the same name. Entries
// whose names are absolute, hold "..", are links, or that the filter refuses fail the
// archive, and nothing is written outside the staging folder. The completion runs on
// the app thread.
void extract(const QString& zipPath, const QString& targetDir, EntryFilter filter, Limits limits,
             std::function<void(const Result&)> onComplete);
void extract(const QString& zipPath, const QString& targetDir, EntryFilter filter,
             std::function<void(const Result&)> onComplete);

// The same, at once, on the calling thread.
Result extractNow(const QString& zipPath, const QString& targetDir, const EntryFilter& filter,
                  const Limits& limits = {});

// What the unpacking leaves free on the target's disk at the least; kFreeSpaceReserve
// unless set.
constexpr qint64 kFreeSpaceReserve = 16 * 1024 * 1024;
void setFreeSpaceReserve(qint64 bytes);

}  // namespace platform::archive
