#pragma once
// Reading a zip archive, for the extraction (archive.cpp), which keeps every rule about
// what may be written and where. A platform gives the reader through unzipper(); on the
// desktop it lives in a module loaded at the first extraction (archive_desktop.cpp), so
// that the zip library and what it brings (compression and crypto libraries) are not
// loaded at start. Both sides are built from the same sources with the same Qt.
#include <QString>

#include <memory>

namespace platform::archive {

// One entry's bytes, as they unpack.
class ZipEntry {
 public:
  virtual ~ZipEntry() = default;
  // Up to `size` bytes into `buffer`; 0 at the end, negative for a damaged entry.
  virtual qint64 read(char* buffer, qint64 size) = 0;
};

class Zip {
 public:
  virtual ~Zip() = default;
  virtual qint64 count() = 0;
  // The name and the size entry `i` declares; false where it declares none.
  virtual bool declared(qint64 i, QString* name, qint64* size) = 0;
  virtual QString name(qint64 i) = 0;                    // empty where it has none
  virtual bool isLink(qint64 i) = 0;                     // a Unix symbolic link
  virtual std::unique_ptr<ZipEntry> open(qint64 i) = 0;  // null where it cannot be read
};

class Unzip {
 public:
  virtual ~Unzip() = default;
  // The archive at `path`; null where it cannot be opened, with the reason in `why`.
  virtual std::unique_ptr<Zip> open(const QString& path, QString* why) = 0;
};

// The platform's reader; null where it cannot be had (said once in the log).
Unzip* unzipper();

}  // namespace platform::archive

// The desktop module's one entry point, looked up by this name.
#define VARNELLE_UNZIP_ENTRY "varnelleUnzip"
extern "C" platform::archive::Unzip* varnelleUnzip();
