#pragma once
// The lesson archives for download tests: the real archives of the content server's
// folder, served as it serves them or with a fault chosen per lesson, hostile archives
// made on the spot, and the app's content host pointed at a server of the test.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>
#include <zip.h>
#include <map>

#include "config.h"
#include "support/driver.h"
#include "support/localServer.h"

namespace testsupport {

// The content server the scripts started, as the configuration names it.
inline QString contentServerHost() {
  loadConfig();
  return varnelle::config::contentHost();
}

// "host:port" of that server, for the connectivity probe.
inline QString contentServerAddress() {
  const QUrl url(contentServerHost());
  return QStringLiteral("%1:%2").arg(url.host()).arg(url.port(80));
}

inline QString realArchivePath(int lesson) {
  return QStringLiteral(VARNELLE_BUILD_DIR "/content-server/uploads/zips/lesson%1.zip").arg(lesson);
}

inline QByteArray realArchive(int lesson) {
  QFile f(realArchivePath(lesson));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Points the running app's content host at another server, in a configuration file of
// the test's own (the next start reads the built-in one again).
class ContentHost {
 public:
  void pointAt(const QString& host) {
    QJsonObject all = varnelle::config::raw();
    QJsonObject content = all.value(QStringLiteral("contentServer")).toObject();
    content.insert(QStringLiteral("host"), host);
    // The port goes with the host: the loader refuses an address and a port that disagree.
    content.remove(QStringLiteral("port"));
    all.insert(QStringLiteral("contentServer"), content);
    const QString path = dir_.filePath(QStringLiteral("varnelle.json"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QJsonDocument(all).toJson());
    f.close();
    if (!varnelle::config::load(path)) qWarning("the content host %s was refused", qPrintable(host));
  }

 private:
  QTemporaryDir dir_;
};

// An entry of a zip archive made by a test.
struct ZipEntry {
  QString name;
  QByteArray data;
  bool link = false;  // a symbolic link whose target is `data`
};

inline QByteArray makeZip(const QList<ZipEntry>& entries) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.zip"));
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) return {};
  QList<QByteArray> keep;  // libzip reads the buffers when the archive is closed
  for (const ZipEntry& e : entries) {
    const QByteArray name = e.name.toUtf8();
    if (e.name.endsWith(QLatin1Char('/')) && !e.link) {
      zip_dir_add(z, name.constData(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    keep << e.data;
    zip_source_t* src = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
    const zip_int64_t index = zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index >= 0 && e.link)
      zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
  }
  zip_close(z);
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The entries of a whole lesson as the real archive has them, with extra entries after.
inline QList<ZipEntry> lessonEntries(int firstWord, int lastWord, int lesson) {
  QList<ZipEntry> out{{QStringLiteral("lesson%1/").arg(lesson), {}}};
  for (int n = firstWord; n <= lastWord; ++n) {
    out << ZipEntry{QStringLiteral("lesson%1/%2.png").arg(lesson).arg(n), QByteArray("png")};
    out << ZipEntry{QStringLiteral("lesson%1/%2.mp3").arg(lesson).arg(n), QByteArray("mp3")};
  }
  return out;
}

// Serves "/uploads/zips/lesson<N>.zip" like the content server, from its folder, unless
// a fault is set for the lesson.
class ArchiveServer {
 public:
  enum class Fault {
    None,       // the real archive
    NotFound,   // 404 with a small page
    ErrorPage,  // 500 with an HTML page
    Truncated,  // the full length announced, half the body sent, then the connection closes
    Stalled,    // the full length announced, half the body sent, then nothing more
    Held,       // like Stalled until release() sends the rest
    Waiting,    // the headers only, until release() sends the whole body
    Body,       // 200 with the bytes given (a hostile archive, a page that is no archive)
    NoLength,   // the real archive with no Content-Length: the body ends when the connection does
    Closed,     // the connection closed before anything is sent
    Trickle,    // the full length announced, then one byte every 50 ms
  };

  ArchiveServer() : server_([this](LocalServer::Received& r) { answer(r); }) {}

  void set(int lesson, Fault fault, const QByteArray& body = {}) {
    faults_[lesson] = fault;
    bodies_[lesson] = body;
  }
  QString host() const { return server_.url(QStringLiteral("")); }
  // The lessons asked for, in order.
  QList<int> requested;

  // Sends the rest of a held reply and closes it.
  void release(int lesson) {
    auto it = held_.find(lesson);
    if (it == held_.end() || !it->second.socket) return;
    LocalServer::send(it->second, it->second.body);
    held_.erase(it);
  }
  // Closes a held reply without the rest: a connection dropped mid-body.
  void cut(int lesson) {
    auto it = held_.find(lesson);
    if (it == held_.end()) return;
    if (it->second.socket) it->second.socket->disconnectFromHost();
    held_.erase(it);
  }
  bool holding(int lesson) const { return held_.count(lesson) > 0; }

 private:
  void answer(LocalServer::Received& r) {
    const QString target = QString::fromLatin1(r.target);
    static const QString prefix = QStringLiteral("/uploads/zips/lesson");
    int lesson = 0;
    if (target.startsWith(prefix) && target.endsWith(QLatin1String(".zip")))
      lesson = target.mid(prefix.size(), target.size() - prefix.size() - 4).toInt();
    requested << lesson;
    const Fault fault = faults_.count(lesson) ? faults_[lesson] : Fault::None;
    const QByteArray body = fault == Fault::Body ? bodies_[lesson] : realArchive(lesson);
    if (lesson == 0 || (fault == Fault::None && body.isEmpty()) || fault == Fault::NotFound) {
      LocalServer::send(r, LocalServer::reply(404, "<html>Not Found</html>", "text/html", "Not Found"));
      return;
    }
    if (fault == Fault::ErrorPage) {
      LocalServer::send(
          r, LocalServer::reply(500, "<html><body>Internal Server Error</body></html>", "text/html", "Error"));
      return;
    }
    if (fault == Fault::Closed) {
      if (r.socket) r.socket->disconnectFromHost();
      return;
    }
    if (fault == Fault::Trickle) {
      LocalServer::sendSlowly(r, LocalServer::head(body.size(), "application/zip"), body, 1, 50);
      return;
    }
    if (fault == Fault::NoLength) {
      LocalServer::send(r, "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nConnection: close\r\n\r\n" + body);
      return;
    }
    if (fault == Fault::None || fault == Fault::Body) {
      LocalServer::send(r, LocalServer::reply(200, body, "application/zip", "OK"));
      return;
    }
    const QByteArray head =
        "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\nConnection: close\r\n\r\n";
    const qsizetype sent = fault == Fault::Waiting ? 0 : body.size() / 2;
    LocalServer::send(r, head + body.left(sent), fault == Fault::Truncated);
    if (fault == Fault::Held || fault == Fault::Waiting) {
      LocalServer::Received kept = r;
      kept.body = body.mid(sent);  // what release() sends
      held_[lesson] = kept;
    }
  }

  std::map<int, Fault> faults_;
  std::map<int, QByteArray> bodies_;
  std::map<int, LocalServer::Received> held_;
  LocalServer server_;
};

}  // namespace testsupport
