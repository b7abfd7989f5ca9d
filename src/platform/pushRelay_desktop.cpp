#include "platform/pushRelay_desktop.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <utility>

namespace platform::push {
namespace {

enum Opcode { Continuation = 0x0, Text = 0x1, Binary = 0x2, Close = 0x8, Ping = 0x9, Pong = 0xA };
// What the server must answer a key with, after the key (RFC 6455, 1.3).
constexpr char kAcceptGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// A server's answer to the opening request is a few hundred bytes; far more is not one.
constexpr qsizetype kMaxHandshakeBytes = 16 * 1024;
// How long an answer to our close frame is waited for.
constexpr int kCloseWaitMs = 2000;
constexpr int kProtocolError = 1002, kInvalidData = 1007, kTooBig = 1009;

QByteArray headerValue(const QList<QByteArray>& lines, const QByteArray& name) {
  for (const QByteArray& line : lines) {
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().toLower() == name) return line.mid(colon + 1).trimmed();
  }
  return {};
}

QByteArray closePayload(int code) {
  QByteArray p(2, Qt::Uninitialized);
  p[0] = char(code >> 8);
  p[1] = char(code & 0xFF);
  return p;
}

bool hasToken(const QByteArray& list, const QByteArray& token) {
  for (const QByteArray& part : list.split(','))
    if (part.trimmed().toLower() == token) return true;
  return false;
}

}  // namespace

RelaySocket::RelaySocket(Handlers handlers, qint64 messageLimit, qint64 hardLimit)
    : handlers_(std::move(handlers)), messageLimit_(messageLimit), hardLimit_(hardLimit) {
  closeWait_.setSingleShot(true);
  connect(&closeWait_, &QTimer::timeout, this, [this] { finish(peerCloseCode_, closeWhy_); });
  connect(&socket_, &QTcpSocket::connected, this, &RelaySocket::onTcpConnected);
  connect(&socket_, &QTcpSocket::readyRead, this, &RelaySocket::onReadyRead);
  connect(&socket_, &QTcpSocket::disconnected, this, &RelaySocket::onTcpDisconnected);
  connect(&socket_, &QTcpSocket::errorOccurred, this, &RelaySocket::onTcpError);
}

void RelaySocket::open(const QUrl& url) {
  abort();
  if (url.scheme() != QLatin1String("ws") || url.host().isEmpty()) {
    state_ = State::Connecting;
    const QString why = QStringLiteral("not a ws:// address: %1").arg(url.toString());
    QTimer::singleShot(0, this, [this, why] { finish(0, why); });
    return;
  }
  QByteArray nonce(16, Qt::Uninitialized);
  QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(nonce.data()), 4);
  key_ = nonce.toBase64();
  QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
  if (target.isEmpty()) target = "/";
  if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
  const int port = url.port(80);
  QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
  if (host.contains(':')) host = '[' + host + ']';
  if (port != 80) host += ':' + QByteArray::number(port);
  buffer_ = "GET " + target + " HTTP/1.1\r\nHost: " + host +
            "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key_ +
            "\r\nSec-WebSocket-Version: 13\r\n\r\n";
  state_ = State::Connecting;
  socket_.connectToHost(url.host(), quint16(port));
}

void RelaySocket::onTcpConnected() {
  state_ = State::Handshake;
  socket_.write(buffer_);
  buffer_.clear();
}

void RelaySocket::onReadyRead() {
  buffer_ += socket_.readAll();
  if (state_ == State::Handshake && !readHandshake()) return;
  if (state_ == State::Open || state_ == State::Closing) readFrames();
}

bool RelaySocket::readHandshake() {
  const qsizetype end = buffer_.indexOf("\r\n\r\n");
  if (end < 0) {
    if (buffer_.size() > kMaxHandshakeBytes) fail(0, QStringLiteral("the relay's answer to the handshake is too long"));
    return false;
  }
  const QList<QByteArray> lines = buffer_.left(end).split('\n');
  const QByteArray status = lines.value(0).trimmed();
  const QList<QByteArray> statusParts = status.split(' ');
  const QByteArray expected = QCryptographicHash::hash(key_ + kAcceptGuid, QCryptographicHash::Sha1).toBase64();
  QString wrong;
  if (statusParts.size() < 2 || !statusParts[0].startsWith("HTTP/1.1") || statusParts[1] != "101")
    wrong = QStringLiteral("the relay refused the handshake: %1").arg(QString::fromLatin1(status));
  else if (headerValue(lines, "upgrade").toLower() != "websocket" ||
           !hasToken(headerValue(lines, "connection"), "upgrade"))
    wrong = QStringLiteral("the relay's answer is not a WebSocket upgrade");
  else if (headerValue(lines, "sec-websocket-accept") != expected)
    wrong = QStringLiteral("the relay's Sec-WebSocket-Accept does not answer the key");
  if (!wrong.isEmpty()) {
    fail(0, wrong);
    return false;
  }
  buffer_.remove(0, end + 4);
  state_ = State::Open;
  if (handlers_.connected) handlers_.connected();
  // A handler may have closed or dropped the connection.
  return state_ == State::Open;
}

bool RelaySocket::readFrames() {
  while (state_ == State::Open || state_ == State::Closing) {
    const auto* b = reinterpret_cast<const uchar*>(buffer_.constData());
    const qsizetype have = buffer_.size();
    if (have < 2) return true;
    const bool fin = b[0] & 0x80;
    const int opcode = b[0] & 0x0F;
    if (b[0] & 0x70) {
      fail(kProtocolError, QStringLiteral("a frame with reserved bits set"));
      return false;
    }
    if (b[1] & 0x80) {
      fail(kProtocolError, QStringLiteral("a masked frame from the relay"));
      return false;
    }
    qint64 length = b[1] & 0x7F;
    qsizetype header = 2;
    if (length == 126) {
      if (have < 4) return true;
      length = (qint64(b[2]) << 8) | b[3];
      header = 4;
    } else if (length == 127) {
      if (have < 10) return true;
      if (b[2] & 0x80) {
        fail(kProtocolError, QStringLiteral("a frame length over 63 bits"));
        return false;
      }
      length = 0;
      for (int i = 2; i < 10; ++i) length = (length << 8) | b[i];
      header = 10;
    }
    if (opcode >= Close && (!fin || length > 125)) {
      fail(kProtocolError, QStringLiteral("a fragmented or long control frame"));
      return false;
    }
    if (length > hardLimit_ || (opcode < Close && messageBytes_ + length > hardLimit_)) {
      fail(kTooBig, QStringLiteral("a message over %1 bytes").arg(hardLimit_));
      return false;
    }
    if (have - header < length) return true;
    const QByteArray payload = buffer_.mid(header, length);
    buffer_.remove(0, header + length);
    if (!handleFrame(opcode, fin, payload)) return false;
  }
  return false;
}

bool RelaySocket::handleFrame(int opcode, bool fin, const QByteArray& payload) {
  switch (opcode) {
    case Ping:
      if (state_ == State::Open) sendFrame(Pong, payload);
      return true;
    case Pong:
      return true;
    case Close: {
      if (payload.size() == 1) {
        fail(kProtocolError, QStringLiteral("a close frame of one byte"));
        return false;
      }
      const auto* p = reinterpret_cast<const uchar*>(payload.constData());
      peerCloseCode_ = payload.size() >= 2 ? (p[0] << 8) | p[1] : 1005;
      if (state_ == State::Open) {
        // The peer began: its code goes back, and the peer closes the TCP connection.
        closeWhy_ = QStringLiteral("the relay closed the connection (code %1)").arg(peerCloseCode_);
        sendFrame(Close, payload.left(2));
        state_ = State::Closing;
      }
      socket_.disconnectFromHost();
      if (!closeWait_.isActive()) closeWait_.start(kCloseWaitMs);
      return false;
    }
    case Text:
    case Binary:
      if (messageOpcode_ != 0) {
        fail(kProtocolError, QStringLiteral("a new message inside a fragmented one"));
        return false;
      }
      messageOpcode_ = opcode;
      messageBytes_ = 0;
      message_.clear();
      break;
    case Continuation:
      if (messageOpcode_ == 0) {
        fail(kProtocolError, QStringLiteral("a continuation frame outside a message"));
        return false;
      }
      break;
    default:
      fail(kProtocolError, QStringLiteral("a frame of the unknown opcode %1").arg(opcode));
      return false;
  }
  messageBytes_ += payload.size();
  // Only a text within the limit is worth its bytes.
  if (messageOpcode_ == Text && messageBytes_ <= messageLimit_) message_ += payload;
  if (!fin) return true;
  const int kind = messageOpcode_;
  const qint64 bytes = messageBytes_;
  QByteArray text = std::exchange(message_, QByteArray());
  messageOpcode_ = 0;
  messageBytes_ = 0;
  if (state_ != State::Open) return true;
  if (kind == Binary) {
    if (handlers_.droppedBinary) handlers_.droppedBinary(bytes);
  } else if (bytes > messageLimit_) {
    if (handlers_.droppedOversized) handlers_.droppedOversized(bytes);
  } else {
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoding is lazy: only the conversion looks at the bytes.
    const QString decoded = utf8.decode(text);
    if (utf8.hasError()) {
      fail(kInvalidData, QStringLiteral("a text message that is not UTF-8"));
      return false;
    }
    if (handlers_.text) handlers_.text(text);
  }
  return state_ == State::Open;
}

void RelaySocket::sendFrame(int opcode, const QByteArray& payload) {
  QByteArray frame;
  frame.reserve(payload.size() + 14);
  frame += char(0x80 | opcode);
  const qsizetype n = payload.size();
  if (n < 126) {
    frame += char(0x80 | n);
  } else if (n <= 0xFFFF) {
    frame += char(0x80 | 126);
    frame += char(n >> 8);
    frame += char(n & 0xFF);
  } else {
    frame += char(0x80 | 127);
    for (int shift = 56; shift >= 0; shift -= 8) frame += char((quint64(n) >> shift) & 0xFF);
  }
  // Every frame of a client is masked, with a new key each time.
  const quint32 maskKey = QRandomGenerator::global()->generate();
  const char mask[4] = {char(maskKey >> 24), char(maskKey >> 16), char(maskKey >> 8), char(maskKey)};
  frame.append(mask, 4);
  const qsizetype start = frame.size();
  frame += payload;
  for (qsizetype i = 0; i < n; ++i) frame[start + i] = char(frame[start + i] ^ mask[i % 4]);
  socket_.write(frame);
}

void RelaySocket::sendText(const QByteArray& utf8) {
  if (state_ == State::Open) sendFrame(Text, utf8);
}

void RelaySocket::close(int code) {
  if (state_ == State::Connecting || state_ == State::Handshake) {
    abort();
    finish(0, QStringLiteral("closed before it opened"));
    return;
  }
  if (state_ != State::Open) return;
  sendFrame(Close, closePayload(code));
  state_ = State::Closing;
  closeWhy_ = QStringLiteral("closed by the device");
  closeWait_.start(kCloseWaitMs);
}

void RelaySocket::abort() {
  closeWait_.stop();
  state_ = State::Idle;
  socket_.abort();
  buffer_.clear();
  message_.clear();
  messageOpcode_ = 0;
  messageBytes_ = 0;
  peerCloseCode_ = 0;
  closeWhy_.clear();
}

void RelaySocket::fail(int code, const QString& why) {
  // A broken frame is answered with a close frame before the connection drops, as a
  // courtesy to the peer's log; nothing is waited for.
  if (code != 0 && state_ == State::Open) sendFrame(Close, closePayload(code));
  socket_.flush();
  finish(0, why);
}

void RelaySocket::onTcpDisconnected() {
  if (state_ == State::Closing) {
    finish(peerCloseCode_, closeWhy_);
    return;
  }
  finish(0, QStringLiteral("the relay dropped the connection"));
}

void RelaySocket::onTcpError() {
  // An open connection that breaks also disconnects; one that never opened ends here.
  if (state_ == State::Connecting) finish(0, socket_.errorString());
}

void RelaySocket::finish(int closeCode, const QString& why) {
  if (state_ == State::Idle) return;
  // why may be closeWhy_, which the abort clears.
  const QString reason = why;
  abort();
  if (handlers_.ended) handlers_.ended(closeCode, reason);
}

}  // namespace platform::push
