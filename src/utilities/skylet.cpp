/*
 * Turns method calls into HTTP requests to a Parse backend and hands each reply to the caller's
 * callback. A request method checks its path words, then send, or uploadFile for a file body,
 * starts the network call and queues its id with the callback. Network events arrive in
 * onResponse, which finds the queue entry by that id, decodes the body and builds the event. Calls
 * that fail a check go to refuse and never enter the queue. A successful reply can replace
 * sessionToken_, which later requests then carry.
 */
#include "utilities/skylet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>

#include "config.h"
#include "platform/log.h"
#include "platform/network.h"
#include "platform/runtime.h"
#include "settingsKeys.h"

namespace varnelle {
using namespace platform;

namespace {

const QString kHidden = QStringLiteral("(hidden)");

// A copy of a reply for the log, without the secrets it may carry.
QJsonValue redacted(const QJsonValue& v) {
  // Works on a copy, so the reply given to the callback keeps its token. The walk goes down
  // through nested objects and arrays: a sessionToken inside an element of a results list is
  // masked too.
  if (v.isObject()) {
    QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
      if (it.key() == QLatin1String("sessionToken") || it.key() == QLatin1String("password"))
        it.value() = kHidden;
      else
        it.value() = redacted(it.value());
    }
    return o;
  }
  if (v.isArray()) {
    QJsonArray a = v.toArray();
    for (auto it = a.begin(); it != a.end(); ++it) *it = redacted(*it);
    return a;
  }
  return v;
}

QString jsonText(const QJsonValue& v) {
  if (v.isObject()) return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
  if (v.isArray()) return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
  // A string goes out bare, without JSON quotes, so a query value reads order=score. Strings
  // inside an object or array keep their quotes, since the whole record is written as JSON above.
  if (v.isString()) return v.toString();
  if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  if (v.isDouble()) {
    const double d = v.toDouble();
    // Whole numbers print as plain digits: 10.0 gives 10 and 1000000 gives 1000000, where the g
    // format could switch to an exponent. A fraction such as 0.5 goes on to the shortest text that
    // reads back as the same double.
    if (d == double(qint64(d))) return QString::number(qint64(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
  }
  return QStringLiteral("null");
}

// "key=value&…" with every key and value percent-encoded; `where` and other records as JSON.
QByteArray queryText(const QJsonObject& query) {
  QByteArray out;
  // QJsonObject iterates in key order, so the text does not depend on the order of insertion:
  // limit 10 and skip 20 always give limit=10&skip=20.
  for (auto it = query.begin(); it != query.end(); ++it) {
    if (!out.isEmpty()) out += '&';
    out += network::encodeComponent(it.key()) + '=' + network::encodeComponent(jsonText(it.value()));
  }
  return out;
}

// One path segment made from data: encoded, and never empty, "." or "..".
std::optional<QByteArray> segment(const QString& s) {
  // An empty segment would turn "users/" plus an id into the address of the whole collection, and
  // dot segments can be resolved away so that the path points elsewhere. Callers must test the
  // result before using it.
  if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..")) return std::nullopt;
  return network::encodeComponent(s);
}

QString badSegment(const QString& s) { return QStringLiteral("\"%1\" cannot name a backend object").arg(s); }

// The content type of an upload: the first of these texts found anywhere in the name.
QByteArray contentTypeOf(const QString& name) {
  static const std::pair<const char*, const char*> table[] = {
      {".txt", "text/plain"},      {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".png", "image/png"},
      {".mov", "video/quicktime"}, {".mp4", "video/mp4"},  {".m4v", "video/x-m4v"},
  };
  // The table holds lower-case texts, so IMG.PNG matches .png only after lowering. With no match
  // the type is empty, and uploadFile then sends no Content-Type header.
  const QString lower = name.toLower();
  for (const auto& [text, type] : table)
    if (lower.contains(QLatin1String(text))) return type;
  return {};
}

QByteArray bodyOf(const QJsonObject& fields) { return QJsonDocument(fields).toJson(QJsonDocument::Compact); }

const QString kMustLogIn = QStringLiteral("User must be logged in first, sessionToken cannot be nil.");

}  // namespace

Skylet::Skylet() {
  setEndpoint(config::backendURL());
  if (!box_.load()) box_.save();  // an empty store on the first start
  // The stored token is taken up at start, so requests can go on under an earlier session without
  // a new sign-in.
  sessionToken_ = storedText(keys::session::sessionToken);
}

Skylet::~Skylet() {
  // The app ends: replies still under way have no one left to receive them.
  for (const RequestEntry& entry : std::as_const(requestQueue_)) network::cancel(entry.requestId);
}

// Must run before the first request: both values are read into the headers each time a request is
// built, and they are empty until then.
void Skylet::init(const QString& applicationId, const QString& restApiKey) {
  applicationId_ = applicationId;
  restApiKey_ = restApiKey;
}

void Skylet::setEndpoint(const QString& url) {
  endpoint_ = url;
  // Paths are appended without a leading slash, so a base ending in "parse" must become "parse/"
  // or "users" would run into it.
  if (!endpoint_.endsWith(QLatin1Char('/'))) endpoint_ += QLatin1Char('/');
}

QList<QPair<QByteArray, QByteArray>> Skylet::jsonHeaders(bool asSession) const {
  QList<QPair<QByteArray, QByteArray>> h;
  h.emplaceBack("X-Parse-Application-Id", applicationId_.toUtf8());
  h.emplaceBack("X-Parse-REST-API-Key", restApiKey_.toUtf8());
  // With no token the header is left out altogether, not sent empty; a guest's request is then
  // simply one without a session.
  if (asSession && !sessionToken_.isEmpty()) h.emplaceBack("X-Parse-Session-Token", sessionToken_.toUtf8());
  h.emplaceBack("Content-Type", "application/json");
  return h;
}

// The common road of the JSON requests. A null body means none is sent, as for GET and DELETE. The
// body is turned into bytes before this returns, so callers may pass the address of a local or a
// parameter.
int Skylet::send(const QString& method, const QByteArray& path, const QString& requestType, const QJsonObject* body,
                 ResponseCallback callback, bool asSession) {
  network::Request r;
  r.method = method;
  r.url = endpoint_ + QString::fromLatin1(path);
  r.headers = jsonHeaders(asSession);
  if (body) r.body = bodyOf(*body);
  const int id = network::request(r, [this](const network::Event& e) { onResponse(e); });
  // The id is known only once network::request has returned, so the entry is added after it. This
  // relies on events arriving later: one delivered inside that call would find no entry and its
  // callback would not run.
  requestQueue_.append({id, requestType, std::move(callback)});
  return id;
}

// Answers a call that was not sent. The caller gets 0 at once and the failure event afterwards, so
// its callback does not run inside its own call; the event's requestId stays 0 as well.
int Skylet::refuse(const QString& text, ResponseCallback callback) {
  print(text);
  if (callback) {
    // The callback runs on the next frame, as a reply would, and not once the client is gone.
    platform::Runtime::instance().callLater([self = QPointer<Skylet>(this), text, cb = std::move(callback)] {
      if (!self) return;
      ResponseEvent e;
      e.name = QStringLiteral("parseResponse");
      e.requestType = ERROR;
      e.error = text;
      cb(e);
    });
  }
  return 0;
}

int Skylet::getObjects(const QString& className, const QJsonObject& query, ResponseCallback callback) {
  const auto cls = segment(className);
  if (!cls) return refuse(badSegment(className), std::move(callback));
  // The question mark is added even for an empty query, which leaves a query part with nothing in
  // it.
  return send(QStringLiteral("GET"), "classes/" + *cls + '?' + queryText(query), QStringLiteral("classes"), nullptr,
              std::move(callback));
}

int Skylet::updateObject(const QString& className, const QString& objectId, const QJsonObject& fields,
                         ResponseCallback callback) {
  const auto cls = segment(className);
  const auto id = segment(objectId);
  // Both names are checked before anything is sent; when both are bad, the refusal names the
  // class.
  if (!cls) return refuse(badSegment(className), std::move(callback));
  if (!id) return refuse(badSegment(objectId), std::move(callback));
  return send(QStringLiteral("PUT"), "classes/" + *cls + '/' + *id, QStringLiteral("classes"), &fields,
              std::move(callback));
}

int Skylet::createUser(const QJsonObject& fields, ResponseCallback callback) {
  // The final false leaves out the stored session token. A token in the reply is picked up by
  // responseEvent, so the requests that follow run as the new user.
  return send(QStringLiteral("POST"), "users", QStringLiteral("users"), &fields, std::move(callback), false);
}

int Skylet::loginUser(const QJsonObject& credentials, ResponseCallback callback) {
  if (credentials.contains(QLatin1String("authData")))
    return send(QStringLiteral("POST"), "users", QStringLiteral("users"), &credentials, std::move(callback), false);
  // User name and password go in the body: in a query text they would end up in the
  // logs of every server and proxy on the way.
  return send(QStringLiteral("POST"), "login", QStringLiteral("login"), &credentials, std::move(callback), false);
}

int Skylet::updateUser(const QString& userId, const QJsonObject& fields, ResponseCallback callback) {
  // The session check comes before the id check, so a guest is told to log in even when the id is
  // bad too.
  if (sessionToken_.isEmpty()) return refuse(kMustLogIn, std::move(callback));
  const auto id = segment(userId);
  if (!id) return refuse(badSegment(userId), std::move(callback));
  return send(QStringLiteral("PUT"), "users/" + *id, QStringLiteral("users"), &fields, std::move(callback));
}

int Skylet::getMe(ResponseCallback callback) {
  if (sessionToken_.isEmpty()) return refuse(kMustLogIn, std::move(callback));
  // The path holds no user id; the session token in the headers is what tells the backend who "me"
  // is, hence the check above.
  return send(QStringLiteral("GET"), "users/me", QStringLiteral("users"), nullptr, std::move(callback));
}

int Skylet::deleteUser(const QString& userId, ResponseCallback callback) {
  if (sessionToken_.isEmpty()) return refuse(kMustLogIn, std::move(callback));
  const auto id = segment(userId);
  if (!id) return refuse(badSegment(userId), std::move(callback));
  return send(QStringLiteral("DELETE"), "users/" + *id, QStringLiteral("users"), nullptr, std::move(callback));
}

int Skylet::requestPassword(const QString& email, ResponseCallback callback) {
  const QJsonObject body{{QStringLiteral("email"), email}};
  // The request type is "users" although the path word is requestPasswordReset, so a callback that
  // looks at requestType sees a user request.
  return send(QStringLiteral("POST"), "requestPasswordReset", QStringLiteral("users"), &body, std::move(callback));
}

int Skylet::createInstallation(const QJsonObject& fields, ResponseCallback callback) {
  return send(QStringLiteral("POST"), "installations", QStringLiteral("installations"), &fields, std::move(callback));
}

int Skylet::updateInstallation(const QString& installationId, const QJsonObject& fields, ResponseCallback callback) {
  const auto id = segment(installationId);
  if (!id) return refuse(badSegment(installationId), std::move(callback));
  return send(QStringLiteral("PUT"), "installations/" + *id, QStringLiteral("installations"), &fields,
              std::move(callback));
}

int Skylet::uploadFile(const UploadOptions& options, ResponseCallback callback) {
  if (options.filename.isEmpty())
    return refuse(QStringLiteral("A filename is required in the meta table"), std::move(callback));
  // Removes folder parts made of letters and digits: "pics/2/me.png" becomes "me.png". In
  // "../me.png" the dots do not match, the slash stays, and the check below refuses the name.
  static const QRegularExpression folderPart(QStringLiteral("[A-Za-z0-9]+/"));
  QString name = options.filename;
  name.remove(folderPart);
  // What is left names a file of the folder itself, nothing above or below it.
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || !segment(name))
    return refuse(QStringLiteral("\"%1\" cannot be uploaded: not a plain file name").arg(options.filename),
                  std::move(callback));
  // Built here and not through send, because the body is streamed from a file and the content type
  // follows the file's name instead of being JSON.
  network::Request r;
  r.method = QStringLiteral("POST");
  r.url = endpoint_ + QStringLiteral("files/") + QString::fromLatin1(*segment(name));
  r.headers.emplaceBack("X-Parse-Application-Id", applicationId_.toUtf8());
  r.headers.emplaceBack("X-Parse-REST-API-Key", restApiKey_.toUtf8());
  // The backend takes files only from a signed-in user: every upload follows the account's
  // creation or its sign-in.
  if (!sessionToken_.isEmpty()) r.headers.emplaceBack("X-Parse-Session-Token", sessionToken_.toUtf8());
  if (const QByteArray type = contentTypeOf(name); !type.isEmpty()) r.headers.emplaceBack("Content-Type", type);
  // The file is looked up by the shortened name directly in the base folder, so "pics/me.png"
  // reads "me.png" there. The caller must have put it in that place.
  r.bodyFile = storage::pathForFile(name, options.baseDir.value_or(Folder::Temporary));
  r.progress = network::Progress::Upload;
  const int id = network::request(r, [this](const network::Event& e) { onResponse(e); });
  requestQueue_.append({id, QStringLiteral("files"), std::move(callback)});
  return id;
}

int Skylet::run(const QString& functionName, QJsonObject params, ResponseCallback callback) {
  const auto fn = segment(functionName);
  if (!fn) return refuse(badSegment(functionName), std::move(callback));
  // params is the function's own copy, so the caller's object stays as it was. insert replaces an
  // existing value, which is why a caller cannot send a different version text.
  params.insert(QStringLiteral("appVerisionNo"), appVerisionNo);
  return send(QStringLiteral("POST"), "functions/" + *fn, QStringLiteral("functions"), &params, std::move(callback));
}

int Skylet::sendMessage(const QString& matchId, const QString& message, ResponseCallback callback) {
  QJsonObject params{{QStringLiteral("matchId"), matchId}, {QStringLiteral("message"), message}};
  // An empty std::function must not be called, and onResponse skips it, so a default is put in
  // here to get the outcome into the log.
  if (!callback) {
    callback = [](const ResponseEvent& e) {
      print(e.failed() ? QStringLiteral("sendMessage failed: %1").arg(*e.error) : QStringLiteral("sendMessage sent"));
    };
  }
  return run(QStringLiteral("sendMessage"), params, std::move(callback));
}

// Progress events leave the queue entry in place; the "ended" phase takes it out, and other phases
// are ignored. A reply whose id is not queued is still decoded and can still set the session
// token, but has no callback to run.
void Skylet::onResponse(const network::Event& e) {
  if (e.phase == QLatin1String("progress")) {
    onProgress(e);
    return;
  }
  if (e.phase != QLatin1String("ended")) return;
  const QJsonValue body = decodeBody(e);
  // The entry is moved out before the callback runs. A callback that starts another request
  // changes the queue, and neither the running callback nor its data may live in it at that time.
  const std::optional<RequestEntry> entry = takeEntry(e.requestId);
  const ResponseEvent out = responseEvent(e, body, entry ? entry->requestType : QString());
  if (entry && entry->callback) entry->callback(out);
  // Logged after the callback, from members of the client, so the client must still exist when the
  // callback returns.
  if (out.failed() && showErrors_)
    print(e.status == -1 ? OFFLINE_TEXT
                         : QStringLiteral("Error: %1 (status %2%3)")
                               .arg(*out.error)
                               .arg(e.status)
                               .arg(e.isError ? QStringLiteral(", ") + e.errorText : QString()));
}

void Skylet::onProgress(const network::Event& e) {
  // Looks the entry up without taking it out, since more progress events and the final reply still
  // need it.
  const auto entry = std::find_if(requestQueue_.cbegin(), requestQueue_.cend(),
                                  [&](const RequestEntry& r) { return r.requestId == e.requestId; });
  if (entry == requestQueue_.cend() || !entry->callback) return;
  // A copy: the callback may start or end requests, which changes the queue (and moves
  // or drops the entry) while it runs.
  const ResponseCallback callback = entry->callback;
  ResponseEvent p;
  p.name = QStringLiteral("parseProgress");
  p.requestId = e.requestId;
  p.status = e.status;
  // A negative count from the network is shown as 0, so callbacks can use the number as it comes.
  p.bytesTransferred = qMax<qint64>(0, e.bytesTransferred);
  callback(p);
}

QJsonValue Skylet::decodeBody(const network::Event& e) const {
  QJsonValue body(QJsonValue::Undefined);  // stays so unless the body is JSON
  if (e.status == -1) return body;         // offline: there is no body
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(e.response, &err);
  // A parsed document that is not an object is taken as an array. An empty or non-JSON reply fails
  // to parse and stays undefined, which responseEvent treats as a failure even with status 200.
  if (err.error == QJsonParseError::NoError) body = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
  if (showJSON_) print(body.isUndefined() ? QString::fromUtf8(e.response.left(2000)) : jsonText(redacted(body)));
  if (showStatus_ && !body.isUndefined())
    print(QStringLiteral("status %1: %2").arg(e.status).arg(jsonText(redacted(body))));
  return body;
}

std::optional<Skylet::RequestEntry> Skylet::takeEntry(int requestId) {
  // Request ids identify the entries, and the search stops at the first match, so taking an
  // element out does not upset the loop.
  for (qsizetype i = 0; i < requestQueue_.size(); ++i)
    if (requestQueue_[i].requestId == requestId) return requestQueue_.takeAt(i);
  return std::nullopt;
}

ResponseEvent Skylet::responseEvent(const network::Event& e, const QJsonValue& body, const QString& requestType) {
  ResponseEvent out;
  out.name = QStringLiteral("parseResponse");
  out.requestId = e.requestId;
  // Offline is tested first because there is neither a usable status nor a body. Unlike other
  // failures it keeps the request's own type, so callbacks recognise it by code -1.
  if (e.status == -1) {
    out.requestType = requestType;
    out.code = -1;
    out.error = OFFLINE_TEXT;
  } else if (!e.isError && e.status >= 200 && e.status <= 399 && !body.isUndefined()) {
    // A success needs all three: no network error, a status from 200 to 399 and a JSON body. A 200
    // that brings an HTML page therefore goes to the failure branch.
    out.requestType = requestType;
    out.response = body;
    if (body.isObject() && body.toObject().contains(QLatin1String("results")))
      out.results = body.toObject().value(QLatin1String("results"));
    // A token that a reply carries is sent from now on; only a saved login stores it.
    const QJsonValue token = body.toObject().value(QLatin1String("sessionToken"));
    // For an array body toObject gives an empty object, so the token is undefined and the current
    // one stays. An empty token in a reply does not clear it either.
    if (token.isString() && !token.toString().isEmpty()) sessionToken_ = token.toString();
  } else {
    out.requestType = ERROR;
    const QJsonObject o = body.toObject();
    // The code stays unset unless the body gives a number: {"code":101} yields 101, while an HTML
    // error page yields a failure with a text and no code.
    if (o.value(QLatin1String("code")).isDouble()) out.code = o.value(QLatin1String("code")).toInt();
    out.error = failureText(e, body);
  }
  return out;
}

QString Skylet::failureText(const network::Event& e, const QJsonValue& body) {
  // The backend's own words stay as they are. What the network layer or this client would
  // say (stall limits in milliseconds, statuses) is put as a sentence for the person who
  // reads it in an alert; the details go to the log (onResponse).
  const QString text = body.toObject().value(QLatin1String("error")).toString();
  // The backend's words win even when the network also reports an error. Each road ends in a
  // non-empty text, which matters because failed() goes by whether error is set.
  if (!text.isEmpty()) return text;
  if (e.isError) return e.timedOut ? TIMED_OUT_TEXT : CONNECTION_LOST_TEXT;
  return NOT_SERVED_TEXT;
}

}  // namespace varnelle
