#pragma once
// A small HTTP/1.1 server on loopback for the fault cases a real backend will not show:
// each request is read whole and handed to the test's responder, which writes what it
// likes to the socket: a reply, half a reply, or nothing at all.
#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

namespace testsupport {

class LocalServer : public QObject {
 public:
  struct Received {
    QByteArray method, target;             // target: path and query as sent
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    QPointer<QTcpSocket> socket;
    bool has(const QByteArray& name) const { return headers.contains(name.toLower()); }
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
  };
  using Responder = std::function<void(Received& request)>;

  // `server` replaces the plain TCP server (a TLS server, for instance); `scheme` goes with it.
  explicit LocalServer(Responder responder = {}, std::unique_ptr<QTcpServer> server = {},
                       QString scheme = QStringLiteral("http"))
      : server_(server ? std::move(server) : std::make_unique<QTcpServer>()),
        scheme_(std::move(scheme)),
        responder_(std::move(responder)) {
    server_->listen(QHostAddress::LocalHost, 0);
    QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
      while (QTcpSocket* s = server_->nextPendingConnection()) accept(s);
    });
  }
  void setResponder(Responder r) { responder_ = std::move(r); }
  quint16 port() const { return server_->serverPort(); }
  QString url(const QString& path = QStringLiteral("/parse/")) const {
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme_).arg(port()).arg(path);
  }
  QList<Received> requests;  // every request, in order of arrival

  // A whole reply that closes the connection after it.
  static QByteArray reply(int status, const QByteArray& body, const QByteArray& type = "application/json",
                          const QByteArray& reason = "Reason") {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    if (!type.isEmpty()) out += "Content-Type: " + type + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return out;
  }
  static void send(Received& r, const QByteArray& bytes, bool close = true) {
    if (!r.socket) return;
    r.socket->write(bytes);
    r.socket->flush();
    if (close) r.socket->disconnectFromHost();
  }
  // Writes `head` at once, then the body `chunk` bytes at a time every `everyMs`, and
  // closes the connection after the last: a slow line or a trickle.
  static void sendSlowly(Received& r, const QByteArray& head, const QByteArray& body, int chunk, int everyMs) {
    QTcpSocket* s = r.socket;
    if (!s) return;
    s->write(head);
    s->flush();
    auto* timer = new QTimer(s);
    auto offset = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, s, [s, timer, body, chunk, offset] {
      s->write(body.mid(*offset, chunk));
      s->flush();
      *offset += chunk;
      if (*offset >= body.size()) {
        timer->stop();
        s->disconnectFromHost();
      }
    });
    timer->start(everyMs);
  }
  // The head of a 200 reply that announces a body of `length` bytes.
  static QByteArray head(qsizetype length, const QByteArray& type = "application/octet-stream") {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(length) +
           "\r\nConnection: close\r\n\r\n";
  }
  // A port on which nothing listens: connections to it are refused.
  static quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 p = probe.serverPort();
    probe.close();
    return p;
  }

 private:
  void accept(QTcpSocket* s) {
    auto buffer = std::make_shared<QByteArray>();
    s->setParent(this);
    QObject::connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
      *buffer += s->readAll();
      for (;;) {
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) return;
        Received r;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
          const qsizetype colon = lines[i].indexOf(':');
          if (colon > 0) r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = r.headers.value("content-length").toLongLong();
        if (buffer->size() < end + 4 + length) return;
        r.body = buffer->mid(end + 4, length);
        buffer->remove(0, end + 4 + length);
        r.socket = s;
        requests.append(r);
        if (responder_) responder_(requests.last());
      }
    });
  }

  std::unique_ptr<QTcpServer> server_;
  QString scheme_;
  Responder responder_;
};

}  // namespace testsupport
