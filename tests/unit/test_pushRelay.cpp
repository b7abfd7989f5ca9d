// The push stand-in's own WebSocket client, against a relay of the test's own that speaks
// the protocol byte by byte (fragments, pings, closes, oversized and broken frames, wrong
// handshakes), and against the backend's relay, with no TLS library loaded for it.
#include <QtTest>

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTcpSocket>

#include "config.h"
#include "platform/log.h"
#include "platform/push.h"
#include "platform/runtime.h"
#include "support/desktop.h"
#include "support/driver.h"
#include "support/engine.h"
#include "support/modules.h"
#include "support/pushStandIn.h"

using namespace platform;

namespace {

// Builds one unmasked frame, as a server sends it. The first byte holds the FIN bit and the
// opcode, so a final text frame starts with 0x81. With fin false the message stays open until a
// frame with opcode 0 and fin set ends it.
QByteArray frame(int opcode, const QByteArray& payload, bool fin = true) {
  QByteArray f;
  f += char((fin ? 0x80 : 0) | opcode);
  const qint64 n = payload.size();
  // The payload size picks the length form. Up to 125 it fits in the second byte; 300 is written
  // as 126, 1, 44; from 65536 on, 127 and eight bytes follow, highest byte first.
  if (n < 126) {
    f += char(n);
  } else if (n <= 0xFFFF) {
    f += char(126);
    f += char(n >> 8);
    f += char(n & 0xFF);
  } else {
    f += char(127);
    for (int shift = 56; shift >= 0; shift -= 8) f += char((quint64(n) >> shift) & 0xFF);
  }
  return f + payload;
}

QByteArray notification(const QByteArray& id, const QByteArray& alert) {
  return "{\"id\":\"" + id + "\",\"payload\":{\"alert\":\"" + alert + "\"}}";
}

// A close payload begins with the code in network byte order: 1000 becomes the bytes 3 and 232.
QByteArray closeCode(int code) { return QByteArray(1, char(code >> 8)) + char(code & 0xFF); }
QByteArray closeFrame(int code) { return frame(0x8, closeCode(code)); }

// One frame read from the device, with its payload already unmasked. The FIN bit is not kept.
struct ClientFrame {
  int opcode = 0;
  QByteArray payload;
};

// A relay that answers the opening request as told and then sends the bytes it is given.
// It reads the device's frames and fails the test on one that is not masked.
class OddRelay : public QObject {
 public:
  // WrongAccept still answers 101 but with a hash that does not fit the key, Refused answers 400
  // and hangs up, and NotUpgrade answers 101 with another protocol in the Upgrade header.
  enum class Answer { Good, WrongAccept, Refused, NotUpgrade };
  Answer answer = Answer::Good;
  // Sent after the answer on every connection.
  QByteArray afterHandshake;
  // Frames from all connections in order of arrival, so an index such as received[0] counts across
  // reconnects.
  QList<ClientFrame> received;
  // One entry for each complete opening request, including those that are refused. The tests use
  // its size as the number of connection attempts.
  QList<QByteArray> requests;
  bool unmaskedFrame = false;
  QPointer<QTcpSocket> peer;

  // Port 0 lets the system choose a free port, so address() is of use only after listen() has
  // succeeded.
  bool listen() {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        peer = s;
        buffers_[s].clear();
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
      }
    });
    return server_.listen(QHostAddress::LocalHost, 0);
  }
  QString address() const { return QStringLiteral("ws://127.0.0.1:%1").arg(server_.serverPort()); }
  // True once a text frame with exactly this payload has arrived on any connection.
  bool sawText(const QByteArray& text) const {
    return std::any_of(received.begin(), received.end(),
                       [&](const ClientFrame& f) { return f.opcode == 1 && f.payload == text; });
  }

 private:
  // Works in two phases for each socket: first the HTTP request, then frames. TCP may split or
  // join what the device wrote, so bytes collect in the socket's buffer and are removed only once
  // a whole request or frame is there.
  void onRead(QTcpSocket* s) {
    QByteArray& b = buffers_[s];
    b += s->readAll();
    if (!handshaken_.contains(s)) {
      const qsizetype end = b.indexOf("\r\n\r\n");
      if (end < 0) return;
      const QByteArray request = b.left(end);
      // Removes the request and its blank line but keeps what follows, because the first frames
      // may come in the same read. The stored request therefore has no line end after its last
      // header.
      b.remove(0, end + 4);
      requests << request;
      handshaken_.insert(s);
      QByteArray key;
      // Header names are compared in lower case, but the key is cut from the original line because
      // Base64 depends on case. The name with its colon is 18 characters long, and trimmed() also
      // takes off the carriage return left by the split.
      for (const QByteArray& line : request.split('\n'))
        if (line.toLower().startsWith("sec-websocket-key:")) key = line.mid(18).trimmed();
      // The WebSocket protocol defines the accept value as the Base64 SHA-1 of the key followed by
      // this fixed GUID.
      QByteArray accept =
          QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
      // Leaving out the GUID gives a value of the right form and length, so only a client that
      // really computes the hash notices the difference.
      if (answer == Answer::WrongAccept) accept = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toBase64();
      if (answer == Answer::Refused) {
        s->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        s->disconnectFromHost();
        return;
      }
      // The answer and the prepared frames go out in one write, so the device may find frames
      // directly behind the response headers and must not lose them.
      const QByteArray upgrade = answer == Answer::NotUpgrade ? "h2c" : "websocket";
      s->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: " + upgrade +
               "\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " + accept + "\r\n\r\n" + afterHandshake);
    }
    // The device's frames: always masked, never long here.
    while (b.size() >= 2) {
      const auto* p = reinterpret_cast<const uchar*>(b.constData());
      if (!(p[1] & 0x80)) unmaskedFrame = true;
      qsizetype n = p[1] & 0x7F, header = 2;
      // A length of 126 means that the real length is in the next two bytes, which may not have
      // arrived yet.
      if (n == 126) {
        if (b.size() < 4) return;
        n = (p[2] << 8) | p[3];
        header = 4;
      }
      // An incomplete frame stays in the buffer until the next readyRead. A payload of 5 bytes
      // needs 2 + 4 + 5 = 11 bytes before it is taken.
      if (b.size() < header + 4 + n) return;
      const QByteArray mask = b.mid(header, 4);
      QByteArray payload = b.mid(header + 4, n);
      // Masking is an XOR with the four key bytes in turn, so applying it again restores the
      // payload.
      for (qsizetype i = 0; i < n; ++i) payload[i] = char(payload[i] ^ mask[i % 4]);
      received << ClientFrame{p[0] & 0x0F, payload};
      b.remove(0, header + 4 + n);
    }
  }

  QTcpServer server_;
  // Input of each socket that has not been consumed yet.
  QHash<QTcpSocket*, QByteArray> buffers_;
  QSet<QTcpSocket*> handshaken_;
};

// Collects the alerts and log lines of one test. Create it before registerWith() so that the first
// lines are caught. Both callbacks hold this, so the destructor has to take them off again; the
// tests declare it after the relay, so it goes away first.
struct Received {
  QStringList alerts, log;
  int listener = 0;
  Received() {
    listener = push::addListener([this](const push::Event& e) {
      if (e.type == push::EventType::Remote) alerts << e.payload.value("alert").toString();
    });
    log::desktop::setSink([this](const QString& line) { log << line; });
  }
  ~Received() {
    push::removeListener(listener);
    log::desktop::setSink(nullptr);
  }
  // Counts the lines that contain the fragment, not the occurrences within a line.
  int logged(const QString& fragment) const {
    return int(std::count_if(log.begin(), log.end(), [&](const QString& l) { return l.contains(fragment); }));
  }
};

// Sets the relay and token before registering. The default token is the one the opening request is
// checked for in framesOnAnOpenConnection().
void registerWith(const QString& relay, const QString& token = QStringLiteral("0123456789abcdef")) {
  push::StandInSettings s;
  s.relay = relay;
  s.deviceToken = token;
  push::configureStandIn(s);
  push::registerForRemoteNotifications({"alert"});
}

}  // namespace

class TestPushRelay : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { testsupport::loadConfig(); }
  // Qt Test runs init() and cleanup() around every data row, so each row gets its own engine. The
  // exact connection counts in the tests rely on that. The short retry delays let several attempts
  // fit into the waits.
  void init() {
    testsupport::startEngine();
    push::standIn::setRetryDelays(50, 200);
  }
  void cleanup() { Runtime::destroy(); }

  // The backend's relay over plain ws://: no TLS library comes into the process for it.
  void noTlsLibraryForThePlainRelay() {
    QVERIFY2(!testsupport::runFile("push-relay.key").isEmpty(),
             "the push relay must be running (scripts/servers test-start)");
    Received r;
    // The process id in the token keeps two test runs at the same relay from using the same one.
    registerWith(varnelle::config::value(QStringLiteral("pushRelay.host")).toString(),
                 QStringLiteral("tls%1").arg(QCoreApplication::applicationPid()));
    QVERIFY2(QTest::qWaitFor([] { return push::standIn::connected(); }, 15000), qPrintable(r.log.join('\n')));
    // Leaves time after the connection for a library that would be loaded late to show up.
    QTest::qWait(200);
    for (const char* library : {"libssl.so", "libcrypto.so", "opensslbackend"})
      QVERIFY2(!testsupport::mapped(library), library);
  }

  // What the relay sends after the handshake, and what the device makes of it while the
  // connection stays open; the notification "ok" that follows always arrives.
  void framesOnAnOpenConnection_data() {
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<QStringList>("alerts");
    QTest::addColumn<QString>("logged");
    // A separate flag is needed because an empty pong is a valid expectation: the empty ping must
    // be answered too.
    QTest::addColumn<bool>("pinged");
    QTest::addColumn<QByteArray>("pong");

    // Cut after 5 and 15 bytes. Control frames may stand between the fragments of a message, so
    // the ping must be answered without disturbing the text being assembled.
    const QByteArray frag = notification("f", "in three parts");
    QTest::newRow("a text in fragments, a ping between them")
        << frame(0x1, frag.left(5), false) + frame(0x9, "mid") + frame(0x0, frag.mid(5, 10), false) +
               frame(0x0, frag.mid(15))
        << QStringList{"in three parts", "fine"} << QString() << true << QByteArray("mid");
    QTest::newRow("a ping") << frame(0x9, "are you there") << QStringList{"fine"} << QString() << true
                            << QByteArray("are you there");
    QTest::newRow("an empty ping") << frame(0x9, {}) << QStringList{"fine"} << QString() << true << QByteArray();
    QTest::newRow("a pong nobody asked for")
        << frame(0xA, "x") << QStringList{"fine"} << QString() << false << QByteArray();
    // The message is 71680 letters plus 35 bytes of JSON, 71715 in all. In the next row no
    // fragment is over 30000 bytes, so the limit has to be applied to the sum.
    const QByteArray big = notification("big", QByteArray(70 * 1024, 'a'));
    QTest::newRow("over 64 KB in fragments")
        << frame(0x1, big.left(30000), false) + frame(0x0, big.mid(30000, 30000), false) + frame(0x0, big.mid(60000))
        << QStringList{"fine"} << QStringLiteral("dropped a message of %1 bytes, over 65536").arg(big.size()) << false
        << QByteArray();
    QTest::newRow("over 64 KB in one frame, 64-bit length")
        << frame(0x1, big) << QStringList{"fine"} << QStringLiteral("over 65536") << false << QByteArray();
    // The JSON around the alert takes 36 bytes, which leaves 65500 letters for a message of
    // exactly 65536. That size is still accepted, and it already needs the 64-bit length form.
    QTest::newRow("exactly 64 KB") << frame(0x1,
                                            notification("edge",
                                                         QByteArray(64 * 1024 - notification("edge", "").size(), 'b')))
                                   << QStringList{QString(64 * 1024 - notification("edge", "").size(), 'b'), "fine"}
                                   << QString() << false << QByteArray();
    QTest::newRow("a binary message in fragments") << frame(0x2, "ab", false) + frame(0x0, "cd") << QStringList{"fine"}
                                                   << "dropped a binary message of 4 bytes" << false << QByteArray();
    QTest::newRow("not JSON") << frame(0x1, "{\"id\":") << QStringList{"fine"} << "not a JSON record" << false
                              << QByteArray();
  }
  void framesOnAnOpenConnection() {
    QFETCH(QByteArray, frames);
    QFETCH(QStringList, alerts);
    QFETCH(QString, logged);
    QFETCH(bool, pinged);
    QFETCH(QByteArray, pong);
    OddRelay relay;
    // The closing notification shows that the connection still works after the frames under test.
    relay.afterHandshake = frames + frame(0x1, notification("ok", "fine"));
    QVERIFY(relay.listen());
    Received r;
    registerWith(relay.address());
    QVERIFY(QTest::qWaitFor([&] { return r.alerts.size() >= alerts.size(); }, 10000));
    // The wait ends at the expected number of alerts; this comparison then checks their text and
    // order.
    QCOMPARE(r.alerts, alerts);
    if (!logged.isEmpty()) QCOMPARE(r.logged(logged), 1);
    // This wait is also a barrier: TCP keeps the order, so whatever the device sent before this
    // acknowledgement has been read by the relay as well.
    QVERIFY(QTest::qWaitFor([&] { return relay.sawText("{\"ack\":\"ok\"}"); }, 5000));
    if (pinged) {
      QVERIFY(std::any_of(relay.received.begin(), relay.received.end(),
                          [&](const ClientFrame& f) { return f.opcode == 0xA && f.payload == pong; }));
    }
    QVERIFY2(!relay.unmaskedFrame, "every frame of the device is masked");
    QVERIFY(push::standIn::connected());
    // One connection and no retry: a dropped message or an odd but legal frame must not cost the
    // connection.
    QCOMPARE(push::standIn::connections(), 1);
    QCOMPARE(r.logged("trying again"), 0);
    // The opening request as the relay reads it.
    const QByteArray request = relay.requests.value(0);
    QVERIFY2(request.startsWith("GET /?token=0123456789abcdef HTTP/1.1\r\n"), request.constData());
    QVERIFY(request.contains("\r\nSec-WebSocket-Version: 13"));
  }

  // A handshake answered wrongly, or a frame that breaks the protocol: the connection is
  // dropped and opened again with the usual wait, and a notification sent before the
  // fault is still delivered once.
  void faultsDropTheConnection_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<QString>("logged");
    // Whether the handshake succeeds, so that the connection counts as opened before the fault.
    QTest::addColumn<bool>("opens");

    const auto good = int(OddRelay::Answer::Good);
    QTest::newRow("a wrong Sec-WebSocket-Accept")
        << int(OddRelay::Answer::WrongAccept) << QByteArray() << "does not answer the key" << false;
    QTest::newRow("the upgrade refused") << int(OddRelay::Answer::Refused) << QByteArray()
                                         << "refused the handshake: HTTP/1.1 400 Bad Request" << false;
    QTest::newRow("not a WebSocket upgrade")
        << int(OddRelay::Answer::NotUpgrade) << QByteArray() << "not a WebSocket upgrade" << false;
    QByteArray masked = frame(0x1, "abcd");
    // Sets the mask bit and adds four bytes, because the receiver now takes the first four bytes
    // after the header as the key. The frame is complete, and its only fault is that a server sent
    // it masked.
    masked[1] = char(masked[1] | 0x80);
    QTest::newRow("a masked frame") << good << masked + QByteArray(4, '\0') << "a masked frame" << true;
    QTest::newRow("an unknown opcode") << good << frame(0x3, "x") << "unknown opcode 3" << true;
    QTest::newRow("reserved bits") << good << QByteArray("\xC1\x01x", 3) << "reserved bits" << true;
    QTest::newRow("a continuation outside a message")
        << good << frame(0x0, "x") << "continuation frame outside" << true;
    QTest::newRow("a new message inside a fragmented one")
        << good << frame(0x1, "a", false) + frame(0x1, "b") << "inside a fragmented one" << true;
    QTest::newRow("a fragmented ping") << good << frame(0x9, "a", false) << "control frame" << true;
    // Only a header is sent, so the device must refuse by the announced length and not wait for
    // the payload. The size argument is needed because the bytes contain zeros, where a plain
    // string would end.
    QTest::newRow("a frame over 1 MB") << good << QByteArray("\x81\x7f\x00\x00\x00\x00\x00\x20\x00\x00", 10)
                                       << "over 1048576" << true;
    QTest::newRow("a text that is not UTF-8") << good << frame(0x1, "{\"id\":\"\xff\"}") << "not UTF-8" << true;
    QTest::newRow("a close frame of one byte") << good << frame(0x8, "x") << "close frame of one byte" << true;
    QTest::newRow("a close, code 1001") << good << closeFrame(1001) << "closed the connection (code 1001)" << true;
  }
  void faultsDropTheConnection() {
    QFETCH(int, answer);
    QFETCH(QByteArray, frames);
    QFETCH(QString, logged);
    QFETCH(bool, opens);
    OddRelay relay;
    relay.answer = OddRelay::Answer(answer);
    // The notification goes in front of the fault in every row. After a wrong accept value or
    // upgrade it still follows the answer, and the device must ignore it.
    relay.afterHandshake = frame(0x1, notification("before", "before the fault")) + frames;
    QVERIFY(relay.listen());
    Received r;
    registerWith(relay.address());
    // Each attempt is refused or broken again: two attempts, each logged, each a new request.
    QVERIFY(QTest::qWaitFor([&] { return r.logged("trying again") >= 2 && relay.requests.size() >= 2; }, 10000));
    QVERIFY2(r.logged(logged) >= 1, qPrintable(r.log.join('\n')));
    QCOMPARE(push::standIn::connections() > 0, opens);
    // Each opened connection sends the same notification again, with the id "before". One alert
    // after two attempts means that the repeat was not delivered.
    QCOMPARE(r.alerts, opens ? QStringList{"before the fault"} : QStringList{});
    QVERIFY(!relay.unmaskedFrame);
  }

  // The relay's close is answered with its code; a close of a newer connection with the
  // token (4001) ends the connecting for good.
  void closeFromTheRelay_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("again");
    QTest::newRow("normal") << 1000 << true;
    QTest::newRow("replaced by another connection") << 4001 << false;
  }
  void closeFromTheRelay() {
    QFETCH(int, code);
    QFETCH(bool, again);
    OddRelay relay;
    relay.afterHandshake = closeFrame(code);
    QVERIFY(relay.listen());
    Received r;
    registerWith(relay.address());
    // The relay sends nothing but the close, so the first frame from the device has to be the
    // answer to it.
    QVERIFY(QTest::qWaitFor([&] { return !relay.received.isEmpty(); }, 5000));
    QCOMPARE(relay.received[0].opcode, 0x8);
    QCOMPARE(relay.received[0].payload, closeCode(code));
    if (again) {
      QVERIFY(QTest::qWaitFor([&] { return relay.requests.size() >= 2; }, 5000));
    } else {
      // Nothing can signal that a retry does not happen, so the test waits well beyond the retry
      // delays of 50 and 200 set in init().
      QTest::qWait(500);
      QCOMPARE(relay.requests.size(), 1);
      QCOMPARE(r.logged("took over"), 1);
    }
  }

  // The device closes (as the test control does): a close frame of 1000 goes out after the
  // acknowledgement before it, and it connects again.
  void closeFromTheDevice() {
    OddRelay relay;
    relay.afterHandshake = frame(0x1, notification("n1", "one"));
    QVERIFY(relay.listen());
    Received r;
    registerWith(relay.address());
    // Waiting for the acknowledgement first makes it received[0], so the close frame must be
    // received[1].
    QVERIFY(QTest::qWaitFor([&] { return relay.sawText("{\"ack\":\"n1\"}"); }, 5000));
    push::standIn::endConnection();
    QVERIFY(QTest::qWaitFor([&] { return relay.received.size() >= 2; }, 5000));
    QCOMPARE(relay.received[1].opcode, 0x8);
    QCOMPARE(relay.received[1].payload, QByteArray("\x03\xe8", 2));
    // The relay does not answer the close: the device gives up waiting and connects again.
    QVERIFY(QTest::qWaitFor([&] { return relay.requests.size() >= 2 && push::standIn::connections() == 2; }, 10000));
    // The second connection sends n1 as well, but only one alert is expected.
    QCOMPARE(r.alerts, QStringList{"one"});
  }
};

// Supplies main() with the application object that sockets and timers need. The class with
// Q_OBJECT is defined in this source file, so its moc output has to be included below.
QTEST_MAIN(TestPushRelay)
#include "test_pushRelay.moc"
