/*
 * Writes a lesson's pictures and sounds either as loose files or as one zip archive. Both writers
 * take the lesson's numbers from wordsOfLesson, pass the whole list to prepareWords and then fetch
 * each picture and sound by number. Failures to write are thrown as ContentError.
 */
#include "lessons.h"

#include "utilities/wordNumbering.h"

#include <zip.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <ctime>

namespace varnelle {

namespace {

// Every archive entry carries the time 2020-01-01 00:00:00. Zip entries hold
// a local date and time, which libzip makes from a time_t with localtime(),
// so the time_t is taken from that local time: the bytes are the same in
// every time zone.
time_t entryTime() {
  // tm_year counts from 1900 and tm_mon from 0. The -1 lets mktime work out whether daylight
  // saving time applies.
  std::tm local{};
  local.tm_year = 2020 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 1;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed or
// short write leaves an existing file as it was.
void writeFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw ContentError(QStringLiteral("%1: cannot write").arg(path).toStdString());
}

// The message is copied before zip_discard, which frees the archive together with its error text.
[[noreturn]] void zipFailure(zip_t* zip, const QString& path) {
  const std::string message = QStringLiteral("%1: ").arg(path).toStdString() + zip_strerror(zip);
  zip_discard(zip);
  throw ContentError(message);
}

// The upper 16 bits of the attributes hold the Unix mode: S_IFREG | 0644 is 0x81A4, stored as
// 0x81A40000.
void fixEntry(zip_t* zip, zip_int64_t index, mode_t mode, const QString& path) {
  if (zip_set_file_compression(zip, index, ZIP_CM_STORE, 0) != 0 ||
      zip_file_set_mtime(zip, index, entryTime(), 0) != 0 ||
      zip_file_set_external_attributes(zip, index, 0, ZIP_OPSYS_UNIX, zip_uint32_t(mode) << 16) != 0)
    zipFailure(zip, path);
}

void addBuffer(zip_t* zip, const QString& name, const QByteArray& bytes, const QString& path) {
  // The bytes belong to the word cache, which outlives zip_close.
  zip_source_t* source = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
  if (!source) zipFailure(zip, path);
  const zip_int64_t index = zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
  // A successful zip_file_add takes over the source, so it is freed here only on failure.
  if (index < 0) {
    zip_source_free(source);
    zipFailure(zip, path);
  }
  fixEntry(zip, index, S_IFREG | 0644, path);
}

}  // namespace

std::vector<int> wordsOfLesson(int lesson) {
  std::vector<int> numbers;
  for (int id = 1; id <= words::wordsInLesson(lesson); ++id) numbers.push_back(words::globalNumber(lesson, id));
  return numbers;
}

void writeLessonFolder(const QString& dir, int lesson, WordMedia& media) {
  const std::vector<int> numbers = wordsOfLesson(lesson);
  media.prepareWords(numbers);
  if (!QDir().mkpath(dir)) throw ContentError(QStringLiteral("%1: cannot create").arg(dir).toStdString());
  const QDir folder(dir);
  for (int n : numbers) {
    writeFile(folder.filePath(QStringLiteral("%1.png").arg(n)), media.picture(n));
    writeFile(folder.filePath(QStringLiteral("%1.mp3").arg(n)), media.sound(n));
  }
}

void writeLessonArchive(const QString& zipPath, int lesson, WordMedia& media) {
  const std::vector<int> numbers = wordsOfLesson(lesson);
  media.prepareWords(numbers);
  QDir().mkpath(QFileInfo(zipPath).absolutePath());
  const QString work = zipPath + QStringLiteral(".partial");
  // Clears what an interrupted run may have left under the temporary name.
  QFile::remove(work);

  int error = 0;
  zip_t* zip = zip_open(QFile::encodeName(work).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) throw ContentError(QStringLiteral("%1: cannot create archive (%2)").arg(work).arg(error).toStdString());
  const QString folder = QStringLiteral("lesson%1/").arg(lesson);
  const zip_int64_t dirIndex = zip_dir_add(zip, folder.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
  if (dirIndex < 0) zipFailure(zip, work);
  fixEntry(zip, dirIndex, S_IFDIR | 0755, work);
  for (int n : numbers) {
    addBuffer(zip, folder + QStringLiteral("%1.png").arg(n), media.picture(n), work);
    addBuffer(zip, folder + QStringLiteral("%1.mp3").arg(n), media.sound(n), work);
  }
  // libzip reads the buffers and writes the archive here, so write errors surface at this point.
  // After a failed close the handle is still valid, and zipFailure can discard it.
  if (zip_close(zip) != 0) zipFailure(zip, work);
  // The old archive is removed only after the new one is complete, and it has to go because
  // QFile::rename does not overwrite.
  QFile::remove(zipPath);
  if (!QFile::rename(work, zipPath))
    throw ContentError(QStringLiteral("%1: cannot move into place").arg(zipPath).toStdString());
}

}  // namespace varnelle
