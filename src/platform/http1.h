#pragma once
// The network layer's own HTTP/1.1 client for plain http:// requests held in memory: up to
// kConnectionsPerHost kept connections per host, read and written on the app thread.
//
// Qt's HTTP reads every reply's head one byte per system call on a thread of its own and keeps
// six connections per host, so a backend answering many requests at once waited on the client.
// This client knows nothing of timers, redirects or files: the network layer keeps those
// rules (network.cpp) for both clients alike.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

namespace platform::network::http1 {

constexpr int kConnectionsPerHost = 20;

struct Result {
  bool failed = false;   // the reply did not come whole
  bool offline = false;  // failed, and no connection could be made
  QString errorText;     // set when failed
  int status = 0;        // 0 until a status line came
  QByteArray body;
  QByteArray location;  // the Location header, for redirects
  qint64 length = -1;   // the Content-Length announced, -1 when none
};

struct Handlers {
  std::function<void(qint64 bytes)> sent;      // bytes of the request written so far
  std::function<void(qint64 bytes)> received;  // bytes of the reply read so far
  std::function<void(const Result&)> head;     // the reply's status and headers came (no body yet)
  std::function<void(const Result&)> done;     // once, unless aborted; never inside start()
};

// Sends the request on a kept connection to the URL's host, or a new one, or queues it until
// one is free. Returns the transfer's id. A request whose connection closes before any byte
// of the reply came (a kept connection the peer closed as it went out) is sent once more on a
// new connection.
int start(const QUrl& url, const QByteArray& verb, const QList<QPair<QByteArray, QByteArray>>& headers,
          const QByteArray& body, Handlers handlers);
// Drops a transfer: its handlers are not called again; a connection it was using is closed.
void abort(int transfer);

}  // namespace platform::network::http1
