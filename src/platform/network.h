#pragma once
// HTTP on the app thread: requests with headers and bodies, downloads to a file and
// uploads from a file with progress, and the connectivity and host tests.
//
// Every request ends in exactly one "ended" event, delivered from the event loop, never
// before request() has returned. A transfer ends as a failure when nothing moves for the
// transfer limit, when it moves too slowly to finish (below the pace floor over the pace
// window), or when it passes its deadline. Up to five redirects are followed, never from
// https to http; a request with headers of the caller's own (keys, session tokens) is not
// redirected, so they never reach a host the caller did not name: it gets the redirect
// reply itself. https peers are verified against the system's certificate authorities.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace platform::network {

enum class Progress { None, Upload, Download };

struct Request {
  QString method = QStringLiteral("GET");  // GET, POST, PUT, DELETE, or any other verb
  QString url;                             // already encoded (see encodeComponent)
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;                     // sent when not empty
  QString bodyFile;                    // a file sent as the body in place of `body`
  QString responseFile;                // the reply body is written to this file
  Progress progress = Progress::None;  // which direction reports "progress" events
};

struct Event {
  QString phase;  // "began" (reply headers arrived), "progress", "ended"
  int requestId = 0;
  // The HTTP status of the reply; 0 when no HTTP reply came; -1 when no connection could
  // be made (no network, connection refused, unknown host).
  int status = 0;
  // The transfer failed (no connection, the peer went away, the transfer limit, TLS).
  // An HTTP error status with a complete reply is not a transfer failure.
  bool isError = false;
  QString errorText;  // set when isError
  // isError because the transfer ran out of time: nothing moved for the transfer limit,
  // too little moved, the deadline passed, or the connection timed out.
  bool timedOut = false;
  QByteArray response;   // the reply body ("ended", when no responseFile was given)
  QString responseFile;  // the file that holds the body ("ended", status 200 to 299)
  qint64 bytesTransferred = 0;
  qint64 bytesEstimated = 0;  // -1 when unknown
};

using Listener = std::function<void(const Event&)>;

// Starts a request and returns its id (1, 2, …). The listener gets "began" and
// "progress" events when a progress direction is asked for, and always one "ended".
// With a responseFile the body goes to a temporary file beside it that replaces the
// file only when the whole body of a 2xx reply has arrived.
int request(const Request& r, Listener listener);
// Drops a pending request: it is aborted and its listener is not called again.
void cancel(int requestId);
int pendingCount();

// The longest time a transfer may go without any byte moving (and without a reply
// starting) before it ends as a failure; 30000 ms unless set.
void setTransferLimit(int ms);
int transferLimit();
// A transfer that moved fewer than `bytesPerSecond` on average over the last `windowMs`
// ends as a failure: a trickle of a byte now and then never trips the transfer limit.
// 512 bytes a second over 30000 ms unless set; judged once the reply has been coming for a
// whole window (the wait for a reply's first bytes is the transfer limit's).
void setPaceLimit(qint64 bytesPerSecond, int windowMs);
qint64 paceFloor();
int paceWindow();
// The longest a request may take from start to end; 1200000 ms (20 minutes) unless set.
void setTransferDeadline(int ms);
int transferDeadline();
// The most redirects a request follows before it ends as a failure.
constexpr int kMaxRedirects = 5;

// Percent-encodes a text for a URL query value or a path segment: everything but the
// unreserved characters (letters, digits, "-", ".", "_", "~") is encoded as UTF-8.
QByteArray encodeComponent(const QString& text);

// The connectivity test: whether the internet can be reached.
bool isConnected();
// The host test: whether a TCP connection to the host can be opened within the limit.
// Takes a host name (port 80), "host:port" or a URL (its port, or that of its scheme).
bool isReachable(const QString& host, int limitMs = 3000);

}  // namespace platform::network
