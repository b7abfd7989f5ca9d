// The configuration's servers: an address and a port that name different servers are
// refused with a line naming both, an address left out is made from its port, and the
// configurations the scripts start servers from (the repo's own) are accepted.
#include <QtTest>

#include <QJsonDocument>
#include <QTemporaryDir>

#include "config.h"
#include "platform/log.h"
#include "support/desktop.h"
#include "support/driver.h"

namespace {

// Loads `json` as a configuration file; the lines the loader logged go to `logged`.
bool loadText(const QByteArray& json, QStringList& logged) {
  // Being static, the folder lasts until the program ends. The calls share one config.json in it,
  // and Truncate drops what an earlier, longer text would leave behind.
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("config.json"));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  f.write(json);
  // The text must be on disk before load() opens the same path.
  f.close();
  platform::log::desktop::setSink([&logged](const QString& line) { logged << line; });
  const bool ok = varnelle::config::load(path);
  // The sink refers to the caller's list, so it must not outlive this call.
  platform::log::desktop::setSink(nullptr);
  return ok;
}

}  // namespace

// Feeds small JSON texts to the configuration loader through loadText() and checks both its answer
// and the lines it logs. An accepted text is judged by one value read back with config::value(), a
// refused one by the single line that explains it. The configurations in real use must load
// without logging anything.
class ConfigTest : public QObject {
  Q_OBJECT

 private slots:
  void addressesAndPorts_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("path");      // the value read back after loading
    QTest::addColumn<QString>("expected");  // that value, or the words the refusal names

    // Builds a configuration with a single section, so the loader has just that one server to
    // judge.
    const auto one = [](const char* section, const QJsonObject& server) {
      return QJsonDocument(QJsonObject{{QLatin1String(section), server}}).toJson();
    };
    QTest::newRow("both agree") << one("backend", {{"serverURL", "http://127.0.0.1:41370/parse/"}, {"port", 41370}})
                                << true << "backend.serverURL"
                                << "http://127.0.0.1:41370/parse/";
    QTest::newRow("port moved alone") << one("backend",
                                             {{"serverURL", "http://127.0.0.1:41370/parse/"}, {"port", 13999}})
                                      << false << ""
                                      << "backend.serverURL (http://127.0.0.1:41370/parse/) and backend.port (13999)";
    QTest::newRow("relay disagrees") << one("pushRelay", {{"host", "ws://127.0.0.1:41090"}, {"port", 41091}}) << false
                                     << ""
                                     << "pushRelay.host (ws://127.0.0.1:41090) and pushRelay.port (41091)";
    // The address names no port, so the 80 that http implies is compared with 8080 and the two
    // disagree.
    QTest::newRow("default port of the scheme")
        << one("contentServer", {{"host", "http://files.example"}, {"port", 8080}}) << false << ""
        << "contentServer.port (8080)";
    QTest::newRow("port alone makes the address")
        << one("socialSandbox", {{"port", 41091}}) << true << "socialSandbox.host"
        << "http://127.0.0.1:41091";
    // The address made for the backend also ends in /parse/, while the socialSandbox one above has
    // no path.
    QTest::newRow("backend port alone") << one("backend", {{"port", 41370}}) << true << "backend.serverURL"
                                        << "http://127.0.0.1:41370/parse/";
    QTest::newRow("address alone gives the port")
        << one("pushRelay", {{"host", "ws://127.0.0.1:41090"}}) << true << "pushRelay.port"
        << "41090";
    // Without a port setting there is nothing to disagree with, and the address stays as written.
    QTest::newRow("a remote server without a port")
        << one("backend", {{"serverURL", "https://api.example/parse/"}}) << true << "backend.serverURL"
        << "https://api.example/parse/";
    // The digits match the address, so only the type can be wrong: the port is the string "1", not
    // a number.
    QTest::newRow("port not a number") << one("backend", {{"serverURL", "http://127.0.0.1:1/parse/"}, {"port", "1"}})
                                       << false << ""
                                       << "backend.port is not a port number";
  }
  void addressesAndPorts() {
    QFETCH(QByteArray, json);
    QFETCH(bool, accepted);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QStringList logged;
    QCOMPARE(loadText(json, logged), accepted);
    if (accepted) {
      const QJsonValue v = varnelle::config::value(path);
      // toString() gives an empty string for a JSON number, so a port such as 41090 is turned into
      // text through toInt() first.
      QCOMPARE(v.isDouble() ? QString::number(v.toInt()) : v.toString(), expected);
    } else {
      // One fault gives exactly one line, so a refusal that is logged twice fails too.
      QCOMPARE(logged.size(), 1);
      QVERIFY2(logged.first().contains(expected), qPrintable(logged.first()));
      QVERIFY2(logged.first().contains("config.json"), "the line names the file");
    }
  }

  // The configurations the scripts and the tests run with load as they are.
  void shippedConfigurationsLoad() {
    QStringList logged;
    platform::log::desktop::setSink([&logged](const QString& line) { logged << line; });
    QVERIFY(varnelle::config::load(QString::fromLocal8Bit(qgetenv("VARNELLE_SOURCE_DIR")) + "/config/varnelle.json"));
    // An empty path is accepted as well, and silently.
    QVERIFY(varnelle::config::load(QString()));
    QVERIFY(varnelle::config::load(testsupport::configFile()));
    platform::log::desktop::setSink(nullptr);
    // Being accepted is not enough: a configuration that loads but logs a complaint fails here.
    QVERIFY2(logged.isEmpty(), qPrintable(logged.join('\n')));
  }
};

QTEST_GUILESS_MAIN(ConfigTest)
#include "test_config.moc"
