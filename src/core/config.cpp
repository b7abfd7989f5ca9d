#include "config.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include "platform/log.h"
#include "platform/storage.h"

// The resource of a static library is registered by hand, outside any namespace.
static void initEmbedded() { Q_INIT_RESOURCE(embedded); }

namespace varnelle::config {
namespace {
QJsonObject g_config;

// Each server whose address the app dials, written beside the port the server listens on.
struct Server {
  const char* section;
  const char* address;
  const char* made;  // the address made from a port (%1) that is written alone
};
constexpr Server kServers[] = {
    {"backend", "serverURL", "http://127.0.0.1:%1/parse/"},
    {"contentServer", "host", "http://127.0.0.1:%1"},
    {"pushRelay", "host", "ws://127.0.0.1:%1"},
    {"socialSandbox", "host", "http://127.0.0.1:%1"},
};

// The port an address names, written or by its scheme; -1 when it names none.
int portOf(const QString& address) {
  const QUrl url(address);
  if (!url.isValid() || url.scheme().isEmpty()) return -1;
  const QString scheme = url.scheme();
  const int byScheme = scheme == QLatin1String("http") || scheme == QLatin1String("ws")     ? 80
                       : scheme == QLatin1String("https") || scheme == QLatin1String("wss") ? 443
                                                                                            : -1;
  return url.port(byScheme);
}

// The servers listen on the ports and the app dials the addresses, so the two must name
// the same server: a configuration whose address and port disagree is refused, naming both
// (the scripts' reader, scripts/config.js, refuses it alike). An address left out is made
// from its port, a port left out is read from its address.
bool settleAddresses(QJsonObject& c, const QString& file) {
  for (const Server& s : kServers) {
    const QString section = QLatin1String(s.section), key = QLatin1String(s.address);
    QJsonObject o = c.value(section).toObject();
    if (o.isEmpty()) continue;
    const QJsonValue port = o.value(QStringLiteral("port"));
    const QString address = o.value(key).toString();
    if (!port.isUndefined() && !port.isNull() && !port.isDouble()) {
      platform::print(QStringLiteral("config: %1: %2.port is not a port number").arg(file, section));
      return false;
    }
    if (port.isDouble() && !address.isEmpty()) {
      if (portOf(address) != port.toInt()) {
        platform::print(QStringLiteral("config: %1: %2.%3 (%4) and %2.port (%5) name different servers; make them "
                                       "agree, or leave out %2.%3")
                            .arg(file, section, key, address)
                            .arg(port.toInt()));
        return false;
      }
    } else if (port.isDouble()) {
      o.insert(key, QString::fromLatin1(s.made).arg(port.toInt()));
    } else if (!address.isEmpty() && portOf(address) > 0) {
      o.insert(QStringLiteral("port"), portOf(address));
    }
    c.insert(section, o);
  }
  return true;
}
}  // namespace

bool load(const QString& path) {
  // The built-in configuration lives in the app library's resources.
  static const bool registered = (initEmbedded(), true);
  (void)registered;
  QFile f(path.isEmpty() ? QStringLiteral(":/varnelle/varnelle.json") : path);
  if (!f.open(QIODevice::ReadOnly)) {
    platform::print(QStringLiteral("config: cannot open %1").arg(f.fileName()));
    return false;
  }
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
  if (!doc.isObject()) {
    platform::print(QStringLiteral("config: %1 is not a JSON object").arg(f.fileName()));
    return false;
  }
  QJsonObject c = doc.object();
  if (!settleAddresses(c, f.fileName())) return false;
  g_config = c;
  return true;
}

const QJsonObject& raw() {
  if (g_config.isEmpty()) load();
  return g_config;
}

// Calling toObject() on a non-object gives an empty object, so a broken path ends as Undefined
// instead of failing. Keys that contain a dot can't be reached this way.
QJsonValue value(const QString& dottedPath) {
  QJsonValue v = raw();
  for (const QString& part : dottedPath.split(QLatin1Char('.'))) v = v.toObject().value(part);
  return v;
}

double contentWidthFor(const QString& model) {
  // The model is looked up as a whole key, not joined to the path, so a dot in its name does no
  // harm.
  const QJsonValue special = value(QStringLiteral("content.widthForModel")).toObject().value(model);
  if (special.isDouble()) return special.toDouble();
  return value(QStringLiteral("content.width")).toDouble(320);
}

// Keeps the screen's proportions: a width of 320 on 720 x 1280 pixels gives 320 * 1280 / 720,
// about 568.9. The pixel width must not be 0.
double contentHeightFor(const QString& model, QSize px) {
  return contentWidthFor(model) * double(px.height()) / double(px.width());
}

QString scaleMode() { return value(QStringLiteral("content.scale")).toString(QStringLiteral("letterBox")); }
QString xAlign() { return value(QStringLiteral("content.xAlign")).toString(QStringLiteral("center")); }
QString yAlign() { return value(QStringLiteral("content.yAlign")).toString(QStringLiteral("center")); }

std::vector<std::pair<QString, double>> imageSuffixes() {
  std::vector<std::pair<QString, double>> out;
  const QJsonObject o = value(QStringLiteral("content.imageSuffix")).toObject();
  for (auto it = o.begin(); it != o.end(); ++it) out.emplace_back(it.key(), it.value().toDouble());
  // The JSON object iterates by key, so the pairs are sorted here to run from the smallest scale
  // to the largest.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return out;
}

QStringList iosNotificationTypes() {
  QStringList out;
  for (const QJsonValue& v : value(QStringLiteral("notification.iphone.types")).toArray()) out << v.toString();
  return out;
}

QString pushSenderNumber() { return value(QStringLiteral("notification.google.projectNumber")).toString(); }
QString appName() { return value(QStringLiteral("app.name")).toString(QStringLiteral("Varnelle")); }
QString appVersion() { return value(QStringLiteral("app.version")).toString(); }
QString packageId() { return value(QStringLiteral("app.packageId")).toString(); }
QString appVersionNo() { return value(QStringLiteral("app.appVersionNo")).toString(QStringLiteral("3.0")); }
QString backendURL() { return value(QStringLiteral("backend.serverURL")).toString(); }
QString applicationId() { return value(QStringLiteral("backend.applicationId")).toString(); }
QString restApiKey() { return value(QStringLiteral("backend.restApiKey")).toString(); }
QString contentHost() { return value(QStringLiteral("contentServer.host")).toString(); }
QString facebookAppId() { return value(QStringLiteral("facebook.appId")).toString(); }
QString facebookAppLink() { return value(QStringLiteral("facebook.appLink")).toString(); }
QString shareLink() { return value(QStringLiteral("shareLink")).toString(); }
QString feedbackEmail() { return value(QStringLiteral("feedbackEmail")).toString(); }
QString storePage(const QString& platform) {
  return value(platform == QLatin1String("ios") ? QStringLiteral("store.appPageApple")
                                                : QStringLiteral("store.appPageGoogle"))
      .toString();
}

QString otherAppPage(const QString& name, const QString& platform) {
  for (const QJsonValue& app : value(QStringLiteral("store.otherApps")).toArray())
    if (app.toObject().value(QStringLiteral("name")).toString() == name)
      return app.toObject()
          .value(platform == QLatin1String("ios") ? QStringLiteral("apple") : QStringLiteral("google"))
          .toString();
  return {};
}

namespace {
bool isDeviceToken(const QByteArray& text) {
  static const QRegularExpression hex64(QStringLiteral("^[0-9a-f]{64}$"));
  return hex64.match(QString::fromLatin1(text)).hasMatch();
}

QByteArray readToken(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.read(128).trimmed() : QByteArray();
}
}  // namespace

QString simulatorDeviceToken() {
  // The configured value only says that the simulator has pushes; the token itself is the
  // folder's own secret, which anyone who knew the configuration and the folder's path
  // could otherwise compute, and then bind or read that device's pushes.
  if (value(QStringLiteral("push.simulatorDeviceToken")).toString().isEmpty()) return {};
  const QString documents = platform::storage::folder(platform::Folder::Documents);
  if (documents.isEmpty()) return {};
  const QString path = QDir(documents).filePath(QStringLiteral("simulatorDeviceToken"));
  QByteArray token = readToken(path);
  if (isDeviceToken(token)) return QString::fromLatin1(token);
  quint32 words[8];
  QRandomGenerator::system()->fillRange(words);
  const QByteArray fresh = QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
  if (!platform::storage::writeFileAtomically(path, fresh + '\n', true)) {
    platform::print(QStringLiteral("push: the simulator's device token could not be stored in %1").arg(path));
    return {};
  }
  // Another simulator on the same folder may have stored its own at the same moment: the
  // one on disk is the device's.
  token = readToken(path);
  return QString::fromLatin1(isDeviceToken(token) ? token : fresh);
}

}  // namespace varnelle::config
