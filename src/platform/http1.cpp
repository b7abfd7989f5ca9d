#include "platform/http1.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTcpSocket>

#include <deque>
#include <map>
#include <memory>

namespace platform::network::http1 {
namespace {

// A reply head larger than this is not a reply this client can use.
constexpr qsizetype kMaxHead = 64 * 1024;

struct Transfer {
  int id = 0;
  QString hostKey;
  QString host;
  quint16 port = 80;
  QByteArray wire;  // the request as it goes on the connection
  bool isHead = false;
  bool resent = false;
  Handlers handlers;
};

class Connection;

struct Host {
  std::vector<Connection*> connections;
  std::deque<std::shared_ptr<Transfer>> waiting;
};

std::map<QString, Host> g_hosts;
std::map<int, std::shared_ptr<Transfer>> g_transfers;
int g_nextId = 1;

void dispatch(const QString& hostKey);

QObject* root() {
  static QPointer<QObject> r;
  if (!r) {
    // Owned by the application object: the connections go before Qt does.
    r = new QObject(QCoreApplication::instance());
    QObject::connect(r, &QObject::destroyed, [] {
      g_hosts.clear();
      g_transfers.clear();
    });
  }
  return r;
}

class Connection : public QObject {
 public:
  Connection(const QString& key, const QString& host, quint16 port) : QObject(root()), key_(key) {
    socket_ = new QTcpSocket(this);
    connect(socket_, &QTcpSocket::connected, this, [this] {
      connected_ = true;
      socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
      if (transfer_) send();
    });
    connect(socket_, &QTcpSocket::readyRead, this, [this] { onReadable(); });
    connect(socket_, &QTcpSocket::bytesWritten, this, [this](qint64 n) {
      if (!transfer_) return;
      sent_ += n;
      if (transfer_->handlers.sent) transfer_->handlers.sent(sent_);
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) { onClosed(); });
    connect(socket_, &QTcpSocket::disconnected, this, [this] { onClosed(); });
    // A refusal may be known at once: it is heard from the event loop, after the caller
    // has its id.
    QMetaObject::invokeMethod(
        this,
        [this, host, port] {
          if (!dead_) socket_->connectToHost(host, port);
        },
        Qt::QueuedConnection);
  }

  ~Connection() override { socket_->disconnect(this); }

  bool idle() const { return !transfer_ && !dead_; }

  void take(const std::shared_ptr<Transfer>& t) {
    transfer_ = t;
    sent_ = received_ = 0;
    stage_ = Stage::Head;
    result_ = Result{};
    remaining_ = 0;
    closeAfter_ = false;
    if (connected_) send();
  }

  // Closes the connection at once, with no word to its transfer.
  void drop() {
    if (dead_) return;
    dead_ = true;
    transfer_.reset();
    forget();
    socket_->disconnect(this);
    socket_->abort();
    deleteLater();
  }

  const std::shared_ptr<Transfer>& transfer() const { return transfer_; }

 private:
  enum class Stage { Head, Body, UntilClose, ChunkSize, ChunkData, ChunkEnd, Trailers };

  void forget() {
    auto host = g_hosts.find(key_);
    if (host == g_hosts.end()) return;
    auto& all = host->second.connections;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
  }

  void onReadable() {
    const QByteArray bytes = socket_->readAll();
    if (bytes.isEmpty() || dead_) return;
    if (!transfer_) {
      // Nothing was asked: a peer that talks out of turn cannot be trusted with the next request.
      drop();
      return;
    }
    buffer_ += bytes;
    received_ += bytes.size();
    const std::shared_ptr<Transfer> t = transfer_;
    if (t->handlers.received) t->handlers.received(received_);
    if (transfer_ != t || dead_) return;  // aborted by the handler
    parse();
  }

  // Reads what the buffer holds of the reply; ends the transfer when it is whole or broken.
  void parse() {
    for (;;) {
      switch (stage_) {
        case Stage::Head: {
          const qsizetype end = buffer_.indexOf("\r\n\r\n");
          if (end < 0) {
            if (buffer_.size() > kMaxHead || (buffer_.size() >= 5 && !buffer_.startsWith("HTTP/")))
              return fail(QStringLiteral("The reply is not HTTP"));
            return;
          }
          if (!readHead(buffer_.left(end))) return fail(QStringLiteral("The reply is not HTTP"));
          buffer_.remove(0, end + 4);
          if (stage_ == Stage::Head) continue;  // an interim 1xx reply: the real one follows
          const std::shared_ptr<Transfer> t = transfer_;
          if (t->handlers.head) t->handlers.head(result_);
          if (transfer_ != t || dead_) return;
          if (stage_ == Stage::Body && remaining_ == 0) return complete();
          break;
        }
        case Stage::Body:
          if (takeBody()) return complete();
          return;
        case Stage::UntilClose:
          result_.body += buffer_;
          buffer_.clear();
          return;
        case Stage::ChunkSize: {
          const qsizetype end = buffer_.indexOf("\r\n");
          if (end < 0) {
            if (buffer_.size() > kMaxHead) return fail(QStringLiteral("The reply's chunks are malformed"));
            return;
          }
          QByteArray line = buffer_.left(end);
          if (const qsizetype semicolon = line.indexOf(';'); semicolon >= 0) line.truncate(semicolon);
          bool ok = false;
          const qint64 size = line.trimmed().toLongLong(&ok, 16);
          if (!ok || size < 0 || line.trimmed().isEmpty())
            return fail(QStringLiteral("The reply's chunks are malformed"));
          buffer_.remove(0, end + 2);
          remaining_ = size;
          stage_ = size == 0 ? Stage::Trailers : Stage::ChunkData;
          break;
        }
        case Stage::ChunkData:
          if (!takeBody()) return;
          stage_ = Stage::ChunkEnd;
          break;
        case Stage::ChunkEnd:
          if (buffer_.size() < 2) return;
          if (!buffer_.startsWith("\r\n")) return fail(QStringLiteral("The reply's chunks are malformed"));
          buffer_.remove(0, 2);
          stage_ = Stage::ChunkSize;
          break;
        case Stage::Trailers: {
          const qsizetype end = buffer_.indexOf("\r\n");
          if (end < 0) return;
          const bool last = end == 0;
          buffer_.remove(0, end + 2);
          if (last) return complete();
          break;
        }
      }
    }
  }

  // The request goes out at the event loop's next turn, and its reply is read at a later one:
  // not within the frame whose code sent the request, so what that code shows while it waits
  // (a busy overlay) is drawn at least once. Writing at once gained nothing measurable
  // against the backend.
  void send() { socket_->write(transfer_->wire); }

  // Moves what the buffer holds of the body's remaining bytes to the reply; true once they all came.
  bool takeBody() {
    const qsizetype n = qMin<qsizetype>(remaining_, buffer_.size());
    result_.body += buffer_.left(n);
    buffer_.remove(0, n);
    remaining_ -= n;
    return remaining_ == 0;
  }

  // The status line and the headers; false when they are not HTTP/1.x.
  bool readHead(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    const QByteArray statusLine = lines.value(0).trimmed();
    if (!statusLine.startsWith("HTTP/1.") || statusLine.size() < 12 || statusLine[8] != ' ') return false;
    bool ok = false;
    const int status = statusLine.mid(9, 3).toInt(&ok);
    if (!ok || status < 100 || status > 999) return false;
    if (status >= 100 && status < 200) {
      // 100 Continue and the like come before the reply itself; a switch of protocols is
      // nothing this client speaks.
      return status != 101;
    }
    const bool http10 = statusLine.startsWith("HTTP/1.0");
    qint64 length = -1;
    bool chunked = false, close = http10, keepAlive = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QByteArray& line = lines[i];
      const qsizetype colon = line.indexOf(':');
      if (colon <= 0) continue;
      const QByteArray name = line.left(colon).trimmed().toLower();
      const QByteArray value = line.mid(colon + 1).trimmed();
      if (name == "content-length") {
        bool valid = false;
        const qint64 n = value.toLongLong(&valid);
        if (!valid || n < 0 || (length >= 0 && n != length)) return false;
        length = n;
      } else if (name == "transfer-encoding") {
        chunked = value.toLower().endsWith("chunked");
      } else if (name == "connection") {
        const QByteArray v = value.toLower();
        if (v.contains("close")) close = true;
        if (v.contains("keep-alive")) keepAlive = true;
      } else if (name == "location") {
        result_.location = value;
      }
    }
    result_.status = status;
    result_.length = length;
    closeAfter_ = close || (http10 && !keepAlive);
    if (transfer_->isHead || status == 204 || status == 304) {
      stage_ = Stage::Body;
      remaining_ = 0;
    } else if (chunked) {
      stage_ = Stage::ChunkSize;
    } else if (length >= 0) {
      stage_ = Stage::Body;
      remaining_ = length;
    } else {
      stage_ = Stage::UntilClose;
      closeAfter_ = true;
    }
    return true;
  }

  void complete() {
    const std::shared_ptr<Transfer> t = transfer_;
    const Result result = std::move(result_);
    transfer_.reset();
    g_transfers.erase(t->id);
    // Bytes past the reply answer nothing that was asked: the connection is not used again.
    const bool keep = !closeAfter_ && buffer_.isEmpty() && socket_->state() == QAbstractSocket::ConnectedState;
    const QString key = key_;
    if (!keep) drop();
    if (t->handlers.done) t->handlers.done(result);
    dispatch(key);
  }

  void fail(const QString& text, bool offline = false) {
    const std::shared_ptr<Transfer> t = transfer_;
    Result result = std::move(result_);
    result.failed = true;
    result.offline = offline;
    result.errorText = text;
    const QString key = key_;
    drop();
    g_transfers.erase(t->id);
    if (t->handlers.done) t->handlers.done(result);
    dispatch(key);
  }

  void onClosed() {
    if (dead_) return;
    if (!transfer_) {
      drop();  // a kept connection the peer closed while idle
      return;
    }
    if (socket_->bytesAvailable() > 0) onReadable();
    if (dead_ || !transfer_) return;
    if (stage_ == Stage::UntilClose) return complete();
    if (connected_ && stage_ == Stage::Head && received_ == 0 && !transfer_->resent) {
      // Closed before a byte of the reply came: mostly a kept connection that the peer closed
      // as the request went out (its idle limit). The request goes once more on a new
      // connection, as Qt's client does, which also tells a peer that has gone away (refused:
      // offline) from one that closes on every request.
      const std::shared_ptr<Transfer> t = transfer_;
      t->resent = true;
      const QString key = key_;
      drop();
      g_hosts[key].waiting.push_front(t);
      dispatch(key);
      return;
    }
    if (!connected_) return fail(socket_->errorString(), socket_->error() != QAbstractSocket::SocketTimeoutError);
    fail(result_.status ? QStringLiteral("The connection closed before the whole reply came")
                        : QStringLiteral("The connection closed before a reply came"));
  }

  QString key_;
  QTcpSocket* socket_ = nullptr;
  std::shared_ptr<Transfer> transfer_;
  QByteArray buffer_;
  Result result_;
  Stage stage_ = Stage::Head;
  qint64 remaining_ = 0;
  qint64 sent_ = 0;
  qint64 received_ = 0;
  bool connected_ = false;
  bool closeAfter_ = false;
  bool dead_ = false;
};

void dispatch(const QString& hostKey) {
  auto it = g_hosts.find(hostKey);
  if (it == g_hosts.end()) return;
  Host& host = it->second;
  while (!host.waiting.empty()) {
    const std::shared_ptr<Transfer> t = host.waiting.front();
    Connection* use = nullptr;
    for (Connection* c : host.connections)
      if (c->idle()) use = c;  // the last one kept is the most recently used
    if (!use) {
      if (int(host.connections.size()) >= kConnectionsPerHost) return;
      use = new Connection(hostKey, t->host, t->port);
      host.connections.push_back(use);
    }
    host.waiting.pop_front();
    use->take(t);
  }
}

QByteArray requestWire(const QUrl& url, const QByteArray& verb, const QList<QPair<QByteArray, QByteArray>>& headers,
                       const QByteArray& body) {
  QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
  if (target.isEmpty()) target = "/";
  if (!target.startsWith('/')) target.prepend('/');
  QByteArray out = verb + ' ' + target + " HTTP/1.1\r\n";
  bool hasHost = false, hasLength = false;
  for (const auto& [name, value] : headers) {
    const QByteArray lower = name.toLower();
    hasHost = hasHost || lower == "host";
    hasLength = hasLength || lower == "content-length";
    out += name + ": " + value + "\r\n";
  }
  if (!hasHost) out += "Host: " + url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
  // A body goes with its length; the verbs that carry one say so even when it is empty.
  if (!hasLength && (!body.isEmpty() || verb == "POST" || verb == "PUT" || verb == "PATCH"))
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  out += "\r\n";
  out += body;
  return out;
}

}  // namespace

int start(const QUrl& url, const QByteArray& verb, const QList<QPair<QByteArray, QByteArray>>& headers,
          const QByteArray& body, Handlers handlers) {
  root();
  auto t = std::make_shared<Transfer>();
  t->id = g_nextId++;
  t->host = url.host();
  t->port = quint16(url.port(80));
  t->hostKey = t->host + QLatin1Char(':') + QString::number(t->port);
  t->wire = requestWire(url, verb, headers, body);
  t->isHead = verb == "HEAD";
  t->handlers = std::move(handlers);
  g_transfers[t->id] = t;
  g_hosts[t->hostKey].waiting.push_back(t);
  dispatch(t->hostKey);
  return t->id;
}

void abort(int transfer) {
  auto it = g_transfers.find(transfer);
  if (it == g_transfers.end()) return;
  const std::shared_ptr<Transfer> t = it->second;
  g_transfers.erase(it);
  auto host = g_hosts.find(t->hostKey);
  if (host == g_hosts.end()) return;
  auto& waiting = host->second.waiting;
  waiting.erase(std::remove(waiting.begin(), waiting.end(), t), waiting.end());
  // A reply under way cannot be stopped but by closing its connection.
  const auto connections = host->second.connections;
  for (Connection* c : connections)
    if (c->transfer() == t) c->drop();
  dispatch(t->hostKey);
}

}  // namespace platform::network::http1
