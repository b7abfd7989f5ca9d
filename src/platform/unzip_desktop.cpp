// The zip reader through libzip, built as a module of its own (see unzip.h): the
// extraction loads it at its first archive.
#include <QFile>

#include <sys/stat.h>
#include <zip.h>
#include <limits>

#include "platform/unzip.h"

namespace platform::archive {
namespace {

// Owns the open handle and closes it when destroyed. It reads through its archive, so use an entry
// only while the LibzipZip that opened it is alive.
class LibzipEntry final : public ZipEntry {
 public:
  explicit LibzipEntry(zip_file_t* f) : f_(f) {}
  ~LibzipEntry() override { zip_fclose(f_); }
  // zip_fread gives the byte count, 0 at the end and -1 on an error, which is the contract of
  // ZipEntry::read, so the result passes through unchanged.
  qint64 read(char* buffer, qint64 size) override { return zip_fread(f_, buffer, zip_uint64_t(size)); }

 private:
  zip_file_t* f_;
};

class LibzipZip final : public Zip {
 public:
  explicit LibzipZip(zip_t* z) : z_(z) {}
  // The archive is opened read-only, so closing has no changes to write back.
  ~LibzipZip() override { zip_close(z_); }

  qint64 count() override { return zip_get_num_entries(z_, 0); }
  bool declared(qint64 i, QString* name, qint64* size) override {
    zip_stat_t st;
    zip_stat_init(&st);
    // A size counts only when its valid bit is set; otherwise the outputs stay untouched. A size
    // above the qint64 maximum is capped there, as a plain cast would turn it negative.
    if (zip_stat_index(z_, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
    *size = st.size > zip_uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                       : qint64(st.size);
    *name = st.name ? QString::fromUtf8(st.name) : QString();
    return true;
  }
  QString name(qint64 i) override {
    const char* raw = zip_get_name(z_, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
    return raw ? QString::fromUtf8(raw) : QString();
  }
  bool isLink(qint64 i) override {
    zip_uint8_t os = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z_, zip_uint64_t(i), 0, &os, &attributes) != 0) return false;
    // Only a Unix host keeps a file mode in the upper 16 bits. For example, 0xA1FF0000 >> 16 is
    // 0xA1FF, octal 120777: a link.
    if (os != ZIP_OPSYS_UNIX) return false;
    return S_ISLNK(attributes >> 16);
  }
  std::unique_ptr<ZipEntry> open(qint64 i) override {
    zip_file_t* f = zip_fopen_index(z_, zip_uint64_t(i), 0);
    return f ? std::make_unique<LibzipEntry>(f) : nullptr;
  }

 private:
  zip_t* z_;
};

class Libzip final : public Unzip {
 public:
  std::unique_ptr<Zip> open(const QString& path, QString* why) override {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) {
      *why = QStringLiteral("cannot open archive (error %1)").arg(err);
      return nullptr;
    }
    return std::make_unique<LibzipZip>(z);
  }
};

}  // namespace
}  // namespace platform::archive

// C linkage keeps the symbol's name equal to the string it is looked up by. Each call returns the
// same static object, which the caller must not delete.
extern "C" Q_DECL_EXPORT platform::archive::Unzip* varnelleUnzip() {
  static platform::archive::Libzip unzip;
  return &unzip;
}
