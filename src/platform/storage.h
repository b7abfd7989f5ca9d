#pragma once
// Folders, files and persistent key-value boxes.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace platform {

enum class Folder { Resource, Documents, Temporary };

namespace storage {

void setFolder(Folder folder, const QString& path);
QString folder(Folder folder);
// Full path of a file relative to one of the app's folders.
QString pathForFile(const QString& name, Folder base = Folder::Resource);
bool exists(const QString& path);
bool isReadable(const QString& path);
bool makeDir(const QString& path);
// Creates the folder if need be and leaves it open to its owner only (rwx------).
bool makePrivateDir(const QString& path);
bool removeFile(const QString& path);
// Removes a folder with everything in it (links are removed, not followed); true when it is gone.
bool removeTree(const QString& path);
// rename(2): replaces an existing destination atomically.
bool renameFile(const QString& from, const QString& to);
// Writes the bytes to a temporary file beside the target, flushes it to disk and
// renames it over the target, so a reader sees the old or the new content, never a mix.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly = false);

}  // namespace storage

// A persistent key-value box: the JSON object `<name>.json` in the documents folder.
// Values are JSON values; an absent key reads as undefined.
class Box {
 public:
  explicit Box(QString name);
  // Loads the box; false when it does not exist. A file that cannot be parsed is logged
  // and treated as absent.
  bool load();
  bool exists() const;
  QJsonValue get(const QString& key) const;
  // Stores the value (undefined or null removes the key) and saves at once.
  bool set(const QString& key, const QJsonValue& value);
  // Several values, saved once together.
  bool setMany(const QJsonObject& values);
  void clear();
  bool save();
  const QJsonObject& values() const { return values_; }
  QString path() const;

 private:
  void put(const QString& key, const QJsonValue& value);
  QString name_;
  QJsonObject values_;
};

}  // namespace platform
