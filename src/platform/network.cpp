#include "platform/network.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <deque>
#include <map>
#include <memory>
#include <utility>

#include "platform/http1.h"

namespace platform::network {
namespace {

// Why the layer itself stopped a transfer.
enum class Stop { None, Stalled, TooSlow, Deadline };

struct Pending {
  int id = 0;
  Listener listener;
  Progress progress = Progress::None;
  QPointer<QNetworkReply> reply;
  // A plain http:// request held in memory goes through this layer's own client (http1.h):
  // its transfer, and the object that owns its timers while it has no reply of Qt's.
  int transfer = 0;
  QPointer<QObject> owner;
  QUrl url;
  QByteArray verb;
  QByteArray body;
  bool followsRedirects = false;
  int redirectsLeft = kMaxRedirects;
  int status = 0;  // of the transfer's reply, once its head came
  qint64 length = -1;
  // Child of the reply and the receiver of this layer's connections to it, so that they can
  // be cut alone: Qt's own connections from the reply carry its abort and its clean-up to
  // the connection that serves it, which would otherwise stay taken for good.
  QObject* listening = nullptr;
  QTimer* stall = nullptr;         // child of the reply
  QTimer* pace = nullptr;          // child of the reply
  QTimer* deadline = nullptr;      // child of the reply
  std::unique_ptr<QSaveFile> out;  // the response file being written
  QString responseFile;
  QByteArray errorBody;  // a non-2xx body of a download
  bool began = false;
  Stop stop = Stop::None;
  QString stopText;
  QElapsedTimer clock;
  qint64 sent = 0;  // bytes sent and received so far
  qint64 received = 0;
  qint64 moved() const { return sent + received; }
  std::deque<std::pair<qint64, qint64>> samples;  // (ms since the reply began, moved)
  bool writeFailed = false;
  qint64 written = 0;
  qint64 reported = 0;  // the bytes of the last download progress report
};

QPointer<QNetworkAccessManager> g_manager;
std::map<int, std::shared_ptr<Pending>> g_pending;
int g_nextId = 1;
int g_transferLimit = 30000;
qint64 g_paceFloor = 512;
int g_paceWindow = 30000;
int g_deadline = 20 * 60 * 1000;

QNetworkAccessManager* manager() {
  if (!g_manager) {
    // One manager for the whole process, owned by the application object, so it goes
    // before Qt itself does.
    g_manager = new QNetworkAccessManager(QCoreApplication::instance());
    g_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QObject::connect(g_manager, &QObject::destroyed, [] { g_pending.clear(); });
  }
  return g_manager;
}

// Errors that mean no connection could be made at all.
bool isOffline(QNetworkReply::NetworkError e) {
  switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
      return true;
    default:
      return false;
  }
}

int httpStatus(QNetworkReply* reply) {
  const QVariant v = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  return v.isValid() ? v.toInt() : 0;
}

// Cuts this layer's connections to the reply, and only those.
void stopListening(const std::shared_ptr<Pending>& p) {
  if (p->reply && p->listening) QObject::disconnect(p->reply, nullptr, p->listening, nullptr);
}

// Lets go of the reply or the transfer of a request that has left the pending list.
void release(const std::shared_ptr<Pending>& p) {
  if (p->reply) {
    stopListening(p);
    p->reply->deleteLater();
  }
  if (p->transfer) http1::abort(std::exchange(p->transfer, 0));
  if (p->owner) p->owner->deleteLater();  // its timers may be the ones that ended the request
}

void stopTimers(const std::shared_ptr<Pending>& p) {
  if (p->stall) p->stall->stop();
  if (p->pace) p->pace->stop();
  if (p->deadline) p->deadline->stop();
}

std::shared_ptr<Pending> find(int id) {
  auto it = g_pending.find(id);
  return it == g_pending.end() ? nullptr : it->second;
}

// Takes the request out of the pending list and calls its listener once.
void end(int id, Event e) {
  auto p = find(id);
  if (!p) return;
  g_pending.erase(id);
  release(p);
  e.phase = QStringLiteral("ended");
  e.requestId = id;
  if (p->listener) p->listener(e);
}

// A request that cannot start still ends through the event loop, after request() returned.
void failLater(int id, const QString& text) {
  QTimer::singleShot(0, manager(), [id, text] {
    Event e;
    e.isError = true;
    e.errorText = text;
    end(id, e);
  });
}

void restartStall(const std::shared_ptr<Pending>& p) {
  if (p->stall) p->stall->start(g_transferLimit);
}

// Aborts the reply, whose "finished" then ends the request as a failure with the reason, or
// ends a transfer of this layer's own client at once with it.
void stopTransfer(const std::shared_ptr<Pending>& p, Stop why, const QString& text) {
  if (p->stop != Stop::None) return;
  if (p->reply) {
    p->stop = why;
    p->stopText = text;
    p->reply->abort();
  } else if (p->transfer) {
    p->stop = why;
    Event e;
    e.status = p->status;
    e.isError = true;
    e.timedOut = true;
    e.errorText = text;
    e.bytesEstimated = p->length;
    end(p->id, e);
  }
}

void noteSent(const std::shared_ptr<Pending>& p, qint64 sent) { p->sent = qMax(p->sent, sent); }
void noteReceived(const std::shared_ptr<Pending>& p, qint64 received) { p->received = qMax(p->received, received); }

// The reply's pace, judged once it has run for a whole window: the bytes of the last
// window against the floor. A reply waiting for its first byte is the stall limit's.
void checkPace(const std::shared_ptr<Pending>& p) {
  const qint64 now = p->clock.elapsed();
  p->samples.emplace_back(now, p->moved());
  while (p->samples.size() > 1 && p->samples[1].first <= now - g_paceWindow) p->samples.pop_front();
  const auto& [since, movedThen] = p->samples.front();
  if (now - since < g_paceWindow) return;
  const qint64 rate = (p->moved() - movedThen) * 1000 / qMax<qint64>(1, now - since);
  if (rate < g_paceFloor)
    stopTransfer(p, Stop::TooSlow,
                 QStringLiteral("%1 bytes a second over the last %2 ms is too slow to finish; the transfer was stopped")
                     .arg(rate)
                     .arg(g_paceWindow));
}

void startPace(const std::shared_ptr<Pending>& p) {
  if (!p->pace || p->pace->isActive()) return;
  p->clock.start();
  p->samples.assign(1, {0, p->moved()});
  p->pace->start(qMax(10, g_paceWindow / 10));
}

void finished(int id) {
  auto p = find(id);
  if (!p || !p->reply) return;
  QNetworkReply* reply = p->reply;
  stopTimers(p);
  Event e;
  e.status = httpStatus(reply);
  const QNetworkReply::NetworkError err = reply->error();
  // An HTTP error status comes with a whole reply; everything below 200 is a transfer
  // that broke (connection, proxy, closed by the peer, timed out, TLS, cancelled).
  const bool transport = err != QNetworkReply::NoError && (e.status == 0 || int(err) < 200);
  if (p->stop != Stop::None) {
    e.isError = true;
    e.timedOut = true;
    e.errorText = p->stopText;
  } else if (err == QNetworkReply::TooManyRedirectsError || err == QNetworkReply::InsecureRedirectError) {
    e.isError = true;
    e.errorText = err == QNetworkReply::TooManyRedirectsError
                      ? QStringLiteral("More than %1 redirects; the transfer was stopped").arg(kMaxRedirects)
                      : QStringLiteral("Refused a redirect from https to http");
  } else if (transport) {
    e.isError = true;
    e.errorText = reply->errorString();
    e.timedOut = err == QNetworkReply::TimeoutError;
    if (e.status == 0 && isOffline(err)) e.status = -1;
  }
  // An aborted reply has nothing left to read.
  const auto leftOver = [reply] { return reply->isOpen() ? reply->readAll() : QByteArray(); };
  if (p->out) {
    if (!e.isError && e.status >= 200 && e.status <= 299) {
      const QByteArray rest = reply->readAll();
      if (p->out->write(rest) != rest.size()) p->writeFailed = true;
      p->written += rest.size();
      if (!p->writeFailed && p->out->commit()) {
        e.responseFile = p->responseFile;
      } else {
        e.isError = true;
        e.errorText = QStringLiteral("The reply could not be written to %1").arg(p->responseFile);
      }
    } else {
      p->out->cancelWriting();
      e.response = p->errorBody + leftOver();
    }
    p->out.reset();  // an uncommitted file is discarded
  } else {
    e.response = leftOver();
  }
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  e.bytesEstimated = length.isValid() ? length.toLongLong() : -1;
  e.bytesTransferred = e.responseFile.isEmpty() ? e.response.size() : p->written;
  end(id, e);
}

void readBody(const std::shared_ptr<Pending>& p) {
  if (!p->out || !p->reply) return;
  const int status = httpStatus(p->reply);
  const QByteArray chunk = p->reply->readAll();
  if (status >= 200 && status <= 299) {
    if (p->out->write(chunk) != chunk.size()) p->writeFailed = true;
    p->written += chunk.size();
  } else {
    p->errorBody += chunk;
  }
}

void report(const std::shared_ptr<Pending>& p, const QString& phase, qint64 done, qint64 total) {
  if (!p->listener || !p->reply) return;
  Event e;
  e.phase = phase;
  e.requestId = p->id;
  e.status = httpStatus(p->reply);
  e.bytesTransferred = done;
  e.bytesEstimated = total;
  // The listener may cancel the request; keep the record alive for the call.
  auto keep = p;
  keep->listener(e);
}

// Qt holds back download progress that comes sooner than its report interval after the
// last one, so the bytes of a burst that ends a while before the reply does would go
// unreported; the body's own reads report them too. Each report has more bytes than the last.
void reportDownload(const std::shared_ptr<Pending>& p, qint64 received, qint64 total) {
  if (p->progress != Progress::Download || received <= p->reported) return;
  p->reported = received;
  report(p, QStringLiteral("progress"), received, total);
}

// The stall, pace and deadline timers of a request, children of `parent` (its reply, or the
// owner of a transfer of this layer's own client).
void armTimers(const std::shared_ptr<Pending>& p, QObject* parent) {
  const int id = p->id;
  p->stall = new QTimer(parent);
  p->stall->setSingleShot(true);
  QObject::connect(p->stall, &QTimer::timeout, parent, [id] {
    if (auto q = find(id))
      stopTransfer(q, Stop::Stalled,
                   QStringLiteral("Nothing moved for %1 ms; the transfer was stopped").arg(g_transferLimit));
  });
  restartStall(p);
  p->pace = new QTimer(parent);
  QObject::connect(p->pace, &QTimer::timeout, parent, [id] {
    if (auto q = find(id)) checkPace(q);
  });
  p->deadline = new QTimer(parent);
  p->deadline->setSingleShot(true);
  QObject::connect(p->deadline, &QTimer::timeout, parent, [id] {
    if (auto q = find(id))
      stopTransfer(q, Stop::Deadline, QStringLiteral("Not done after %1 ms; the transfer was stopped").arg(g_deadline));
  });
  p->deadline->start(g_deadline);
}

// Sends a request through Qt's network access: https, files, progress.
void startManaged(const std::shared_ptr<Pending>& p, const QNetworkRequest& req, const QByteArray& body,
                  std::unique_ptr<QFile> in) {
  QNetworkAccessManager* nam = manager();
  const int id = p->id;
  QNetworkReply* reply = nullptr;
  if (in)
    reply = nam->sendCustomRequest(req, p->verb, in.get());
  else if (!body.isEmpty())
    reply = nam->sendCustomRequest(req, p->verb, body);
  else
    reply = nam->sendCustomRequest(req, p->verb);
  p->reply = reply;
  p->listening = new QObject(reply);
  QObject* const listening = p->listening;
  if (in) in.release()->setParent(reply);
  armTimers(p, reply);

  QObject::connect(reply, &QNetworkReply::metaDataChanged, listening, [id] {
    auto q = find(id);
    if (!q) return;
    restartStall(q);
    startPace(q);
    if (q->progress != Progress::None && !q->began) {
      q->began = true;
      const QVariant length = q->reply->header(QNetworkRequest::ContentLengthHeader);
      report(q, QStringLiteral("began"), 0, length.isValid() ? length.toLongLong() : -1);
    }
  });
  QObject::connect(reply, &QNetworkReply::readyRead, listening, [id] {
    auto q = find(id);
    if (!q) return;
    readBody(q);
    if (!q->out || !q->reply) return;
    restartStall(q);
    noteReceived(q, q->written + q->errorBody.size());
    const QVariant length = q->reply->header(QNetworkRequest::ContentLengthHeader);
    reportDownload(q, q->written + q->errorBody.size(), length.isValid() ? length.toLongLong() : -1);
  });
  QObject::connect(reply, &QNetworkReply::uploadProgress, listening, [id](qint64 sent, qint64 total) {
    auto q = find(id);
    if (!q) return;
    restartStall(q);
    noteSent(q, sent);
    if (q->progress == Progress::Upload && (sent > 0 || total > 0)) report(q, QStringLiteral("progress"), sent, total);
  });
  QObject::connect(reply, &QNetworkReply::downloadProgress, listening, [id](qint64 received, qint64 total) {
    auto q = find(id);
    if (!q) return;
    restartStall(q);
    noteReceived(q, received);
    if (received > 0) reportDownload(q, received, total);
  });
  QObject::connect(reply, &QNetworkReply::finished, listening, [id] { finished(id); });
}

QNetworkRequest managedRequest(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers,
                               int redirectsLeft) {
  QNetworkRequest req(url);
  for (const auto& h : headers) req.setRawHeader(h.first, h.second);
  // Qt refuses a redirect from https to http itself. It would send the caller's headers
  // (keys, session tokens) on to wherever a redirect points, so a request that carries
  // any gets the redirect reply itself.
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, headers.isEmpty()
                                                                 ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                                 : QNetworkRequest::ManualRedirectPolicy);
  req.setMaximumRedirectsAllowed(redirectsLeft);
  return req;
}

void pooledEnded(int id, const http1::Result& result);

// Sends a plain http:// request held in memory through this layer's own client.
void startPooled(const std::shared_ptr<Pending>& p, const QList<QPair<QByteArray, QByteArray>>& headers) {
  const int id = p->id;
  if (!p->owner) {
    p->owner = new QObject(manager());
    armTimers(p, p->owner);
  }
  p->status = 0;  // a redirect's own is not this reply's
  p->length = -1;
  http1::Handlers h;
  h.sent = [id](qint64 sent) {
    if (auto q = find(id)) {
      restartStall(q);
      noteSent(q, sent);
    }
  };
  h.received = [id](qint64 received) {
    if (auto q = find(id)) {
      restartStall(q);
      noteReceived(q, received);
    }
  };
  h.head = [id](const http1::Result& head) {
    if (auto q = find(id)) {
      q->status = head.status;
      q->length = head.length;
      restartStall(q);
      startPace(q);
    }
  };
  h.done = [id](const http1::Result& result) { pooledEnded(id, result); };
  p->transfer = http1::start(p->url, p->verb, headers, p->body, std::move(h));
}

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void failNow(int id, const QString& text) {
  Event e;
  e.isError = true;
  e.errorText = text;
  e.bytesEstimated = -1;
  end(id, e);
}

// Takes a redirect of a request without headers of the caller's own to its next address,
// through this layer's client for http and Qt's for https.
void followRedirect(const std::shared_ptr<Pending>& p, const http1::Result& result) {
  if (p->redirectsLeft == 0)
    return failNow(p->id, QStringLiteral("More than %1 redirects; the transfer was stopped").arg(kMaxRedirects));
  const QUrl next = p->url.resolved(QUrl::fromEncoded(result.location));
  if (!next.isValid() || (next.scheme() != QLatin1String("http") && next.scheme() != QLatin1String("https")))
    return failNow(p->id, QStringLiteral("Not an http or https address: %1").arg(next.toString()));
  --p->redirectsLeft;
  // As Qt's client does for the requests it sends: 301, 302 and 303 fetch the new address
  // (a HEAD stays one), 307 and 308 repeat the request there with its body.
  if (result.status != 307 && result.status != 308 && p->verb != "HEAD") {
    p->verb = "GET";
    p->body.clear();
  }
  p->url = next;
  if (next.scheme() == QLatin1String("http")) return startPooled(p, {});
  stopTimers(p);
  if (p->owner) p->owner->deleteLater();
  startManaged(p, managedRequest(next, {}, p->redirectsLeft), p->body, nullptr);
}

void pooledEnded(int id, const http1::Result& result) {
  auto p = find(id);
  if (!p) return;
  p->transfer = 0;
  if (!result.failed && p->followsRedirects && isRedirect(result.status) && !result.location.isEmpty())
    return followRedirect(p, result);
  stopTimers(p);
  Event e;
  e.status = result.status;
  if (result.failed) {
    e.isError = true;
    e.errorText = result.errorText;
    if (result.offline && e.status == 0) e.status = -1;
  }
  e.response = result.body;
  e.bytesEstimated = result.length;
  e.bytesTransferred = e.response.size();
  end(id, e);
}

}  // namespace

int request(const Request& r, Listener listener) {
  auto p = std::make_shared<Pending>();
  p->id = g_nextId++;
  p->listener = std::move(listener);
  p->progress = r.progress;
  g_pending[p->id] = p;
  const int id = p->id;

  const QUrl url = QUrl::fromEncoded(r.url.toUtf8(), QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
    failLater(id, QStringLiteral("Not an http or https address: %1").arg(r.url));
    return id;
  }
  std::unique_ptr<QFile> in;
  if (!r.bodyFile.isEmpty()) {
    in = std::make_unique<QFile>(r.bodyFile);
    if (!in->open(QIODevice::ReadOnly)) {
      failLater(id, QStringLiteral("The file %1 cannot be read").arg(r.bodyFile));
      return id;
    }
  }
  if (!r.responseFile.isEmpty()) {
    p->responseFile = r.responseFile;
    p->out = std::make_unique<QSaveFile>(r.responseFile);
    if (!p->out->open(QIODevice::WriteOnly)) {
      p->out.reset();
      failLater(id, QStringLiteral("The file %1 cannot be written").arg(r.responseFile));
      return id;
    }
  }

  // A custom verb keeps Qt from adding a Content-Type of its own to a POST without one.
  p->verb = r.method.toUpper().toLatin1();
  p->url = url;
  p->body = r.body;
  p->followsRedirects = r.headers.isEmpty();
  // The backend's requests: many at once, small, on kept connections, where Qt's client
  // would keep them waiting (http1.h). Files, progress and TLS stay with Qt's.
  if (url.scheme() == QLatin1String("http") && !in && !p->out && r.progress == Progress::None) {
    startPooled(p, r.headers);
    return id;
  }
  QNetworkRequest req = managedRequest(url, r.headers, kMaxRedirects);
  if (in) req.setHeader(QNetworkRequest::ContentLengthHeader, in->size());
  startManaged(p, req, r.body, std::move(in));
  return id;
}

void cancel(int requestId) {
  auto p = find(requestId);
  if (!p) return;
  g_pending.erase(requestId);
  if (p->out) p->out->cancelWriting();
  if (p->reply) {
    stopListening(p);
    p->reply->abort();
  }
  release(p);
}

int pendingCount() { return int(g_pending.size()); }

void setTransferLimit(int ms) { g_transferLimit = ms > 0 ? ms : 30000; }
int transferLimit() { return g_transferLimit; }

void setPaceLimit(qint64 bytesPerSecond, int windowMs) {
  g_paceFloor = bytesPerSecond >= 0 ? bytesPerSecond : 512;
  g_paceWindow = windowMs > 0 ? windowMs : 30000;
}
qint64 paceFloor() { return g_paceFloor; }
int paceWindow() { return g_paceWindow; }

void setTransferDeadline(int ms) { g_deadline = ms > 0 ? ms : 20 * 60 * 1000; }
int transferDeadline() { return g_deadline; }

QByteArray encodeComponent(const QString& text) { return QUrl::toPercentEncoding(text); }

bool isReachable(const QString& host, int limitMs) {
  QString name = host.trimmed();
  int port = 80;
  if (name.contains(QLatin1String("://"))) {
    const QUrl url(name);
    name = url.host();
    port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
  } else if (const int colon = name.lastIndexOf(QLatin1Char(':')); colon > 0 && name.count(QLatin1Char(':')) == 1) {
    bool ok = false;
    const int p = name.mid(colon + 1).toInt(&ok);
    if (!ok || p <= 0 || p > 65535) return false;
    port = p;
    name = name.left(colon);
  }
  if (name.isEmpty()) return false;
  QTcpSocket socket;
  socket.connectToHost(name, quint16(port));
  const bool ok = socket.waitForConnected(limitMs);
  socket.abort();
  return ok;
}

}  // namespace platform::network
