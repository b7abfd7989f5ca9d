// The backend client against the running development backend (accounts, queries,
// uploads, cloud functions) and against small servers made here for the replies a real
// backend does not give (399, 400, HTML pages, broken and missing replies).
#include <QtTest>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <sys/stat.h>

#include "app.h"
#include "config.h"
#include "platform/network.h"
#include "platform/storage.h"
#include "support/driver.h"
#include "support/localServer.h"
#include "utilities/skylet.h"

using namespace testsupport;
using platform::Folder;
using varnelle::app;
using varnelle::ResponseEvent;
using varnelle::Skylet;
using Received = LocalServer::Received;

namespace {

// The whole refusal text is compared in preconditionsSendNothing, so the client's wording and this
// constant have to change together.
const QString kMustLogIn = QStringLiteral("User must be logged in first, sessionToken cannot be nil.");

// The events one callback received.
struct Calls {
  // Holds progress events and the final reply in order of arrival.
  QList<ResponseEvent> events;
  varnelle::ResponseCallback cb() {
    // The callback keeps a pointer to this object, so a Calls must stay in place and outlive its
    // request. Tests that use a QList of them give it its full size before they take the first
    // callback.
    return [this](const ResponseEvent& e) { events << e; };
  }
  // Progress events are left out of the count, so a wait on an upload ends with its reply and not
  // with its first progress event.
  int responses() const {
    return int(
        std::count_if(events.begin(), events.end(), [](const ResponseEvent& e) { return e.name == "parseResponse"; }));
  }
  // Needs at least one event, so call it only after a wait has succeeded. It is the reply only if
  // no progress event came later, which uploadPictureWithProgress checks by name.
  const ResponseEvent& response() const { return events.last(); }
  // A failed reply carries no JSON object, and toObject() then gives an empty one, so lookups in
  // it give undefined values and do not crash.
  QJsonObject body() const { return response().response.toObject(); }
};

// Looks the client up at each call, so no test keeps a reference to it across d.restart().
Skylet& parse() { return *app().parse; }

// Passes on count replies or more. A test that needs exactly one has to check responses() itself,
// best after some more time has run.
bool waitFor(AppDriver& d, const Calls& c, int count = 1) {
  return d.waitUntil([&] { return c.responses() >= count; }, 15000);
}

// A random 64-bit number in base 36 adds at most 13 characters. Users made by signUp are not
// deleted here, so fixed names would clash with those of earlier runs.
QString unique(const QString& prefix) { return prefix + QString::number(QRandomGenerator::global()->generate64(), 36); }

// Reads the store from disk each time, so a test sees what was really saved and not what the
// client holds in memory. A missing or unreadable file gives an empty object.
QJsonObject readBox(const AppDriver& d) {
  QFile f(d.documents() + "/parse.json");
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(f.readAll()).object();
}

// Signs a new user up; the reply's token is then held by the client.
QJsonObject signUp(AppDriver& d, const QString& password, QJsonObject extra = {}) {
  // A username given by the caller is kept; unique("u") is only the default when extra has none.
  extra.insert("username", extra.value("username").toString(unique("u")));
  extra.insert("password", password);
  Calls c;
  parse().createUser(extra, c.cb());
  if (!waitFor(d, c) || c.response().failed()) {
    qWarning() << "sign-up failed:" << c.response().error.value_or("no reply");
    return {};
  }
  // The name is put into the result because it may have been made up here. An empty object means
  // the sign-up failed, so callers test isEmpty().
  QJsonObject user = c.body();
  user.insert("username", extra.value("username"));
  return user;
}

// Calls the testEcho cloud function, which gives back what the backend received: the parameters,
// the headers, which credentials were sent and the user they belong to. An empty object means no
// usable answer.
QJsonObject echo(AppDriver& d, const QJsonObject& params) {
  Calls c;
  parse().run("testEcho", params, c.cb());
  if (!waitFor(d, c) || c.response().failed()) return {};
  return c.body().value("result").toObject();
}

}  // namespace

// Each test makes its own AppDriver. The client talks to the development backend until a test
// calls setEndpoint with the address of a LocalServer.
class SkyletTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this once before the other slots, and a failed check here keeps them all from
  // running.
  void initTestCase() {
    // The development backend must be running (scripts/test starts it, with the test
    // cloud code): its absence is a failure, not a reason to skip.
    QCoreApplication::setApplicationName("varnelle-tests");
    // Has to come before backendURL() is read on the next line.
    testsupport::loadConfig();
    // The word is appended as it is, so the configured address has to end with a slash.
    const QString health = varnelle::config::backendURL() + "health";
    bool done = false;
    platform::network::Event got;
    platform::network::request({.url = health}, [&](const platform::network::Event& e) {
      got = e;
      done = true;
    });
    // No AppDriver exists yet, so Qt's own wait runs the event loop here.
    QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
    QVERIFY2(got.status == 200, qPrintable("no backend at " + health + " (bash scripts/servers test-start)"));
  }
  // Runs after every test and every data row, also after a failed one, so the 300 ms limit of
  // faultReplies cannot reach later tests.
  void cleanup() { platform::network::setTransferLimit(30000); }

  // --- against the backend -------------------------------------------------------

  void accountRoad() {
    AppDriver d;
    d.start();
    const QString password = "pa55word";
    // The same name is used for the sign-up, both logins and the email addresses, so it is made
    // once and kept.
    const QString username = unique("road");
    Calls created;
    parse().createUser(
        {{"username", username}, {"password", password}, {"name", "Road Tester"}, {"email", username + "@example.com"}},
        created.cb());
    QVERIFY(waitFor(d, created));
    QVERIFY2(!created.response().failed(), qPrintable(created.response().error.value_or("")));
    QCOMPARE(created.response().requestType, QString("users"));
    QVERIFY(!created.response().code.has_value());
    const QString userId = created.body().value("objectId").toString();
    const QString token = created.body().value("sessionToken").toString();
    QVERIFY(!userId.isEmpty() && !token.isEmpty());

    // The token is held for the road's next requests, but nothing is stored yet.
    QCOMPARE(parse().getSessionToken(), token);
    QVERIFY(!readBox(d).contains("sessionToken"));
    // Holding a token is not the same as being logged in: the client counts as a guest until
    // saveUserCredentials has run.
    QVERIFY(parse().isGuestUser());

    Calls me;
    // A positive return is the id of a request that was sent; 0 would mean it was refused, as in
    // preconditionsSendNothing.
    QVERIFY(parse().getMe(me.cb()) > 0);
    QVERIFY(waitFor(d, me));
    QVERIFY(!me.response().failed());
    QCOMPARE(me.body().value("username").toString(), username);
    // results is set only from a "results" list in the reply. A single user object has none, so
    // the value stays undefined.
    QVERIFY(me.response().results.isUndefined());

    // This is the step that writes parse.json and turns the guest into a logged-in user; the
    // restart further down depends on it.
    parse().saveUserCredentials({{"sessionToken", token},
                                 {"userObjId", userId},
                                 {"username", username},
                                 {"name", "Road Tester"},
                                 {"email", username + "@example.com"},
                                 {"userPhotoTag", 1},
                                 {"userSettings", QJsonObject{{"notifications", true}}}});
    QVERIFY(parse().isUserLogin());
    QCOMPARE(readBox(d).value("sessionToken").toString(), token);

    // Every field of the user record that the app writes is taken by the backend as sent.
    const QJsonObject fields{
        {"name", "Renamed"},
        {"email", username + "@example.org"},
        {"photoTag", 1},
        {"image",
         QJsonObject{
             {"__type", "Object"}, {"userType", "Parse"}, {"name", "x_userPicture.png"}, {"url", "http://h/x"}}},
        {"installationId", "inst0001"},
        {"userDevice", "android"},
        {"deviceToken", "token-android-1"},
        {"settings", QJsonObject{{"notifications", false}}},
    };
    Calls updated;
    parse().updateUser(userId, fields, updated.cb());
    QVERIFY(waitFor(d, updated));
    QVERIFY2(!updated.response().failed(), qPrintable(updated.response().error.value_or("")));

    // After a restart the stored login still works.
    d.restart();
    QVERIFY(parse().isUserLogin());
    QCOMPARE(parse().getSessionToken(), token);
    Calls again;
    parse().getMe(again.cb());
    QVERIFY(waitFor(d, again));
    QVERIFY(!again.response().failed());
    // Reads every field back from the backend, through the session restored after the restart, so
    // a field dropped or changed on the way in shows up here.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      QJsonValue expected = it.value();
      // Parse takes "__type": "Object" as the type of the field, not as part of it.
      if (it.key() == "image") {
        QJsonObject image = it.value().toObject();
        image.remove("__type");
        expected = image;
      }
      QCOMPARE(again.body().value(it.key()), expected);
    }

    // Signing in again: a new session token, taken into the client.
    Calls login;
    parse().loginUser({{"username", username}, {"password", password}}, login.cb());
    QVERIFY(waitFor(d, login));
    QVERIFY2(!login.response().failed(), qPrintable(login.response().error.value_or("")));
    QCOMPARE(login.response().requestType, QString("login"));
    QCOMPARE(login.body().value("objectId").toString(), userId);
    QCOMPARE(parse().getSessionToken(), login.body().value("sessionToken").toString());

    Calls wrong;
    parse().loginUser({{"username", username}, {"password", "not-it"}}, wrong.cb());
    QVERIFY(waitFor(d, wrong));
    QVERIFY(wrong.response().failed());
    QCOMPARE(wrong.response().requestType, QString("ERROR"));
    // 101 is the code Parse gives for a wrong username or password, the same one it uses for an
    // object that is not found.
    QCOMPARE(wrong.response().code, std::optional<int>(101));
    QVERIFY(!wrong.response().error->isEmpty());
    QVERIFY(d.logged("Error: " + *wrong.response().error));

    Calls removed;
    // Needs the session of the good login above, so this also shows that the failed login did not
    // take the client's token away.
    parse().deleteUser(userId, removed.cb());
    QVERIFY(waitFor(d, removed));
    QVERIFY2(!removed.response().failed(), qPrintable(removed.response().error.value_or("")));
    Calls gone;
    parse().getMe(gone.cb());
    QVERIFY(waitFor(d, gone));
    QVERIFY(gone.response().failed());
    QCOMPARE(gone.response().requestType, QString("ERROR"));
    // Failed requests have to leave the queue as well as successful ones.
    QVERIFY(parse().requestQueue().isEmpty());
  }

  void classQueryValuesArriveIntact() {
    AppDriver d;
    d.start();
    // Holds the characters that have a meaning in an address (& = + % ? # /), spaces and non-Latin
    // letters. If one were sent unencoded, the filter would be cut or changed and the row not
    // found. The random ending makes one user the only match.
    const QString name = QStringLiteral("Ali & Sons = 1 + 2% اردو نام ?#/ ") + unique("");
    const QJsonObject user = signUp(d, "secret1", {{"name", name}});
    QVERIFY(!user.isEmpty());
    Calls c;
    // A limit of 5 and not 1 lets a second, wrong match show up in the row count below.
    parse().getObjects("_User", {{"where", QJsonObject{{"name", name}}}, {"limit", 5}}, c.cb());
    QVERIFY(waitFor(d, c));
    QVERIFY2(!c.response().failed(), qPrintable(c.response().error.value_or("")));
    QCOMPARE(c.response().requestType, QString("classes"));
    const QJsonArray rows = c.response().results.toArray();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].toObject().value("objectId").toString(), user.value("objectId").toString());
    QCOMPARE(rows[0].toObject().value("name").toString(), name);
    QCOMPARE(c.body().value("results"), c.response().results);
  }

  void uploadPictureWithProgress() {
    AppDriver d;
    d.start();
    QVERIFY(!signUp(d, "secret2").isEmpty());
    // The pattern varies from pixel to pixel so that the PNG keeps some size. For example, pixel
    // (40, 20) gets red 280 % 256 = 24, green 260 % 256 = 4 and blue 40 ^ 20 = 60.
    QImage picture(400, 400, QImage::Format_RGB32);
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x) picture.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
    const QString path = d.documents() + "/userPicture.png";
    QVERIFY(picture.save(path, "PNG"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The encoded file is what gets uploaded, so its bytes, and not the image in memory, are the
    // measure for progress and for the stored copy.
    const QByteArray bytes = file.readAll();

    Calls c;
    QVERIFY(parse().uploadFile({"userPicture.png", Folder::Documents}, c.cb()) > 0);
    QVERIFY(waitFor(d, c));
    // Lets more time pass after the reply, so that a second reply or a late progress event would
    // be caught by the next two checks.
    d.advance(100);
    QCOMPARE(c.responses(), 1);
    QCOMPARE(c.events.last().name, QString("parseResponse"));
    QVERIFY2(!c.response().failed(), qPrintable(c.response().error.value_or("")));
    QCOMPARE(c.response().requestType, QString("files"));
    // The reply and at least one progress event; without the latter the loop below would check
    // nothing.
    QVERIFY(c.events.size() >= 2);
    // Every event but the last has to be progress, with a byte count between 0 and the file size.
    for (const ResponseEvent& e : c.events.mid(0, c.events.size() - 1)) {
      QCOMPARE(e.name, QString("parseProgress"));
      QVERIFY(!e.response.isObject());
      QVERIFY(e.bytesTransferred >= 0 && e.bytesTransferred <= bytes.size());
    }
    // Only the end is compared, because Parse puts a unique prefix before the name of a stored
    // file.
    QVERIFY(c.body().value("name").toString().endsWith("userPicture.png"));

    // What the backend stored is the file, byte for byte.
    bool done = false;
    QByteArray stored;
    // Fetched with a plain network request and not through the client, so the check does not
    // depend on the code under test.
    platform::network::request({.url = c.body().value("url").toString()}, [&](const platform::network::Event& e) {
      stored = e.response;
      done = true;
    });
    QVERIFY(d.waitUntil([&] { return done; }));
    QCOMPARE(stored, bytes);
  }

  void repliesFindTheirOwnCallbacks() {
    AppDriver d;
    d.start();
    // Given its full size at once: growing the list later would move the entries that the
    // callbacks point to.
    QList<Calls> calls(12);
    // The event loop does not run inside this loop, so no reply can be handled before all twelve
    // requests are queued, as the size check below expects.
    for (int i = 0; i < calls.size(); ++i) parse().run("testEcho", {{"n", i}}, calls[i].cb());
    QCOMPARE(parse().requestQueue().size(), calls.size());
    QVERIFY(d.waitUntil(
        [&] { return std::all_of(calls.begin(), calls.end(), [](const Calls& c) { return c.responses() == 1; }); },
        15000));
    for (int i = 0; i < calls.size(); ++i) {
      QVERIFY2(!calls[i].response().failed(), qPrintable(calls[i].response().error.value_or("")));
      // Each request carried its own index, so calls[7] has to get back n = 7; a reply given to
      // the wrong callback would show another number.
      QCOMPARE(calls[i].body().value("result").toObject().value("params").toObject().value("n").toInt(), i);
    }
    QVERIFY(parse().requestQueue().isEmpty());
  }

  void runCarriesTheClientsVersion_data() {
    QTest::addColumn<QJsonObject>("params");
    QTest::newRow("no other field") << QJsonObject{};
    // The client's version wins over the caller's: "9.9" has to arrive as "3.0", while matchId
    // goes through unchanged.
    QTest::newRow("the caller's own version") << QJsonObject{{"appVerisionNo", "9.9"}, {"matchId", "abc"}};
  }
  void runCarriesTheClientsVersion() {
    QFETCH(QJsonObject, params);
    AppDriver d;
    d.start();
    QCOMPARE(parse().appVerisionNo, QString("3.0"));
    const QJsonObject guest = echo(d, params);
    QVERIFY2(!guest.isEmpty(),
             "testEcho did not answer: start the backend with VARNELLE_EXTRA_CLOUD=tests/backend/echo-cloud.js");
    QJsonObject expected = params;
    // insert() replaces a value already there, so the same line gives the right expectation for
    // both rows.
    expected.insert("appVerisionNo", "3.0");
    QCOMPARE(guest.value("params").toObject(), expected);
    QCOMPARE(guest.value("headers").toObject().value("content-type").toString(), QString("application/json"));
    QCOMPARE(guest.value("headers").toObject().value("x-parse-application-id").toString(),
             varnelle::config::applicationId());
    QVERIFY(guest.value("sent").toObject().value("restApiKey").toBool());
    // A guest's call carries the application's key but no session token; after the sign-up below
    // the same call has to carry one.
    QVERIFY(!guest.value("sent").toObject().value("sessionToken").toBool());

    const QJsonObject user = signUp(d, "secret3");
    const QJsonObject signedIn = echo(d, params);
    QVERIFY(signedIn.value("sent").toObject().value("sessionToken").toBool());
    QCOMPARE(signedIn.value("userId").toString(), user.value("objectId").toString());
  }

  void preconditionsSendNothing() {
    AppDriver d;
    d.start();
    LocalServer server;
    // The local server records whatever reaches it, which lets the last line of this test prove
    // that nothing was sent.
    parse().setEndpoint(server.url());
    QList<Calls> calls(4);
    // With no token held, the three user calls return 0, the value that stands for "no request".
    // The upload is refused for its empty filename.
    QCOMPARE(parse().getMe(calls[0].cb()), 0);
    QCOMPARE(parse().updateUser("abc", {{"name", "x"}}, calls[1].cb()), 0);
    QCOMPARE(parse().deleteUser("abc", calls[2].cb()), 0);
    QCOMPARE(parse().uploadFile({QString(), Folder::Documents}, calls[3].cb()), 0);
    QVERIFY(parse().requestQueue().isEmpty());
    QVERIFY(calls[0].events.isEmpty());  // the refusal comes back later, like a reply
    // Waits only for the refusal asked for last; the loop below then expects the three earlier
    // ones to have come by that time.
    QVERIFY(d.waitUntil([&] { return calls[3].responses() == 1; }));
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(calls[i].responses(), 1);
      QCOMPARE(calls[i].response().error, std::optional<QString>(kMustLogIn));
      QCOMPARE(calls[i].response().requestType, QString("ERROR"));
    }
    QCOMPARE(calls[3].response().error, std::optional<QString>("A filename is required in the meta table"));
    QVERIFY(d.logged(kMustLogIn));
    // Gives a request sent by mistake the time to reach the server before the list is checked.
    d.advance(100);
    QVERIFY(server.requests.isEmpty());
  }

  void noConnectionGivesTheOfflineEvent() {
    AppDriver d;
    d.start();
    // Nothing listens on this port, so the connection fails without any reply from a server.
    parse().setEndpoint(QStringLiteral("http://127.0.0.1:%1/parse/").arg(LocalServer::closedPort()));
    Calls query, fn;
    parse().getObjects("Match", {}, query.cb());
    parse().run("getMatch", {{"matchId", "x"}}, fn.cb());
    QVERIFY(waitFor(d, query) && waitFor(d, fn));
    // Being offline is the failure that keeps the request's own type: "classes" or "functions"
    // with code -1, where the other failures here report "ERROR". Pointers are paired so that the
    // Calls are not copied.
    for (const auto& [c, type] : {std::pair{&query, "classes"}, std::pair{&fn, "functions"}}) {
      QCOMPARE(c->response().code, std::optional<int>(-1));
      QCOMPARE(c->response().requestType, QString(type));
      QCOMPARE(c->response().error, std::optional<QString>(Skylet::OFFLINE_TEXT));
      QVERIFY(c->response().response.isUndefined());
    }
    QVERIFY(d.logged(Skylet::OFFLINE_TEXT));
    QVERIFY(parse().requestQueue().isEmpty());
  }

  // --- against servers made here ----------------------------------------------------

  void faultReplies_data() {
    QTest::addColumn<QByteArray>("raw");  // empty: the server says nothing
    QTest::addColumn<bool>("failed");
    QTest::addColumn<int>("code");       // -2: no code
    QTest::addColumn<QString>("error");  // empty: any text that is not empty
    // The border between success and failure lies between 399 and 400, and this row and the next
    // hold both sides of it.
    QTest::newRow("399 success") << LocalServer::reply(399, "{\"results\":[1,2]}") << false << -2 << "";
    QTest::newRow("400 failure") << LocalServer::reply(400, "{\"code\":141,\"error\":\"bad params\"}") << true << 141
                                 << "bad params";
    QTest::newRow("404 object not found") << LocalServer::reply(404, "{\"code\":101,\"error\":\"Object not found.\"}")
                                          << true << 101 << "Object not found.";
    // What the backend did not word itself reaches the callers (and their alerts) as a
    // sentence for people, never as the network layer's own message.
    const QString notServed = varnelle::Skylet::NOT_SERVED_TEXT;
    QTest::newRow("502 HTML page") << LocalServer::reply(502, "<html><body>Bad Gateway</body></html>", "text/html")
                                   << true << -2 << notServed;
    // A good status is not enough: a body that is not JSON counts as a failure, here and in the
    // next row.
    QTest::newRow("200 empty body") << LocalServer::reply(200, "") << true << -2 << notServed;
    QTest::newRow("200 HTML") << LocalServer::reply(200, "<html>", "text/html") << true << -2 << notServed;
    // Promises 90 bytes but closes after 5, so the transfer itself breaks off. The wording of the
    // error is left open; it only has to be non-empty and pass the check for network terms.
    QTest::newRow("200 truncated") << QByteArray(
                                          "HTTP/1.1 200 OK\r\nContent-Length: 90\r\nConnection: close\r\n\r\n{\"res")
                                   << true << -2 << "";
    // The backend's code is kept even when it sends no text; only the text is replaced.
    QTest::newRow("400 without error text") << LocalServer::reply(400, "{\"code\":7}") << true << 7 << notServed;
    QTest::newRow("stall") << QByteArray() << true << -2 << varnelle::Skylet::TIMED_OUT_TEXT;
  }
  void faultReplies() {
    QFETCH(QByteArray, raw);
    QFETCH(bool, failed);
    QFETCH(int, code);
    QFETCH(QString, error);
    AppDriver d;
    d.start();
    // For the stall row the request is taken in and never answered, so only the transfer limit can
    // end it.
    LocalServer server([&](Received& r) {
      if (!raw.isEmpty()) LocalServer::send(r, raw);
    });
    // 300 ms keeps the stall row short; cleanup() puts the usual limit back.
    platform::network::setTransferLimit(300);
    parse().setEndpoint(server.url());
    Calls c;
    const int id = parse().getObjects("Match", {}, c.cb());
    QVERIFY(waitFor(d, c));
    d.advance(50);
    // Counts all events, so neither a second reply nor a progress event may come for a plain
    // query.
    QCOMPARE(c.events.size(), 1);
    const ResponseEvent& e = c.response();
    QCOMPARE(e.name, QString("parseResponse"));
    QCOMPARE(e.requestId, id);
    QCOMPARE(e.failed(), failed);
    QCOMPARE(e.requestType, QString(failed ? "ERROR" : "classes"));
    // The column holds a plain int, so -2 stands for a missing code. -1 could not do so, as it is
    // the code of the offline event.
    QCOMPARE(e.code, code == -2 ? std::nullopt : std::optional<int>(code));
    if (failed) {
      QVERIFY(e.response.isUndefined());
      QVERIFY(!e.error->isEmpty());
      if (!error.isEmpty()) QCOMPARE(*e.error, error);
      // These are pieces of the network layer's own messages, which must not reach the user.
      QVERIFY2(!e.error->contains("ms;") && !e.error->contains("status") && !e.error->contains("transfer"),
               qPrintable(*e.error));
    } else {
      QCOMPARE(e.results, QJsonValue(QJsonArray{1, 2}));
      QCOMPARE(e.response.toObject().value("results"), e.results);
    }
    QVERIFY(parse().requestQueue().isEmpty());
  }

  // An upload's progress callback that starts requests grows the queue, which moves its
  // entries; the callback must not be running from the entry that moved away under it.
  // (A small callback lives inside its entry, so the old storage would be freed.)
  void progressCallbackStartsRequests() {
    AppDriver d;
    d.start();
    LocalServer server(
        [](Received& r) { LocalServer::send(r, LocalServer::reply(201, "{\"name\":\"x\",\"url\":\"u\"}")); });
    parse().setEndpoint(server.url());
    QFile f(platform::storage::pathForFile("big.png", Folder::Temporary));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Two megabytes give the upload enough to send for progress to be reported before the reply.
    f.write(QByteArray(2 * 1024 * 1024, 'p'));
    f.close();
    struct State {
      int progress = 0, responses = 0;
      bool ranFromAMovedEntry = false;
    } state;
    // One pointer: small enough to live inside the entry's own storage.
    struct Probe {
      State* state;
      void operator()(const ResponseEvent& e) const {
        State* s = state;  // read before anything can free the storage it is in
        if (e.name != "parseProgress") {
          ++s->responses;
          return;
        }
        ++s->progress;
        // Finds the address of the Probe stored in this upload's queue entry, or null when the
        // entry is gone. Comparing it with this tells whether the running callback is the stored
        // one or a copy.
        const auto stored = [&]() -> const void* {
          for (const Skylet::RequestEntry& entry : parse().requestQueue())
            if (entry.requestId == e.requestId) return entry.callback.target<Probe>();
          return nullptr;
        };
        const void* before = stored();
        // Forty new entries are meant to outgrow the queue's storage and force it to move. The
        // empty callbacks also show that a request may be made without one.
        for (int i = 0; i < 40; ++i) parse().getObjects("Match", {}, {});
        // If the client runs a copy of the callback, before differs from this and the flag stays
        // false. It is set only when the call ran inside the entry and the entry then moved.
        if (before == this && stored() != this) s->ranFromAMovedEntry = true;
      }
    };
    // Common std::function implementations keep a callable this small and simple inside the object
    // itself. A larger Probe would go on the heap, where moving the entry does not move it, and
    // the test would prove nothing.
    static_assert(sizeof(Probe) <= 16 && std::is_trivially_copyable_v<Probe>);
    QVERIFY(parse().uploadFile({"big.png", Folder::Temporary}, Probe{&state}) > 0);
    // Also waits for the queries started by the callback; they would otherwise still be in the
    // queue at the last check.
    QVERIFY(d.waitUntil([&] { return state.responses == 1 && platform::network::pendingCount() == 0; }, 15000));
    // Without a progress event the flag below would be false for the wrong reason.
    QVERIFY(state.progress >= 1);
    QVERIFY(!state.ranFromAMovedEntry);
    QVERIFY(parse().requestQueue().isEmpty());
  }

  void repliesInTheOppositeOrder() {
    AppDriver d;
    d.start();
    QList<Received> held;
    LocalServer server([&](Received& r) {
      // Keeps the first request open until the second has come; each entry is then enough to
      // answer its own request later.
      held << r;
      if (held.size() < 2) return;
      // Both are in: answer the second first.
      for (int i = 1; i >= 0; --i)
        LocalServer::send(held[i], LocalServer::reply(200, "{\"result\":\"" + held[i].target + "\"}"));
    });
    parse().setEndpoint(server.url());
    Calls first, second;
    const int a = parse().run("first", {}, first.cb());
    const int b = parse().run("second", {}, second.cb());
    QVERIFY(a != b);
    QVERIFY(waitFor(d, first) && waitFor(d, second));
    QCOMPARE(first.response().requestId, a);
    QCOMPARE(second.response().requestId, b);
    // The server puts the address of each request into its reply, so this shows that the content,
    // and not just the id, went to the right callback.
    QCOMPARE(first.body().value("result").toString(), QString("/parse/functions/first"));
    QCOMPARE(second.body().value("result").toString(), QString("/parse/functions/second"));
    QCOMPARE(first.responses() + second.responses(), 2);
    QVERIFY(parse().requestQueue().isEmpty());
  }

  void sessionTokenHeaders() {
    AppDriver d;
    d.start();
    LocalServer server([](Received& r) {
      const QByteArray body = r.target.endsWith("/login") ? "{\"objectId\":\"u1\",\"sessionToken\":\"r:fresh\"}" : "{}";
      LocalServer::send(r, LocalServer::reply(200, body));
    });
    parse().setEndpoint(server.url());
    QFile picture(d.documents() + "/userPicture.png");
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.write("png bytes");
    picture.close();

    Calls login, me, upload;
    parse().loginUser({{"username", "ali"}, {"password", "hunter2 &="}}, login.cb());
    QVERIFY(waitFor(d, login));
    // Sent only after the login reply, because that reply brings the token both requests need.
    parse().getMe(me.cb());
    parse().uploadFile({"userPicture.png", Folder::Documents}, upload.cb());
    QVERIFY(waitFor(d, me) && waitFor(d, upload));
    QCOMPARE(server.requests.size(), 3);

    // The sign-in goes as a body, never in the address.
    const Received& signIn = server.requests[0];
    QCOMPARE(signIn.method, QByteArray("POST"));
    QCOMPARE(signIn.target, QByteArray("/parse/login"));
    QCOMPARE(QJsonDocument::fromJson(signIn.body).object(),
             (QJsonObject{{"username", "ali"}, {"password", "hunter2 &="}}));
    // No token is held before the first login, so the header has to be absent and not merely
    // empty.
    QVERIFY(!signIn.has("X-Parse-Session-Token"));
    QCOMPARE(signIn.header("X-Parse-Application-Id"), varnelle::config::applicationId().toUtf8());
    QCOMPARE(signIn.header("X-Parse-REST-API-Key"), varnelle::config::restApiKey().toUtf8());

    // The token of the reply goes with the next JSON request and with an upload, which the
    // backend takes only from a signed-in user.
    const Received& getMe = server.requests[1].target.endsWith("/users/me") ? server.requests[1] : server.requests[2];
    const Received& file = server.requests[1].target.endsWith("/users/me") ? server.requests[2] : server.requests[1];
    QCOMPARE(getMe.method, QByteArray("GET"));
    QCOMPARE(getMe.header("X-Parse-Session-Token"), QByteArray("r:fresh"));
    QCOMPARE(getMe.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(file.target, QByteArray("/parse/files/userPicture.png"));
    QCOMPARE(file.header("X-Parse-Session-Token"), QByteArray("r:fresh"));
    QCOMPARE(file.header("Content-Type"), QByteArray("image/png"));
    QCOMPARE(file.body, QByteArray("png bytes"));

    // After sign-out nothing is sent as a session.
    parse().deleteUserCredentials();
    Calls after;
    parse().run("signOutUser", {}, after.cb());
    QVERIFY(waitFor(d, after));
    QVERIFY(!server.requests.last().has("X-Parse-Session-Token"));
  }

  // A token left from an earlier session (expired, or revoked by a sign-out elsewhere)
  // must not make a new sign-up or login fail.
  void staleTokenDoesNotStopANewSession_data() {
    QTest::addColumn<bool>("signUpRoad");
    QTest::newRow("sign-up") << true;
    QTest::newRow("login") << false;
  }
  void staleTokenDoesNotStopANewSession() {
    QFETCH(bool, signUpRoad);
    AppDriver d;
    d.start();
    const QString username = unique("stale");
    // The login row needs an existing user. This sign-up leaves a good token in the client, which
    // the next line replaces.
    if (!signUpRoad) QVERIFY(!signUp(d, "secret9", {{"username", username}}).isEmpty());
    // The backend does not know this token, and Parse refuses a request that carries an invalid
    // one. The sign-up or login therefore has to go out without it.
    parse().setSessionToken("r:0123456789abcdef0123456789abcdef");
    Calls c;
    if (signUpRoad)
      parse().createUser({{"username", username}, {"password", "secret9"}}, c.cb());
    else
      parse().loginUser({{"username", username}, {"password", "secret9"}}, c.cb());
    QVERIFY(waitFor(d, c));
    QVERIFY2(!c.response().failed(), qPrintable(c.response().error.value_or("")));
    const QString fresh = c.body().value("sessionToken").toString();
    QVERIFY(!fresh.isEmpty());
    QCOMPARE(parse().getSessionToken(), fresh);
    // The first echo shows that a token is sent again, the second that the backend takes it for
    // this very user.
    QVERIFY(echo(d, {}).value("sent").toObject().value("sessionToken").toBool());
    QCOMPARE(echo(d, {}).value("userId").toString(), c.body().value("objectId").toString());
  }

  void dropUnsavedSessionToken() {
    AppDriver d;
    d.start();
    LocalServer server([](Received& r) {
      LocalServer::send(r, LocalServer::reply(201, "{\"objectId\":\"u2\",\"sessionToken\":\"r:new\"}"));
    });
    parse().setEndpoint(server.url());
    Calls created;
    parse().createUser({{"username", "x"}, {"password", "secret"}}, created.cb());
    QVERIFY(waitFor(d, created));
    QCOMPARE(parse().getSessionToken(), QString("r:new"));
    // The road stops before the login is saved: nothing of it stays.
    parse().dropUnsavedSessionToken();
    QVERIFY(parse().getSessionToken().isEmpty());
    // The restart shows that the token was not left on disk either, from where it would come back.
    d.restart();
    QVERIFY(parse().getSessionToken().isEmpty());
    QVERIFY(parse().isGuestUser());
  }

  void uploadContentTypes_data() {
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("type");  // empty: no header
    QTest::newRow("png") << "userPicture.png" << QByteArray("/parse/files/userPicture.png") << QByteArray("image/png");
    QTest::newRow("upper-case JPEG") << "Photo.JPEG" << QByteArray("/parse/files/Photo.JPEG")
                                     << QByteArray("image/jpeg");
    // The type is not taken from the last extension: this name is sent as text/plain although it
    // ends in .png.
    QTest::newRow("first text found wins")
        << "a.txt.png" << QByteArray("/parse/files/a.txt.png") << QByteArray("text/plain");
    QTest::newRow("m4v") << "clip.m4v" << QByteArray("/parse/files/clip.m4v") << QByteArray("video/x-m4v");
    QTest::newRow("folder parts dropped")
        << "pics/2024/me.mov" << QByteArray("/parse/files/me.mov") << QByteArray("video/quicktime");
    // An extension the client does not know gets no Content-Type header at all, rather than a
    // general one.
    QTest::newRow("unknown type") << "notes.bin" << QByteArray("/parse/files/notes.bin") << QByteArray();
  }
  void uploadContentTypes() {
    QFETCH(QString, filename);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, type);
    AppDriver d;
    d.start();
    LocalServer server(
        [](Received& r) { LocalServer::send(r, LocalServer::reply(201, "{\"name\":\"n\",\"url\":\"u\"}")); });
    parse().setEndpoint(server.url());
    // "pics/2024/me.mov" becomes "me.mov", and a name without a slash stays whole. The file is
    // made only under the bare name, so the upload passes only if the client drops the folders
    // when it reads the file too.
    const QString bare = filename.section('/', -1);
    QFile f(d.temporary() + "/" + bare);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("bytes");
    f.close();
    Calls c;
    parse().uploadFile({filename, std::nullopt}, c.cb());  // the temporary folder by default
    QVERIFY(waitFor(d, c));
    QVERIFY2(!c.response().failed(), qPrintable(c.response().error.value_or("")));
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.requests[0].target, target);
    QCOMPARE(server.requests[0].header("Content-Type"), type);
    // header() compares equal to an empty type in the row without one, so this check tells a
    // missing header from an empty one.
    QCOMPARE(server.requests[0].has("Content-Type"), !type.isEmpty());
  }

  void dataCannotChangeThePath_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("target");  // empty: refused, nothing sent
    QTest::newRow("slashes are encoded") << "a/../../functions/x"
                                         << QByteArray("/parse/users/a%2F..%2F..%2Ffunctions%2Fx");
    QTest::newRow("query and fragment") << "x?limit=1#y" << QByteArray("/parse/users/x%3Flimit%3D1%23y");
    // Encoding leaves dots as they are, so ".." would still mean the parent path. It has to be
    // refused instead.
    QTest::newRow("dot dot") << ".." << QByteArray();
    // An empty id would leave the address of the whole users collection.
    QTest::newRow("empty") << "" << QByteArray();
  }
  void dataCannotChangeThePath() {
    QFETCH(QString, id);
    QFETCH(QByteArray, target);
    AppDriver d;
    d.start();
    LocalServer server([](Received& r) { LocalServer::send(r, LocalServer::reply(200, "{}")); });
    parse().setEndpoint(server.url());
    // Without a token updateUser would be refused for that reason, and the id would never be put
    // to the test.
    parse().setSessionToken("r:tok");
    Calls c;
    const int sent = parse().updateUser(id, {{"name", "n"}}, c.cb());
    QVERIFY(waitFor(d, c));
    if (target.isEmpty()) {
      // Refused calls behave alike: they return 0, and the failure comes later through the
      // callback.
      QCOMPARE(sent, 0);
      QVERIFY(c.response().failed());
      QVERIFY(server.requests.isEmpty());
    } else {
      QCOMPARE(server.requests.size(), 1);
      QCOMPARE(server.requests[0].target, target);
    }
    // Upload names cannot leave their folder either.
    Calls up;
    // Refused outright and not cut down to "passwd", unlike the harmless folder parts in
    // uploadContentTypes.
    QCOMPARE(parse().uploadFile({"../../etc/passwd", Folder::Documents}, up.cb()), 0);
    QVERIFY(waitFor(d, up));
    QVERIFY(up.response().failed());
  }

  void logsHoldNoSecrets() {
    AppDriver d;
    d.start();
    // The reply holds one secret at the top level and one in a nested object, so hiding only the
    // outer fields would not be enough.
    LocalServer server([](Received& r) {
      LocalServer::send(
          r, LocalServer::reply(
                 200,
                 "{\"objectId\":\"u3\",\"sessionToken\":\"r:SeCrEtToKeN\",\"nested\":{\"password\":\"Pa55Phrase\"}}"));
    });
    parse().setEndpoint(server.url());
    // Both kinds of logging are switched on, so that the request and the reply have their chance
    // to appear in the log.
    parse().showStatus(true);
    parse().showJSON(true);
    Calls c;
    parse().loginUser({{"username", "ali"}, {"password", "Pa55Phrase"}}, c.cb());
    QVERIFY(waitFor(d, c));
    // Proves that there is something to check: with an empty log the loop below would pass without
    // testing anything.
    QVERIFY(d.logged("u3"));                    // the reply was logged…
    for (const QString& line : d.logLines()) {  // …without its secrets
      QVERIFY2(!line.contains("SeCrEtToKeN"), qPrintable(line));
      QVERIFY2(!line.contains("Pa55Phrase"), qPrintable(line));
    }
    // The store on disk is its owner's alone.
    parse().saveUserCredentials({{"sessionToken", "r:SeCrEtToKeN"}, {"userObjId", "u3"}});
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(d.documents() + "/parse.json").constData(), &st), 0);
    // The mask leaves only the permission bits; 0600 lets the owner read and write and gives group
    // and others nothing.
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
  }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// moc code has to be included after it.
QTEST_MAIN(SkyletTest)
#include "test_skylet.moc"
