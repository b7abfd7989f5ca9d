#pragma once
// Folders, files and persistent key-value boxes.
#include <QFileDevice>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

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
// Creates the folder if need be and leaves it open to its owner only (rwx------). False,
// and nothing changed, when the path is a link or a folder that belongs to someone else.
bool makePrivateDir(const QString& path);
// The name for a folder of the user's own inside a folder that other users may share: the
// name and the user's number, so that one user's folder never stands in another's way.
QString userFolderName(const QString& name);
bool removeFile(const QString& path);
// Removes a folder with everything in it (links are removed, not followed); true when it is gone.
bool removeTree(const QString& path);
// The names of the plain files of a folder, hidden ones left out, sorted by name; empty
// when there is no such folder.
QStringList listFiles(const QString& folder);
// rename(2): replaces an existing destination atomically.
bool renameFile(const QString& from, const QString& to);
// Writes the bytes to a temporary file beside the target, flushes it to disk and
// renames it over the target, so a reader sees the old or the new content, never a mix.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly = false);
// Removes the temporary files that writes of the file left behind when their process was
// killed before the rename; those of a writer that still runs stay.
void removeStaleTemporaries(const QString& path);
// fsync(2) of an open file: its bytes are on the disk when it returns true.
bool syncFile(QFileDevice& file);
// fsync(2) of a folder, so that a rename or a new file in it survives a power loss.
bool syncFolder(const QString& path);
enum class CopyStatus { Copied, SourceMissing, DestinationExists, CannotCreate, ReadFailed, WriteFailed };
// Copies one file whole. Without overwrite an existing destination stays. The copy goes to
// a temporary name beside the destination, reaches the disk, and only then is renamed into
// place (and the folder synced), so a failed copy leaves nothing behind and a power loss
// never leaves a partial file under the real name.
CopyStatus copyFile(const QString& from, const QString& to, bool overwrite);
// Moves a damaged file out of the way as "<path>.bad" ("<path>.bad2", ... when that is
// taken), so that it can be looked at later; the new name, or empty when it failed.
QString setAside(const QString& path);

}  // namespace storage

// A persistent key-value box: the JSON object `<name>.json` in the documents folder.
// Values are JSON values; an absent key reads as undefined.
class Box {
 public:
  explicit Box(QString name);
  // Loads the box; false when it does not exist. A file that cannot be read or parsed is
  // set aside as "<name>.json.bad", logged, and treated as absent, so the next write
  // cannot destroy it. Temporary files of writes killed before their rename go.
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
