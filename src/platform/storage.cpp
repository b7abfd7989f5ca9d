#include "platform/storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

QString folder(Folder f) {
  QString& p = g_folders[index(f)];
  if (p.isEmpty()) {
    switch (f) {
      case Folder::Resource: p = QDir::currentPath(); break;
      case Folder::Documents: p = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); break;
      case Folder::Temporary: p = QStandardPaths::writableLocation(QStandardPaths::TempLocation); break;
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
  if (!QDir().mkpath(path)) return false;
  return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool removeFile(const QString& path) { return QFile::remove(path); }

bool removeTree(const QString& path) {
  const QFileInfo info(path);
  if (info.isSymLink() || (info.exists() && !info.isDir())) return QFile::remove(path);
  if (!info.exists()) return true;
  return QDir(path).removeRecursively();
}

bool renameFile(const QString& from, const QString& to) {
  return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly) {
  const QByteArray target = QFile::encodeName(path);
  const QByteArray temp = target + ".tmp" + QByteArray::number(qint64(::getpid()));
  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, ownerOnly ? 0600 : 0644);
  if (fd < 0) return false;
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(temp.constData());
      return false;
    }
    done += n;
  }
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

}  // namespace storage

Box::Box(QString name) : name_(std::move(name)) {}

QString Box::path() const { return storage::pathForFile(name_ + QStringLiteral(".json"), Folder::Documents); }

bool Box::exists() const { return QFileInfo::exists(path()); }

bool Box::load() {
  values_ = QJsonObject();
  QFile f(path());
  if (!f.open(QIODevice::ReadOnly)) return false;
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) {
    print(QStringLiteral("box %1 cannot be read (%2); starting empty").arg(name_, err.errorString()));
    return false;
  }
  values_ = doc.object();
  return true;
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

bool Box::set(const QString& key, const QJsonValue& value) {
  put(key, value);
  return save();
}

bool Box::setMany(const QJsonObject& values) {
  for (auto it = values.begin(); it != values.end(); ++it) put(it.key(), it.value());
  return save();
}

void Box::clear() { values_ = QJsonObject(); }

bool Box::save() {
  const bool ok = storage::writeFileAtomically(path(), QJsonDocument(values_).toJson(QJsonDocument::Compact), true);
  if (!ok) print(QStringLiteral("box %1 could not be saved").arg(name_));
  return ok;
}

}  // namespace platform
