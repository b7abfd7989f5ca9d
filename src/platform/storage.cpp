/*
 * Resolves the app's folders, does file work that must survive a crash, and keeps JSON boxes on
 * top of both. Saves and copies take the same path: bytes go to a temporary name in the target's
 * folder, are synced, and are renamed over the target. A box holds its values in memory and
 * rewrites its whole file on each save, so load it before the first set, or the stored values are
 * replaced.
 */
#include "platform/storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "platform/log.h"

namespace platform {
namespace storage {
namespace {
QString g_folders[3];

int index(Folder f) { return static_cast<int>(f); }
}  // namespace

void setFolder(Folder f, const QString& path) {
  QDir().mkpath(path);
  g_folders[index(f)] = QDir(path).absolutePath();
}

// An empty slot means not resolved yet: the first call fills it with the platform's default and
// creates that folder, unless setFolder came earlier.
QString folder(Folder f) {
  QString& p = g_folders[index(f)];
  if (p.isEmpty()) {
    switch (f) {
      case Folder::Resource:
        p = QDir::currentPath();
        break;
      case Folder::Documents:
        p = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        break;
      case Folder::Temporary:
        p = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        break;
    }
    QDir().mkpath(p);
  }
  return p;
}

QString pathForFile(const QString& name, Folder base) {
  if (name.isEmpty()) return folder(base);
  return folder(base) + QLatin1Char('/') + name;
}

bool exists(const QString& path) { return QFileInfo::exists(path); }

bool isReadable(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly);
}

bool makeDir(const QString& path) { return QDir().mkpath(path); }

bool makePrivateDir(const QString& path) {
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) return false;
  // Only the parents come from mkpath. The last folder is made by mkdir with 0700, so a new one is
  // closed to others from the moment it exists; EEXIST goes on to the checks below.
  const QByteArray name = QFile::encodeName(info.absoluteFilePath());
  if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) return false;
  // The folder may stand in a folder that others can write to: never follow a link, and
  // change only a folder of our own, through the descriptor that was checked.
  const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    print(QStringLiteral("%1 is not a folder of its own").arg(path));
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
  // The mask takes in the setuid, setgid and sticky bits as well: 0755 and 02700 are both brought
  // to 0700.
  if (ok && (st.st_mode & 07777) != 0700) ok = ::fchmod(fd, 0700) == 0;
  ::close(fd);
  if (!ok) print(QStringLiteral("%1 belongs to someone else; it is left alone").arg(path));
  return ok;
}

// The effective user id matches the owner check in makePrivateDir: "cache" for user 1000 gives
// "cache-1000".
QString userFolderName(const QString& name) { return name + QLatin1Char('-') + QString::number(::geteuid()); }

bool removeFile(const QString& path) { return QFile::remove(path); }

bool removeTree(const QString& path) {
  const QFileInfo info(path);
  // The link test comes first because isDir and exists look through a link: a link to a folder
  // goes as a link, its target untouched, and a dangling one is removed too.
  if (info.isSymLink() || (info.exists() && !info.isDir())) return QFile::remove(path);
  if (!info.exists()) return true;
  return QDir(path).removeRecursively();
}

QStringList listFiles(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

bool renameFile(const QString& from, const QString& to) {
  // QFile::rename would refuse an existing destination. rename(2) cannot cross file systems, hence
  // the temporaries beside their targets.
  return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

namespace {
const QLatin1String kTemporarySuffix(".tmp");

// With process 4711, "a.json" gives "a.json.tmp4711". removeStaleTemporaries reads the number back
// out of the name, so both must keep to one format.
QByteArray temporaryFor(const QByteArray& target) {
  return target + kTemporarySuffix.data() + QByteArray::number(qint64(::getpid()));
}
}  // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly) {
  const QByteArray target = QFile::encodeName(path);
  const QByteArray temp = temporaryFor(target);
  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, ownerOnly ? 0600 : 0644);
  if (fd < 0) return false;
  qsizetype done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than offered: of 10000, a first call that takes 4096 leaves 5904
    // for the next round.
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(temp.constData());
      return false;
    }
    done += n;
  }
  // The bytes must be on the disk before the rename, or a power loss could leave the real name on
  // an incomplete file.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(temp.constData());
    return false;
  }
  if (::rename(temp.constData(), target.constData()) != 0) {
    ::unlink(temp.constData());
    return false;
  }
  return true;
}

void removeStaleTemporaries(const QString& path) {
  const QFileInfo target(path);
  const QString prefix = target.fileName() + kTemporarySuffix;
  const QDir dir = target.absoluteDir();
  for (const QString& name : dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
    bool number = false;
    const qint64 pid = QStringView(name).mid(prefix.size()).toLongLong(&number);
    // Zero and negative numbers would make kill address process groups, and a suffix such as "x1"
    // is not one that temporaryFor makes.
    if (!number || pid <= 0) continue;
    // Writes are synchronous, so none of our own is under way; another process's write is
    // under way while that process lives.
    const bool writerLives = pid != qint64(::getpid()) && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
    // Signal 0 only tests for the process; EPERM means that it exists under another user. A file
    // with our own number is a leftover of an earlier process that had the same one.
    if (writerLives) continue;
    if (QFile::remove(dir.filePath(name)))
      print(QStringLiteral("removed %1, left by a write that was cut off").arg(name));
  }
}

bool syncFile(QFileDevice& file) {
  // flush hands Qt's own buffer to the system; without it fsync would miss those bytes.
  if (!file.flush()) return false;
  const int fd = file.handle();
  return fd >= 0 && ::fsync(fd) == 0;
}

bool syncFolder(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

CopyStatus copyFile(const QString& from, const QString& to, bool overwrite) {
  QFile in(from);
  if (!in.exists()) return CopyStatus::SourceMissing;
  if (!overwrite && QFile::exists(to)) return CopyStatus::DestinationExists;
  const QString temp = to + QStringLiteral(".part");
  QFile out(temp);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return CopyStatus::CannotCreate;
  auto fail = [&](CopyStatus status) {
    out.remove();
    return status;
  };
  if (!in.open(QIODevice::ReadOnly)) return fail(CopyStatus::ReadFailed);
  char buffer[1 << 16];
  for (;;) {
    const qint64 n = in.read(buffer, sizeof buffer);
    if (n < 0) return fail(CopyStatus::ReadFailed);
    if (n == 0) break;
    if (out.write(buffer, n) != n) return fail(CopyStatus::WriteFailed);
  }
  if (!syncFile(out)) return fail(CopyStatus::WriteFailed);
  out.close();
  if (!renameFile(temp, to)) return fail(CopyStatus::WriteFailed);
  syncFolder(QFileInfo(to).absolutePath());
  return CopyStatus::Copied;
}

QString setAside(const QString& path) {
  QString aside = path + QStringLiteral(".bad");
  // exists is false for a dangling link, which a rename would replace, so links are tested too.
  // With ".bad" and ".bad2" taken the result is ".bad3".
  for (int n = 2; exists(aside) || QFileInfo(aside).isSymLink(); ++n) aside = path + QStringLiteral(".bad%1").arg(n);
  if (!renameFile(path, aside)) return QString();
  syncFolder(QFileInfo(path).absolutePath());
  return aside;
}

}  // namespace storage

Box::Box(QString name) : name_(std::move(name)) {}

QString Box::path() const { return storage::pathForFile(name_ + QStringLiteral(".json"), Folder::Documents); }

bool Box::exists() const { return QFileInfo::exists(path()); }

bool Box::load() {
  // Emptied first, so that every return of false below leaves an empty box and no values of an
  // earlier load.
  values_ = QJsonObject();
  storage::removeStaleTemporaries(path());
  QFile f(path());
  if (!f.exists()) return false;
  QString fault;
  QJsonDocument doc;
  if (!f.open(QIODevice::ReadOnly)) {
    fault = f.errorString();
  } else {
    QJsonParseError err{};
    doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError)
      fault = err.errorString();
    else if (!doc.isObject())
      fault = QStringLiteral("not an object");
    f.close();
  }
  if (fault.isEmpty()) {
    values_ = doc.object();
    return true;
  }
  // The next write would replace the file: keep what is left of it for the user.
  const QString aside = storage::setAside(path());
  if (aside.isEmpty())
    print(QStringLiteral("box %1 cannot be read (%2) nor set aside; starting empty").arg(name_, fault));
  else
    print(QStringLiteral("box %1 cannot be read (%2); set aside as %3; starting empty")
              .arg(name_, fault, QFileInfo(aside).fileName()));
  return false;
}

QJsonValue Box::get(const QString& key) const {
  auto it = values_.constFind(key);
  return it == values_.constEnd() ? QJsonValue(QJsonValue::Undefined) : it.value();
}

void Box::put(const QString& key, const QJsonValue& value) {
  if (value.isUndefined() || value.isNull())
    values_.remove(key);
  else
    values_.insert(key, value);
}

// A failed save returns false but keeps the new value in memory, so a later save can still write
// it.
bool Box::set(const QString& key, const QJsonValue& value) {
  put(key, value);
  return save();
}

bool Box::setMany(const QJsonObject& values) {
  for (auto it = values.begin(); it != values.end(); ++it) put(it.key(), it.value());
  return save();
}

// Empties the memory only; the file keeps its values until the next save.
void Box::clear() { values_ = QJsonObject(); }

bool Box::save() {
  const bool ok = storage::writeFileAtomically(path(), QJsonDocument(values_).toJson(QJsonDocument::Compact), true);
  if (!ok) print(QStringLiteral("box %1 could not be saved").arg(name_));
  return ok;
}

}  // namespace platform
