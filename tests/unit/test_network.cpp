// The engine layer's HTTP against small servers made here: replies whole, broken and
// missing, uploads and downloads with progress, TLS verification, the host tests.
#include <QtTest>

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>

#include "platform/http1.h"
#include "platform/network.h"
#include "support/desktop.h"
#include "support/localServer.h"

using namespace platform;
using testsupport::LocalServer;
using Received = LocalServer::Received;

namespace {

// Collects the events of one request.
struct Outcome {
  QList<network::Event> events;
  int ended() const {
    return int(std::count_if(events.begin(), events.end(), [](const network::Event& e) { return e.phase == "ended"; }));
  }
  const network::Event& last() const { return events.last(); }
  network::Listener listener() {
    return [this](const network::Event& e) { events << e; };
  }
  bool waitEnded(int ms = 5000) {
    return QTest::qWaitFor([this] { return ended() > 0; }, ms);
  }
};

// A throwaway self-signed certificate for 127.0.0.1: no system trusts it.
const char kCert[] = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIUHSRxRsMwLQ2KwQk2aM0EPJAcx7gwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIyNzE1MDkyOFoYDzIxMjYxMjAz
MTUwOTI4WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAASQshTeBJwLTThUa008pja77rdLe/T0M9/MOFThnafpSsHbCpVyKvBK
wBLWhsdCpCPb6/EXYwF+ebp59SE1v2xEo2QwYjAdBgNVHQ4EFgQUApCSi/vLirDP
c3/KHuXE5gy/WvgwHwYDVR0jBBgwFoAUApCSi/vLirDPc3/KHuXE5gy/WvgwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IQDbkkiIyehPkSlUQ/3OFhm4fkBniOC6GYxnblMSSTBfNwIgFsDdfYgQ6dAgHBap
Td4MYPHqDAe15d1saYK+2osAT5Q=
-----END CERTIFICATE-----
)";
const char kKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgIx6kCsfSxrAXQVRD
wFfO3hDZbEhKpfskW9Dp2ZZyrKOhRANCAASQshTeBJwLTThUa008pja77rdLe/T0
M9/MOFThnafpSsHbCpVyKvBKwBLWhsdCpCPb6/EXYwF+ebp59SE1v2xE
-----END PRIVATE KEY-----
)";

// A reply that leaves the connection open for the next request.
QByteArray keptReply(int status, const QByteArray& body) {
  return "HTTP/1.1 " + QByteArray::number(status) +
         " Reason\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
         "\r\n\r\n" + body;
}

QByteArray chunk(const QByteArray& data, const QByteArray& extension = {}) {
  return QByteArray::number(data.size(), 16).toUpper() + extension + "\r\n" + data + "\r\n";
}

QByteArray pattern(int size) {
  QByteArray b(size, Qt::Uninitialized);
  for (int i = 0; i < size; ++i) b[i] = char('a' + (i * 7) % 26);
  return b;
}

}  // namespace

class NetworkTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    network::setTransferLimit(30000);
    network::setPaceLimit(512, 30000);
    network::setTransferDeadline(20 * 60 * 1000);
  }
  void cleanupTestCase() { init(); }

  void replies_data() {
    QTest::addColumn<QByteArray>("raw");  // what the server writes; "" writes nothing and waits
    QTest::addColumn<bool>("close");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("isError");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("200 JSON") << LocalServer::reply(200, "{\"a\":1}") << true << 200 << false
                              << QByteArray("{\"a\":1}");
    QTest::newRow("399 is a whole reply") << LocalServer::reply(399, "{}") << true << 399 << false << QByteArray("{}");
    QTest::newRow("404 is a whole reply")
        << LocalServer::reply(404, "{\"code\":1}") << true << 404 << false << QByteArray("{\"code\":1}");
    QTest::newRow("502 HTML page") << LocalServer::reply(502, "<html>Bad Gateway</html>", "text/html") << true << 502
                                   << false << QByteArray("<html>Bad Gateway</html>");
    QTest::newRow("truncated body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"resu") << true
                                    << 200 << true << QByteArray();
    QTest::newRow("closed before a reply") << QByteArray() << true << 0 << true << QByteArray();
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << true << 0 << true << QByteArray();
    QTest::newRow("says nothing") << QByteArray() << false << 0 << true << QByteArray();
    QTest::newRow("stops mid-body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"resu") << false
                                    << 200 << true << QByteArray();
  }
  void replies() {
    QFETCH(QByteArray, raw);
    QFETCH(bool, close);
    QFETCH(int, status);
    QFETCH(bool, isError);
    QFETCH(QByteArray, body);
    LocalServer server([&](Received& r) { LocalServer::send(r, raw, close); });
    network::setTransferLimit(300);
    Outcome o;
    QElapsedTimer t;
    t.start();
    network::request({.url = server.url("/x")}, o.listener());
    QCOMPARE(o.events.size(), 0);  // never before request() returns
    QVERIFY(o.waitEnded());
    QVERIFY(t.elapsed() < 4000);
    QTest::qWait(close ? 20 : 350);  // nothing comes after the end
    QCOMPARE(o.events.size(), 1);
    QCOMPARE(o.last().phase, QString("ended"));
    QCOMPARE(o.last().status, status);
    QCOMPARE(o.last().isError, isError);
    QCOMPARE(o.last().errorText.isEmpty(), !isError);
    if (!isError) QCOMPARE(o.last().response, body);
    if (!close) QVERIFY2(o.last().errorText.contains("Nothing moved"), qPrintable(o.last().errorText));
    QCOMPARE(network::pendingCount(), 0);
  }

  // Bytes that keep coming within the transfer limit do not keep a transfer alive that
  // moves too slowly to finish, nor one past its deadline; a slow line above the floor
  // still brings the whole reply.
  void slowReplies_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<int>("everyMs");
    QTest::addColumn<int>("deadline");  // 0: the default
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<QString>("failure");  // empty: the reply arrives whole
    QTest::newRow("trickle to a file") << 400 << 1 << 50 << 0 << true << "too slow";
    QTest::newRow("trickle in memory") << 400 << 1 << 50 << 0 << false << "too slow";
    QTest::newRow("slow line above the floor") << 3000 << 100 << 50 << 0 << true << "";
    QTest::newRow("slow line above the floor, in memory") << 3000 << 100 << 50 << 0 << false << "";
    QTest::newRow("past the deadline, in memory") << 400000 << 4000 << 20 << 1000 << false << "Not done after";
    QTest::newRow("past the deadline") << 400000 << 4000 << 20 << 1000 << true << "Not done after";
  }
  void slowReplies() {
    QFETCH(int, size);
    QFETCH(int, chunk);
    QFETCH(int, everyMs);
    QFETCH(int, deadline);
    QFETCH(bool, toFile);
    QFETCH(QString, failure);
    const QByteArray body = pattern(size);
    LocalServer server(
        [&](Received& r) { LocalServer::sendSlowly(r, LocalServer::head(body.size()), body, chunk, everyMs); });
    network::setTransferLimit(300);
    network::setPaceLimit(200, 600);
    if (deadline) network::setTransferDeadline(deadline);
    QTemporaryDir dir;
    network::Request r{.url = server.url("/slow")};
    if (toFile) {
      r.responseFile = dir.filePath("slow.bin");
      r.progress = network::Progress::Download;
    }
    Outcome o;
    network::request(r, o.listener());
    QVERIFY(o.waitEnded(10000));
    QCOMPARE(o.ended(), 1);
    QCOMPARE(o.last().isError, !failure.isEmpty());
    QVERIFY2(o.last().errorText.contains(failure), qPrintable(o.last().errorText));
    if (failure.isEmpty() && !toFile) {
      QCOMPARE(o.last().response, body);
    } else if (failure.isEmpty()) {
      QFile got(r.responseFile);
      QVERIFY(got.open(QIODevice::ReadOnly));
      QCOMPARE(got.readAll(), body);
    } else {
      QVERIFY(o.last().responseFile.isEmpty());
      QVERIFY(!QFile::exists(dir.filePath("slow.bin")));
    }
    QCOMPARE(network::pendingCount(), 0);
  }

  // Up to five redirects are followed, also to another host; a request with headers of the
  // caller's own gets the redirect itself. A download is still kept only from a whole 2xx reply.
  // Each case runs as a download to a file and as a reply held in memory, which go through
  // different clients.
  void redirects_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("headers");
    QTest::addColumn<int>("status");  // of the last reply; -2: a failure without one
    QTest::addColumn<bool>("kept");
    QTest::addColumn<int>("elsewhere");  // the requests the other host gets
    QTest::newRow("302 once") << "/hop/1" << false << 200 << true << 0;
    QTest::newRow("301 to an absolute address") << "/absolute" << false << 200 << true << 0;
    QTest::newRow("307") << "/temporary" << false << 200 << true << 0;
    QTest::newRow("five in a row") << "/hop/5" << false << 200 << true << 0;
    QTest::newRow("six in a row") << "/hop/6" << false << -2 << false << 0;
    QTest::newRow("to a 404") << "/missing" << false << 404 << false << 0;
    QTest::newRow("another host, no headers") << "/away" << false << 200 << true << 1;
    QTest::newRow("another host, the caller's headers") << "/away" << true << 302 << false << 0;
    QTest::newRow("same host, the caller's headers") << "/hop/1" << true << 302 << false << 0;
  }
  void redirects() {
    QFETCH(QString, path);
    QFETCH(bool, headers);
    QFETCH(int, status);
    QFETCH(bool, kept);
    QFETCH(int, elsewhere);
    const auto moved = [](int code, const QString& to) {
      return QByteArray("HTTP/1.1 ") + QByteArray::number(code) + " Moved\r\nLocation: " + to.toUtf8() +
             "\r\nContent-Length: 5\r\n\r\nmoved";
    };
    LocalServer other([](Received& r) { LocalServer::send(r, LocalServer::reply(200, "picture", "image/png")); });
    LocalServer server;
    server.setResponder([&](Received& r) {
      const QString t = QString::fromLatin1(r.target);
      if (t.startsWith("/hop/") && t.mid(5).toInt() > 0)
        LocalServer::send(r, moved(302, QStringLiteral("/hop/%1").arg(t.mid(5).toInt() - 1)), false);
      else if (t == "/hop/0")
        LocalServer::send(r, LocalServer::reply(200, "picture", "image/png"));
      else if (t == "/absolute")
        LocalServer::send(r, moved(301, server.url("/hop/0")), false);
      else if (t == "/temporary")
        LocalServer::send(r, moved(307, "/hop/0"), false);
      else if (t == "/away")
        LocalServer::send(r, moved(302, other.url("/picture.png")), false);
      else if (t == "/missing")
        LocalServer::send(r, moved(302, "/gone"), false);
      else
        LocalServer::send(r, LocalServer::reply(404, "gone", "text/plain"));
    });
    for (const bool toFile : {true, false}) {
      qInfo() << (toFile ? "to a file" : "in memory");
      server.requests.clear();
      other.requests.clear();
      QTemporaryDir dir;
      network::Request r{.url = server.url(path)};
      if (toFile) {
        r.responseFile = dir.filePath("p.png");
        r.progress = network::Progress::Download;
      }
      if (headers) r.headers = {{"X-Parse-Session-Token", "secret"}};
      Outcome o;
      network::request(r, o.listener());
      QVERIFY(o.waitEnded());
      QCOMPARE(o.ended(), 1);
      QCOMPARE(o.last().isError, status == -2);
      if (status != -2) QCOMPARE(o.last().status, status);
      if (toFile) {
        QCOMPARE(!o.last().responseFile.isEmpty(), kept);
        QCOMPARE(QFile::exists(dir.filePath("p.png")), kept);
        if (kept) {
          QFile got(dir.filePath("p.png"));
          QVERIFY(got.open(QIODevice::ReadOnly));
          QCOMPARE(got.readAll(), QByteArray("picture"));
        }
      } else if (kept) {
        QCOMPARE(o.last().response, QByteArray("picture"));
      }
      QCOMPARE(other.requests.size(), elsewhere);
      if (headers) QCOMPARE(server.requests.size(), 1);
    }
  }

  // A redirect of a request with a body: 301, 302 and 303 fetch the new address, 307 and 308
  // repeat the request there; alike for a reply to a file and one held in memory.
  void redirectedRequestsWithABody_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("then");  // the method the new address gets
    QTest::newRow("303 after a POST") << 303 << QByteArray("POST") << QByteArray("GET");
    QTest::newRow("302 after a PUT") << 302 << QByteArray("PUT") << QByteArray("GET");
    QTest::newRow("301 after a POST") << 301 << QByteArray("POST") << QByteArray("GET");
    QTest::newRow("307 after a POST") << 307 << QByteArray("POST") << QByteArray("POST");
    QTest::newRow("308 after a PUT") << 308 << QByteArray("PUT") << QByteArray("PUT");
  }
  void redirectedRequestsWithABody() {
    QFETCH(int, code);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, then);
    LocalServer server([&](Received& r) {
      if (r.target == "/from")
        LocalServer::send(r, "HTTP/1.1 " + QByteArray::number(code) +
                                 " Moved\r\nLocation: /to\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      else
        LocalServer::send(r, LocalServer::reply(200, "done", "text/plain"));
    });
    const QByteArray body = R"({"score":126})";
    for (const bool toFile : {true, false}) {
      qInfo() << (toFile ? "to a file" : "in memory");
      server.requests.clear();
      QTemporaryDir dir;
      network::Request r{.method = QString::fromLatin1(method), .url = server.url("/from"), .body = body};
      if (toFile) r.responseFile = dir.filePath("done.txt");
      Outcome o;
      network::request(r, o.listener());
      QVERIFY(o.waitEnded());
      QVERIFY2(!o.last().isError, qPrintable(o.last().errorText));
      QCOMPARE(o.last().status, 200);
      QCOMPARE(server.requests.size(), 2);
      QCOMPARE(server.requests[1].method, then);
      QCOMPARE(server.requests[1].body, then == method ? body : QByteArray());
    }
  }

  void refusedConnectionIsOffline() {
    Outcome o;
    network::request({.url = QStringLiteral("http://127.0.0.1:%1/x").arg(LocalServer::closedPort())}, o.listener());
    QCOMPARE(o.events.size(), 0);  // the refusal is heard from the event loop
    QVERIFY(o.waitEnded());
    QCOMPARE(o.last().status, -1);
    QVERIFY(o.last().isError);
    QCOMPARE(o.ended(), 1);
  }

  void badAddressesEndOnce_data() {
    QTest::addColumn<QString>("url");
    QTest::newRow("not a URL") << "http://[::1";
    QTest::newRow("another scheme") << "file:///etc/passwd";
  }
  void badAddressesEndOnce() {
    QFETCH(QString, url);
    Outcome o;
    network::request({.url = url}, o.listener());
    QCOMPARE(o.events.size(), 0);
    QVERIFY(o.waitEnded());
    QCOMPARE(o.ended(), 1);
    QVERIFY(o.last().isError);
  }

  void methodHeadersBodyAndQuery_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("GET") << "GET" << QByteArray();
    QTest::newRow("POST") << "POST" << QByteArray("{\"x\":\"ä &=\"}");
    QTest::newRow("PUT") << "PUT" << QByteArray("{\"y\":null}");
    QTest::newRow("DELETE") << "DELETE" << QByteArray();
  }
  void methodHeadersBodyAndQuery() {
    QFETCH(QString, method);
    QFETCH(QByteArray, body);
    LocalServer server([](Received& r) { LocalServer::send(r, LocalServer::reply(200, "{}")); });
    const QString value = QStringLiteral("a b&c=d/e?f#g%h+i اردو");
    network::Request r;
    r.method = method;
    r.url = server.url("/p") + "?q=" + QString::fromLatin1(network::encodeComponent(value));
    r.headers = {{"X-One", "1"}, {"Content-Type", "application/json"}};
    r.body = body;
    Outcome o;
    network::request(r, o.listener());
    QVERIFY(o.waitEnded());
    QCOMPARE(server.requests.size(), 1);
    const Received& got = server.requests[0];
    QCOMPARE(got.method, method.toLatin1());
    QCOMPARE(got.header("x-one"), QByteArray("1"));
    QCOMPARE(got.body, body);
    QVERIFY(got.target.startsWith("/p?q="));
    QCOMPARE(QUrl::fromPercentEncoding(got.target.mid(5)), value);
  }

  void encodeComponentLeavesOnlyUnreserved() {
    const QByteArray e = network::encodeComponent(QStringLiteral(" &=/?#%+:@اردو-._~Az09"));
    QVERIFY2(QRegularExpression("^[A-Za-z0-9%._~-]*$").match(QString::fromLatin1(e)).hasMatch(), e.constData());
    QCOMPARE(QUrl::fromPercentEncoding(e), QStringLiteral(" &=/?#%+:@اردو-._~Az09"));
  }

  void uploadSendsTheFileWithProgress() {
    QTemporaryDir dir;
    const QByteArray bytes = pattern(600 * 1024);
    QFile f(dir.filePath("picture.bin"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    LocalServer server([](Received& r) { LocalServer::send(r, LocalServer::reply(201, "{\"name\":\"x\"}")); });
    network::Request r;
    r.method = "POST";
    r.url = server.url("/files/picture.bin");
    r.bodyFile = f.fileName();
    r.progress = network::Progress::Upload;
    Outcome o;
    network::request(r, o.listener());
    QVERIFY(o.waitEnded());
    QCOMPARE(o.ended(), 1);
    QCOMPARE(o.last().status, 201);
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.requests[0].body, bytes);
    // No content type of its own when the caller gives none.
    QVERIFY(!server.requests[0].has("content-type"));
    qint64 previous = 0;
    int progress = 0;
    for (const auto& e : o.events.mid(0, o.events.size() - 1)) {
      if (e.phase != "progress") continue;
      ++progress;
      QVERIFY(e.bytesTransferred >= previous);
      QVERIFY(e.bytesTransferred <= bytes.size());
      previous = e.bytesTransferred;
    }
    QVERIFY(progress >= 1);
    QCOMPARE(previous, qint64(bytes.size()));
  }

  void uploadOfAMissingFileFails() {
    Outcome o;
    network::request({.method = "POST", .url = "http://127.0.0.1:1/files/x", .bodyFile = "/nonexistent/x.png"},
                     o.listener());
    QCOMPARE(o.events.size(), 0);
    QVERIFY(o.waitEnded());
    QVERIFY(o.last().isError);
    QVERIFY(o.last().errorText.contains("cannot be read"));
  }

  void downloadToAFile() {
    QTemporaryDir dir;
    const QByteArray bytes = pattern(400 * 1024);
    LocalServer server([&](Received& r) {
      if (r.target == "/ok.zip")
        LocalServer::send(r, LocalServer::reply(200, bytes, "application/zip"));
      else
        LocalServer::send(r, LocalServer::reply(404, "missing", "text/plain"));
    });
    const QString target = dir.filePath("lesson.zip");
    Outcome o;
    network::request({.url = server.url("/ok.zip"), .responseFile = target, .progress = network::Progress::Download},
                     o.listener());
    QVERIFY(o.waitEnded());
    QVERIFY(!o.last().isError);
    QCOMPARE(o.last().responseFile, target);
    QCOMPARE(o.last().bytesTransferred, qint64(bytes.size()));
    QFile got(target);
    QVERIFY(got.open(QIODevice::ReadOnly));
    QCOMPARE(got.readAll(), bytes);
    QCOMPARE(o.events.first().phase, QString("began"));
    QCOMPARE(o.events.first().bytesEstimated, qint64(bytes.size()));
    QVERIFY(o.events.size() >= 3);  // began, progress…, ended

    // A failed download leaves the file that was there.
    Outcome missing;
    network::request({.url = server.url("/gone.zip"), .responseFile = target}, missing.listener());
    QVERIFY(missing.waitEnded());
    QCOMPARE(missing.last().status, 404);
    QVERIFY(missing.last().responseFile.isEmpty());
    QCOMPARE(missing.last().response, QByteArray("missing"));
    got.seek(0);
    QCOMPARE(got.readAll(), bytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"lesson.zip"});

    Outcome nowhere;
    network::request({.url = server.url("/ok.zip"), .responseFile = dir.filePath("no/such/folder/x.zip")},
                     nowhere.listener());
    QVERIFY(nowhere.waitEnded());
    QVERIFY(nowhere.last().isError);
  }

  // A redirect never leaves https for http: the plain server is never asked.
  void httpsNeverRedirectsToHttp() {
    LocalServer plain([](Received& r) { LocalServer::send(r, LocalServer::reply(200, "picture", "image/png")); });
    const QSslCertificate cert{QByteArray(kCert)};
    QSslConfiguration serverConfig = QSslConfiguration::defaultConfiguration();
    serverConfig.setLocalCertificate(cert);
    serverConfig.setPrivateKey(QSslKey{QByteArray(kKey), QSsl::Ec});
    serverConfig.setPeerVerifyMode(QSslSocket::VerifyNone);
    auto tls = std::make_unique<QSslServer>();
    tls->setSslConfiguration(serverConfig);
    LocalServer secure(
        [&](Received& r) {
          const QByteArray to = r.target == "/down" ? plain.url("/p.png").toUtf8() : QByteArray("/p.png");
          if (r.target == "/p.png")
            LocalServer::send(r, LocalServer::reply(200, "secure", "image/png"));
          else
            LocalServer::send(
                r, "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        },
        std::move(tls), QStringLiteral("https"));
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(cert);
    QSslConfiguration::setDefaultConfiguration(trusting);
    Outcome down, same;
    network::request({.url = secure.url("/down")}, down.listener());
    network::request({.url = secure.url("/same")}, same.listener());
    const bool ended = down.waitEnded() && same.waitEnded();
    QSslConfiguration::setDefaultConfiguration(saved);
    QVERIFY(ended);
    QVERIFY(down.last().isError);
    QVERIFY2(down.last().errorText.contains("https"), qPrintable(down.last().errorText));
    QVERIFY(plain.requests.isEmpty());
    QVERIFY2(!same.last().isError, qPrintable(same.last().errorText));
    QCOMPARE(same.last().response, QByteArray("secure"));
  }

  void tlsPeersAreVerified() {
    const QSslCertificate cert{QByteArray(kCert)};
    const QSslKey key{QByteArray(kKey), QSsl::Ec};
    QVERIFY(!cert.isNull() && !key.isNull());
    QSslConfiguration serverConfig = QSslConfiguration::defaultConfiguration();
    serverConfig.setLocalCertificate(cert);
    serverConfig.setPrivateKey(key);
    serverConfig.setPeerVerifyMode(QSslSocket::VerifyNone);
    auto makeServer = [&] {
      auto tls = std::make_unique<QSslServer>();
      tls->setSslConfiguration(serverConfig);
      return std::make_unique<LocalServer>([](Received& r) { LocalServer::send(r, LocalServer::reply(200, "{}")); },
                                           std::move(tls), QStringLiteral("https"));
    };
    auto server = makeServer();

    Outcome untrusted;
    network::request({.url = server->url("/x")}, untrusted.listener());
    QVERIFY(untrusted.waitEnded());
    QVERIFY(untrusted.last().isError);
    QCOMPARE(untrusted.last().status, 0);
    QVERIFY(server->requests.isEmpty());

    // A server with the same certificate, once it is trusted: the refusal above was the check.
    server = makeServer();
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(cert);
    QSslConfiguration::setDefaultConfiguration(trusting);
    Outcome trusted;
    network::request({.url = server->url("/y")}, trusted.listener());
    const bool ended = trusted.waitEnded();
    QSslConfiguration::setDefaultConfiguration(saved);
    QVERIFY(ended);
    QVERIFY2(!trusted.last().isError, qPrintable(trusted.last().errorText));
    QCOMPARE(trusted.last().status, 200);
  }

  void cancelledRequestsStaySilent() {
    LocalServer server;  // reads and never answers
    Outcome o;
    const int id = network::request({.url = server.url("/x")}, o.listener());
    QVERIFY(QTest::qWaitFor([&] { return !server.requests.isEmpty(); }, 5000));
    network::cancel(id);
    QCOMPARE(network::pendingCount(), 0);
    QTest::qWait(50);
    QVERIFY(o.events.isEmpty());
  }

  // A cancelled request gives its connection back: a host keeps only a few connections
  // open at once, and a request after many cancelled ones must still be sent and answered.
  void cancelledRequestsFreeTheirConnections_data() {
    QTest::addColumn<bool>("reachedServer");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("cancelled on its way, a GET") << true << QByteArray();
    QTest::newRow("cancelled on its way, a POST") << true << QByteArray(R"({"a":1})");
    QTest::newRow("cancelled before it was sent, a GET") << false << QByteArray();
    QTest::newRow("cancelled before it was sent, a POST") << false << QByteArray(R"({"a":1})");
  }
  void cancelledRequestsFreeTheirConnections() {
    QFETCH(bool, reachedServer);
    QFETCH(QByteArray, body);
    bool answer = false;
    LocalServer server([&](Received& r) {
      if (answer) LocalServer::send(r, LocalServer::reply(200, "{}"));
    });
    const network::Request held{.method = body.isEmpty() ? "GET" : "POST", .url = server.url("/held"), .body = body};
    for (int i = 0; i < 8; ++i) {
      Outcome ignored;
      const int id = network::request(held, ignored.listener());
      if (reachedServer) QVERIFY(QTest::qWaitFor([&] { return server.requests.size() == i + 1; }, 5000));
      network::cancel(id);
    }
    QTest::qWait(50);
    answer = true;
    Outcome o;
    network::request({.url = server.url("/after")}, o.listener());
    QVERIFY(o.waitEnded(10000));
    QVERIFY2(!o.last().isError, qPrintable(o.last().errorText));
    QCOMPARE(o.last().status, 200);
  }

  // Replies framed as a peer may frame them, arriving whole or a few bytes at a time; the
  // peer closes the connection after the last byte, so a reply is whole only by its framing
  // (or, without one, by the close).
  void replyShapes_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("split");   // bytes per write; 0: all at once
    QTest::addColumn<int>("status");  // -2: a failure
    QTest::addColumn<QByteArray>("body");
    const QByteArray body = R"({"results":"abcdefghijklmnopqrstuvwxyz","count":3})";
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunk(body.left(4), ";n=v") +
                               chunk(body.mid(4, 26)) + chunk(body.mid(30)) + "0\r\nX-Trailer: 1\r\n\r\n";
    const QByteArray continued = "HTTP/1.1 100 Continue\r\n\r\n" + keptReply(201, body);
    QTest::newRow("length, whole") << keptReply(200, body) << 0 << 200 << body;
    QTest::newRow("length, a byte per read") << keptReply(200, body) << 1 << 200 << body;
    QTest::newRow("chunked, whole") << chunked << 0 << 200 << body;
    QTest::newRow("chunked, a byte per read") << chunked << 1 << 200 << body;
    QTest::newRow("chunked, 5 bytes per read") << chunked << 5 << 200 << body;
    QTest::newRow("chunked error status")
        << QByteArray("HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\n" + chunk("{}") + "0\r\n\r\n") << 3
        << 404 << QByteArray("{}");
    QTest::newRow("no length: until the close")
        << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body) << 7 << 200 << body;
    QTest::newRow("100 Continue first") << continued << 0 << 201 << body;
    QTest::newRow("100 Continue first, a byte per read") << continued << 1 << 201 << body;
    QTest::newRow("empty 204") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << 0 << 204 << QByteArray();
    QTest::newRow("chunks cut short") << chunked.left(chunked.size() - 12) << 4 << -2 << QByteArray();
    QTest::newRow("chunk size not hexadecimal")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n") << 0 << -2
        << QByteArray();
    QTest::newRow("two lengths that differ")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}") << 0 << -2 << QByteArray();
  }
  void replyShapes() {
    QFETCH(QByteArray, raw);
    QFETCH(int, split);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    LocalServer server([&](Received& r) {
      if (split == 0)
        LocalServer::send(r, raw);
      else
        LocalServer::sendSlowly(r, QByteArray(), raw, split, 1);
    });
    network::setTransferLimit(3000);
    Outcome o;
    network::request({.url = server.url("/shape")}, o.listener());
    QVERIFY(o.waitEnded(10000));
    QTest::qWait(20);
    QCOMPARE(o.ended(), 1);
    QCOMPARE(o.last().isError, status == -2);
    if (status == -2) return;
    QVERIFY2(!o.last().isError, qPrintable(o.last().errorText));
    QCOMPARE(o.last().status, status);
    QCOMPARE(o.last().response, body);
  }

  // Requests one after another share a kept connection. A peer that closes it while it is
  // idle, or as the next request arrives and before any reply, costs a new connection and
  // nothing else; a request is sent again once, never more.
  void keptConnections_data() {
    QTest::addColumn<QString>("peer");
    QTest::addColumn<int>("connections");  // that the server sees for the three requests
    QTest::addColumn<int>("received");     // requests that reach it, the ones sent again included
    QTest::addColumn<int>("failures");
    QTest::newRow("keeps it open") << "keeps" << 1 << 3 << 0;
    QTest::newRow("closes it while idle") << "closes idle" << 3 << 3 << 0;
    QTest::newRow("closes it on its second request") << "closes on the second" << 3 << 5 << 0;
    QTest::newRow("closes every connection but the first") << "answers once" << 4 << 5 << 2;
  }
  void keptConnections() {
    QFETCH(QString, peer);
    QFETCH(int, connections);
    QFETCH(int, received);
    QFETCH(int, failures);
    QHash<QTcpSocket*, int> perSocket;
    LocalServer server;
    server.setResponder([&](Received& r) {
      const int nth = ++perSocket[r.socket];
      const bool close =
          (peer == "closes on the second" && nth == 2) || (peer == "answers once" && server.requests.size() > 1);
      if (close) {
        r.socket->disconnectFromHost();
        return;
      }
      LocalServer::send(r, keptReply(200, r.target), false);
      if (peer == "closes idle") {
        QPointer<QTcpSocket> s = r.socket;
        QTimer::singleShot(10, s, [s] { s->disconnectFromHost(); });
      }
    });
    int failed = 0;
    for (int i = 0; i < 3; ++i) {
      Outcome o;
      network::request({.url = server.url(QStringLiteral("/r%1").arg(i))}, o.listener());
      QVERIFY(o.waitEnded());
      QCOMPARE(o.ended(), 1);
      if (o.last().isError) {
        ++failed;
        QCOMPARE(o.last().status, 0);
      } else {
        QCOMPARE(o.last().response, QStringLiteral("/r%1").arg(i).toUtf8());
      }
      QTest::qWait(60);  // lets a close of the peer's arrive before the next request
    }
    QCOMPARE(failed, failures);
    QCOMPARE(server.requests.size(), received);
    QCOMPARE(perSocket.size(), connections);
    QCOMPARE(network::pendingCount(), 0);
  }

  // Many requests at once reach the host together, not a few at a time, each with its own
  // reply; the next ones go on the same connections.
  void manyRequestsInFlight() {
    constexpr int n = network::http1::kConnectionsPerHost;
    LocalServer server;
    server.setResponder([&](Received&) {
      if (server.requests.size() < n) return;  // held until all of the first are in
      if (server.requests.size() == n)
        for (Received& r : server.requests) LocalServer::send(r, keptReply(200, r.target), false);
      else
        LocalServer::send(server.requests.last(), keptReply(200, server.requests.last().target), false);
    });
    for (int round = 0; round < 2; ++round) {
      QList<std::shared_ptr<Outcome>> outcomes;
      for (int i = 0; i < n; ++i) {
        outcomes << std::make_shared<Outcome>();
        network::request({.method = i % 2 ? "POST" : "GET",
                          .url = server.url(QStringLiteral("/%1/%2").arg(round).arg(i)),
                          .body = i % 2 ? QByteArray("{}") : QByteArray()},
                         outcomes.last()->listener());
      }
      for (int i = 0; i < n; ++i) {
        QVERIFY2(outcomes[i]->waitEnded(10000), qPrintable(QString::number(server.requests.size())));
        QCOMPARE(outcomes[i]->ended(), 1);
        QCOMPARE(outcomes[i]->last().response, QStringLiteral("/%1/%2").arg(round).arg(i).toUtf8());
      }
    }
    QSet<QTcpSocket*> sockets;
    for (const Received& r : server.requests) sockets.insert(r.socket);
    QCOMPARE(sockets.size(), n);
  }

  void hostTests() {
    LocalServer server;
    QVERIFY(network::isReachable(QStringLiteral("127.0.0.1:%1").arg(server.port())));
    QVERIFY(network::isReachable(server.url("/")));
    const quint16 closed = LocalServer::closedPort();
    QVERIFY(!network::isReachable(QStringLiteral("127.0.0.1:%1").arg(closed)));
    QVERIFY(!network::isReachable(QString()));
    network::desktop::setConnectivityProbe(QStringLiteral("127.0.0.1:%1").arg(server.port()));
    QVERIFY(network::isConnected());
    network::desktop::setConnectivityProbe(QStringLiteral("127.0.0.1:%1").arg(closed));
    QVERIFY(!network::isConnected());
    network::desktop::setConnectivityProbe(QString());
  }
};

QTEST_MAIN(NetworkTest)
#include "test_network.moc"
