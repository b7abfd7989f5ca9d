#pragma once
// The desktop push stand-in's connection to the relay: a WebSocket client for plain ws://
// addresses over a TCP socket, no more than the relay speaks. The relay is local and plain,
// and a client of our own keeps the TLS libraries, which a general WebSocket class loads for
// any address, out of the process.
//
// It speaks the opening handshake (and checks the server's answer to its key), sends masked
// text frames, puts fragmented messages together, answers pings and closes. A handshake
// that is refused or answered wrongly, a frame that breaks the protocol and a message over
// the hard limit end the connection; so does the end of the TCP connection. Every callback
// comes from the event loop, on the socket's signals.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace platform::push {

class RelaySocket : public QObject {
 public:
  struct Handlers {
    std::function<void()> connected;
    // A whole text message, its bytes valid UTF-8.
    std::function<void(const QByteArray&)> text;
    // A message that was not kept: a binary one, or a text over the message limit (its
    // fragments are counted, not kept).
    std::function<void(qint64 bytes)> droppedBinary;
    std::function<void(qint64 bytes)> droppedOversized;
    // The connection is over, or never opened: closeCode is the code of the peer's close
    // frame, 0 without one; why says what ended it.
    std::function<void(int closeCode, const QString& why)> ended;
  };

  // messageLimit: text messages over it are dropped; hardLimit: a message over it ends the
  // connection (code 1009), as a peer that sends that much is not the relay.
  RelaySocket(Handlers handlers, qint64 messageLimit, qint64 hardLimit);

  // Opens ws://host:port/path?query; any other scheme ends at once (from the event loop).
  void open(const QUrl& url);
  bool isOpen() const { return state_ == State::Open; }
  void sendText(const QByteArray& utf8);
  // The closing handshake: a close frame goes out after what was sent before, the peer's
  // answer (or a short wait) ends the connection.
  void close(int code = 1000);
  // Drops the connection at once, with no callback.
  void abort();

 private:
  enum class State { Idle, Connecting, Handshake, Open, Closing };

  void onTcpConnected();
  void onReadyRead();
  void onTcpDisconnected();
  void onTcpError();
  bool readHandshake();
  // Reads every whole frame buffered; false when the connection was ended.
  bool readFrames();
  bool handleFrame(int opcode, bool fin, const QByteArray& payload);
  void sendFrame(int opcode, const QByteArray& payload);
  void fail(int code, const QString& why);
  void finish(int closeCode, const QString& why);

  Handlers handlers_;
  qint64 messageLimit_, hardLimit_;
  QTcpSocket socket_;
  QTimer closeWait_;
  State state_ = State::Idle;
  QByteArray key_, buffer_;
  // The message being put together from fragments: its opcode (0: none), its size so far
  // and, while within the limit of its kind, its bytes.
  int messageOpcode_ = 0;
  qint64 messageBytes_ = 0;
  QByteArray message_;
  int peerCloseCode_ = 0;
  QString closeWhy_;
};

}  // namespace platform::push
