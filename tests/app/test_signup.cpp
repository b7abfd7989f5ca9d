// The sign-up and profile form: its input rules and checks, the picture control with the
// crop and the avatar chooser, and both save roads, against the development backend; the
// replies a backend gives only when it fails come from a small server here.
#include <QtTest>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QGraphicsView>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QRandomGenerator>

#include <tuple>

#include "app.h"
#include "config.h"
#include "entry.h"
#include "modules/pictureCrop.h"
#include "modules/signUp.h"
#include "platform/composer.h"
#include "platform/network.h"
#include "platform/photos.h"
#include "platform/runtime.h"
#include "screens/Crop.h"
#include "screens/Signup.h"
#include "screens/avatarList.h"
#include "support/desktop.h"
#include "support/driver.h"
#include "support/localServer.h"
#include "support/standIn.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/NotificationsController.h"
#include "utilities/skylet.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::NotificationsController;
using varnelle::ResponseEvent;
using varnelle::signUp;
using Received = LocalServer::Received;

namespace {

// Takes the sign-up and profile form from single key presses to a stored account: the input rules,
// the picture with its crop and avatars, and both ways of saving. Tests open the form in one of
// its two modes, fill it, tap the button and wait for an alert or the next scene. They then read
// the outcome from the client, from files in the driver's documents folder, from the development
// backend, or from the requests a scripted local server has counted. The form is looked up anew at
// each use, so a pointer kept from it is good only while that scene lives.
QString unique(const QString& prefix) { return prefix + QString::number(QRandomGenerator::global()->generate64(), 36); }

varnelle::Skylet& parse() { return *app().parse; }
// Also false when the app has no indicator yet, so it can be used in a wait while the app is still
// starting.
bool busy() { return app().activityIndicator && app().activityIndicator->isPlaying(); }
// An overlay without a text object gives an empty string. Unlike busy, this expects the indicator
// itself to exist.
QString busyText() { return app().activityIndicator->text() ? app().activityIndicator->text()->text() : QString(); }
// A request can be open in the network layer or still waiting in the client's queue; nothing is
// under way only when both are empty.
bool idle() { return network::pendingCount() == 0 && parse().requestQueue().isEmpty(); }

varnelle::Signup* screen() { return qobject_cast<varnelle::Signup*>(composer::getScene("Signup")); }
// Null while there is no Signup scene. iPhoneFormOn uses that as part of its wait; elsewhere the
// scene must be open before this is used.
signUp* form() { return screen() ? screen()->form.data() : nullptr; }

// Looks only at the three fields that both modes have, since the password fields do not exist in
// the profile mode. A missing field counts as hidden.
bool fieldsShown(signUp* f) {
  for (varnelle::AppTextField* t : {f->username.data(), f->name.data(), f->email.data()})
    if (!t || !t->isVisible()) return false;
  return true;
}

Persona persona(const QString& model = "Android", QSize screenSize = {720, 1280}) {
  Persona p;
  p.model = model;
  p.screen = screenSize;
  return p;
}

// The value of "from" chooses the mode: "Signup" for a new account, "Profile" for changing one. It
// ends with the form at rest, no busy overlay and the fields ready to be used.
void openSignup(AppDriver& d, const QString& from, const Persona& p = {}) {
  standInWhereMissing({"Profile"});
  d.start(p);
  QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
  d.advance(300);
  composer::Options o;
  o.params.insert("from", from);
  composer::gotoScene("Signup", o);
  // "iP" matches both iPhone and iPad. An Apple device registers itself as it starts, and the busy
  // overlay that this plays keeps the fields hidden, so the registration has to finish first.
  if (p.model.startsWith("iP")) d.settleRegistration();
  d.advance(600);
  QVERIFY(d.waitUntil([] { return !busy(); }, 10000));
  d.advance(300);
  QCOMPARE(d.currentScene(), QString("Signup"));
  QVERIFY(form());
}

// Gives the field the keyboard focus, as a touch on it does: its input phase "began", which
// raises the form when the keyboard would cover the field.
void focus(TextField* field) {
  // Focus moves only within the active window, which an offscreen window is not by itself.
  if (QApplication::activeWindow() != field->widget()->window())
    QApplication::setActiveWindow(field->widget()->window());
  field->setKeyboardFocus(true);
  QVERIFY2(field->hasKeyboardFocus(), "the field did not take the keyboard focus");
}

// Selects what the field holds and deletes it with the keyboard's delete key.
void clearByKey(TextField* field) {
  if (field->widget()->text().isEmpty()) return;
  field->widget()->selectAll();
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QCoreApplication::sendEvent(field->widget(), &del);
}

// Types the text one character at a time into the focused field, as a keyboard does (any
// script, emoji too); what it held is typed over.
void type(TextField* field, const QString& text) {
  focus(field);
  clearByKey(field);
  field->widget()->end(false);
  for (int i = 0; i < text.size(); ++i) {
    const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, n));
    QCoreApplication::sendEvent(field->widget(), &press);
    i += n - 1;
  }
}

// Puts the text into the focused field in one edit, as a paste or a keyboard's suggestion
// does (so a blank inside a password stays, which typing key by key would cut at once).
void paste(TextField* field, const QString& text) {
  focus(field);
  clearByKey(field);
  if (text.isEmpty()) return;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
  QCoreApplication::sendEvent(field->widget(), &press);
}

// Fills the form field by field as a user does, each through its own input phases; the
// last one keeps the keyboard, so the form may stand raised when Sign Up is pressed.
void fill(AppDriver& d, signUp* f, const QString& user, const QString& name, const QString& email,
          const QString& pass = {}, const QString& again = {}) {
  paste(f->username, user);
  paste(f->name, name);
  paste(f->email, email);
  if (f->password) paste(f->password, pass);
  if (f->rePassword) paste(f->rePassword, again);
  QCOMPARE(f->username->text(), user);
  d.advance(250);  // the form has risen by the time the user reaches for a button
}

// Lets the alert pop in and says what it shows.
QString alertAfterPopIn(AppDriver& d) {
  d.waitUntil([] { return openAlert() != nullptr; }, 20000);
  // Gives the pop-in time to end, so that a screenshot or an answer right after this meets the
  // alert in its final place.
  d.advance(300);
  return alertText();
}

QString documentsFile(AppDriver& d, const QString& name) { return QDir(d.documents()).filePath(name); }

// A JPEG of w × h: left half red, right half blue, with an orientation tag when asked.
QByteArray jpeg(int w, int h, QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone) {
  // Two plain halves keep their colours well enough through JPEG compression for a test to read
  // the orientation from single pixels, as long as these lie away from the edge between them.
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::blue);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w / 2; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  // The turn goes into the file only as an orientation tag; the stored pixels stay w × h. A
  // picture of 200 × 100 written with a quarter turn is therefore to be shown as 100 × 200.
  writer.setTransformation(turn);
  writer.write(image);
  return bytes;
}

// An existing file of the same name is replaced. cropGesture makes use of this and writes
// "photo.jpg" twice in one folder with different sizes.
QString writeFixture(const QString& dir, const QString& name, const QByteArray& bytes) {
  const QString path = QDir(dir).filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

// A PNG whose header claims w × h pixels and whose data stops right after it.
QByteArray pngHeaderOnly(quint32 w, quint32 h) {
  // The chunk's type and data are gathered in one array because the checksum covers exactly these
  // two; the length that stands before them is not part of it.
  QByteArray ihdr("IHDR");
  // PNG stores numbers with the highest byte first: 12000 is 0x2EE0 and goes in as 00 00 2E E0.
  for (quint32 v : {w, h}) ihdr += QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v);
  // The length is passed because the data holds zero bytes, at which a plain C string would end.
  ihdr += QByteArray("\x08\x06\x00\x00\x00", 5);
  // The checksum is computed properly so that a reader accepts the header, and a refusal then
  // comes from the size it claims or the data that is lacking, not from a damaged chunk.
  const quint32 crc = [&] {
    quint32 c = 0xffffffffu;
    for (char ch : ihdr) {
      c ^= uchar(ch);
      // One step of the usual bitwise CRC-32. The subtraction gives all ones when the lowest bit
      // is set and zero otherwise, so the polynomial is applied or left out without a branch.
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
  }();
  QByteArray out("\x89PNG\r\n\x1a\n", 8);
  // The length, 13, counts the data alone: two sizes of four bytes each and the five bytes after
  // them. The type and the checksum are not included.
  out += QByteArray("\x00\x00\x00\x0d", 4) + ihdr;
  out += QByteArray(1, char(crc >> 24)) + char(crc >> 16) + char(crc >> 8) + char(crc);
  return out;
}

// Opens the picture panel and chooses a photo through the library.
void pickPhoto(AppDriver& d, const QString& path) {
  // Opens the panel by a direct call, so the helper works whatever picture the control shows at
  // the time.
  form()->picture->openPanel();
  d.advance(300);
  QVERIFY(d.tapText("Choose From Gallery"));
  d.advance(250);
  // The picker has to be open before it can be answered; the answer then takes the place of the
  // user's choice of a file.
  QVERIFY(photos::picking());
  QVERIFY(photos::desktop::answer(path));
  d.advance(100);
}

// Avatars are counted from 1, as in the names of their objects and files. The form must be open
// without an overlay, and on return the chooser has closed again.
void chooseAvatar(AppDriver& d, int n) {
  form()->picture->openPanel();
  d.advance(300);
  QVERIFY(d.tapText("Choose Avatar"));
  d.advance(300);
  QCOMPARE(composer::getSceneName("overlay"), QString("avatarList"));
  QVERIFY(d.tap(d.findNamed(QString("avatar%1").arg(n))));
  d.advance(100);
  QVERIFY(composer::getSceneName("overlay").isEmpty());
  d.advance(200);  // the form renews its picture 100 ms after the overlay ended
}

// The user as the backend keeps it, read with the session token the client holds.
QJsonObject backendMe(AppDriver& d) {
  bool done = false;
  QJsonObject me;
  parse().getMe([&](const ResponseEvent& e) {
    me = e.response.toObject();
    done = true;
  });
  // The reply comes through the event loop. When none arrives in time the object stays empty, and
  // the caller's comparison fails on the missing fields.
  d.waitUntil([&] { return done; }, 15000);
  return me;
}

// A signed-in user made straight at the backend, stored as a login.
QJsonObject signedInUser(AppDriver& d) {
  // The e-mail is built from the random name, so both are new to the backend in each run.
  const QString user = unique("p");
  bool done = false;
  QJsonObject reply;
  parse().createUser(
      {{"username", user}, {"password", "secret8"}, {"name", "Profile Tester"}, {"email", user + "@example.com"}},
      [&](const ResponseEvent& e) {
        reply = e.response.toObject();
        done = true;
      });
  d.waitUntil([&] { return done; }, 15000);
  // Creating the user does not by itself make the client signed in. Storing the token, the id and
  // the user's data does, and the form in its profile mode fills its fields from them.
  parse().saveUserCredentials({{"sessionToken", reply.value("sessionToken")},
                               {"userObjId", reply.value("objectId")},
                               {"username", user},
                               {"name", "Profile Tester"},
                               {"email", user + "@example.com"},
                               {"userPhotoTag", 1}});
  reply.insert("username", user);
  return reply;
}

// A user signed up at the backend and signed in, in the form of mode "Profile".
QJsonObject openProfileSignedIn(AppDriver& d) {
  d.start();
  // The form is under test, not the profile screen it returns to (which asks the backend
  // for the user's figures).
  standIn({"Profile"});
  // The login is stored only after the app has started and before the form is opened, so the form
  // finds the user's data when it is built.
  d.waitUntil([&] { return d.currentScene() == "MainMenu"; });
  const QJsonObject user = signedInUser(d);
  composer::Options o;
  o.params.insert("from", "Profile");
  composer::gotoScene("Signup", o);
  d.advance(700);
  return user;
}

// A backend that answers by method and path; what it is not told gives a plain success.
struct FakeBackend {
  // "METHOD /suffix" -> whole replies, taken in turn; the last one stays.
  QMap<QByteArray, QList<QByteArray>> replies;
  std::function<void(const Received&)> onRequest;  // before the reply goes
  LocalServer server{[this](Received& r) {
    if (onRequest) onRequest(r);
    for (auto it = replies.begin(); it != replies.end(); ++it) {
      const QList<QByteArray> key = it.key().split(' ');
      if (r.method != key[0] || !r.target.endsWith(key[1])) continue;
      const QByteArray reply = it->size() > 1 ? it->takeFirst() : it->first();
      if (reply.isEmpty()) return r.socket->abort();  // the line drops
      if (reply == "stall") return;                   // no answer ever comes
      return LocalServer::send(r, reply);
    }
    LocalServer::send(r, LocalServer::reply(200, "{}"));
  }};
  int count(const QByteArray& method, const QByteArray& suffix) const {
    int n = 0;
    for (const Received& r : server.requests) n += r.method == method && r.target.endsWith(suffix);
    return n;
  }
  static QByteArray created() { return LocalServer::reply(201, R"({"objectId":"u1","sessionToken":"r:fake"})"); }
  static QByteArray uploaded() {
    return LocalServer::reply(201, R"({"name":"x_userPicture.png","url":"http://127.0.0.1/files/x_userPicture.png"})");
  }
  static QByteArray refused() { return LocalServer::reply(400, R"({"code":141,"error":"refused"})"); }
};

// A signed-in user "ann" (id u7) in the profile form, on the fake backend.
void openProfileOn(AppDriver& d, FakeBackend& backend) {
  standInWhereMissing({"Profile"});
  d.start();
  QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
  parse().saveUserCredentials({{"sessionToken", "r:fake"},
                               {"userObjId", "u7"},
                               {"username", "ann"},
                               {"name", "Ann"},
                               {"email", "ann@example.com"},
                               {"userPhotoTag", 1},
                               {"userImage", QJsonObject{{"name", "old.png"}, {"url", "http://x/old.png"}}}});
  parse().setEndpoint(backend.server.url());
  composer::Options o;
  o.params.insert("from", "Profile");
  composer::gotoScene("Signup", o);
  d.advance(700);
}

// An iPhone on the fake backend, in the sign-up form filled in and ready to submit; its
// start-up registration gets the installation the backend gives (none for an empty reply).
void iPhoneFormOn(AppDriver& d, FakeBackend& backend, const QByteArray& installation) {
  backend.replies["POST /installations"] = {LocalServer::reply(201, installation)};
  backend.replies["POST /users"] = {FakeBackend::created()};
  backend.replies["POST /files/userPicture.png"] = {FakeBackend::uploaded()};
  standInWhereMissing({"Profile"});
  // The device registers at start: against this backend too, so that what the installation
  // reply holds (or lacks) is all the device knows.
  QJsonObject configuration = varnelle::config::raw();
  QJsonObject server = configuration.value("backend").toObject();
  server.insert("serverURL", backend.server.url());
  // The port goes with the address: the loader refuses an address and a port that disagree.
  server.remove("port");
  configuration.insert("backend", server);
  const QString path = d.temporary() + "/fake-backend-config.json";
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(configuration).toJson()) > 0);
  file.close();
  varnelle::LaunchOptions launch;
  launch.model = "iPhone";
  launch.config = path;
  d.start(launch, false);
  parse().setInstallationId({});
  parse().setEndpoint(backend.server.url());
  d.advance(300);
  composer::Options o;
  o.params.insert("from", "Signup");
  composer::gotoScene("Signup", o);
  d.settleRegistration();
  QVERIFY(d.waitUntil([] { return !busy() && form(); }));
  d.advance(600);
  fill(d, form(), "ann", "Ann", "ann@example.com", "secret7", "secret7");
}

}  // namespace

class SignupTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once, before the first test. Qt makes the application name part of its standard folders,
  // so the name is set before anything asks for a path.
  void initTestCase() {
    QCoreApplication::setApplicationName("varnelle-tests");
    loadConfig();
  }
  // The desktop photo picker is one for the whole process, not one for each driver, so it is put
  // back to its start before each test and each data row.
  void init() { photos::desktop::reset(); }

  // --- The form -------------------------------------------------------------------------

  void formInBothModes_data() {
    QTest::addColumn<QString>("from");
    QTest::newRow("sign up") << "Signup";
    QTest::newRow("profile") << "Profile";
  }
  void formInBothModes() {
    QFETCH(QString, from);
    AppDriver d;
    openSignup(d, from);
    signUp* f = form();
    const bool signup = from == "Signup";
    QCOMPARE(f->mode, from);
    QVERIFY(d.findText(signup ? "Sign Up" : "Profile"));
    QCOMPARE(f->submitButton->text(), QString(signup ? "Sign Up" : "Save"));
    QCOMPARE(f->username->placeholder(), QString("Username"));
    QCOMPARE(f->name->placeholder(), QString("Display Name"));
    QCOMPARE(f->email->placeholder(), QString("Email"));
    QCOMPARE(f->email->inputType(), QString("email"));
    // In the sign-up mode the password comes after the e-mail, so the key leads on. In the profile
    // mode the e-mail is the last field and its key ends the input.
    QCOMPARE(f->email->returnKey(), QString(signup ? "next" : "done"));
    QCOMPARE(bool(f->password), signup);
    QCOMPARE(bool(f->rePassword), signup);
    if (signup) {
      QVERIFY(f->password->isSecure() && f->rePassword->isSecure());
      QCOMPARE(f->rePassword->placeholder(), QString("Re-enter password"));
      QCOMPARE(f->rePassword->returnKey(), QString("done"));
    }
    // The number tells where the shown picture comes from. In these tests it is 2 on a fresh
    // sign-up form, 0 on a profile without a picture, and 1 once a photo or an avatar has been
    // chosen.
    QCOMPARE(f->picture->checkForImageNumber(), signup ? 2 : 0);
    // The button stays on the screen.
    QVERIFY(f->submitButton->contentBounds().bottom() <= app().H);
  }

  // The start's registration of an Apple device plays the busy overlay: the fields wait under it.
  void fieldsHiddenWhileRegistering() {
    AppDriver d;
    standInWhereMissing({"Profile"});
    d.start(persona("iPhone"));
    d.advance(300);
    composer::Options o;
    o.params.insert("from", "Signup");
    composer::gotoScene("Signup", o);
    // Short on purpose: the scene is up by then, but the registration has not been settled, so the
    // overlay is still playing.
    d.advance(50);
    QVERIFY(busy());
    QVERIFY(!fieldsShown(form()));
    d.settleRegistration();
    QVERIFY(d.waitUntil([] { return !busy(); }));
    d.advance(100);
    QVERIFY(fieldsShown(form()));
  }

  // A field that the keyboard would cover slides the form up to 66 units above it; the
  // return key slides it back.
  void keyboardPlacement_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<double>("keyboard");
    QTest::newRow("phone") << "Android" << 216.0;
    QTest::newRow("iPad") << "iPad" << 107.0;
  }
  void keyboardPlacement() {
    QFETCH(QString, model);
    QFETCH(double, keyboard);
    AppDriver d;
    openSignup(d, "Signup", persona(model, model == "iPad" ? QSize(1536, 2048) : QSize(720, 1280)));
    signUp* f = form();
    // Sends the input phases straight to the field, so the placement is tested without depending
    // on real focus changes or on a keyboard appearing.
    auto input = [](TextField* field, InputPhase phase) {
      Event e;
      e.name = "userInput";
      e.inputPhase = phase;
      field->dispatchEvent(e);
    };
    // The shift that puts the field 66 units above the keyboard. With a height of 480, a keyboard
    // of 216 and the field at 300, it is 480 - 216 - 66 - 300 = -102, so the form moves up by 102.
    const double d0 = app().H - keyboard - 66 - f->rePassword->y();
    input(f->rePassword, InputPhase::Began);
    d.advance(250);
    // A positive distance means that the field is clear of the keyboard already. The minimum with
    // 0 says that the form moves up or stays, but is never pushed down.
    QCOMPARE(f->y(), std::min(0.0, d0));
    input(f->rePassword, InputPhase::Submitted);
    d.advance(250);
    QCOMPARE(f->y(), f->restY);
    // A field well above the keyboard leaves the form where it is.
    input(f->username, InputPhase::Began);
    d.advance(250);
    QCOMPARE(f->y(), f->restY);
  }

  // Every check at each screen size, so that each alert is seen at each of them.
  void checks_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("fields");  // user, name, email, password, again
    QTest::addColumn<QString>("alert");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QSize>("screen");
    const QString ok = "secret7";
    const struct {
      const char* tag;
      const char* from;
      QStringList fields;
      const char* alert;
    } rows[] = {
        {"no user name", "Signup", {"  ", "N", "a@b.c", ok, ok}, "All fields are mandatory. Please enter a username"},
        {"blank in user name", "Profile", {" ann lee ", "N", "a@b.c"}, "username should not cantains the spaces"},
        {"no display name",
         "Signup",
         {"ann", " ", "a@b.c", ok, ok},
         "All fields are mandatory. Please enter a display name"},
        {"no e-mail", "Profile", {"ann", "N", ""}, "All fields are mandatory. Please enter an email."},
        {"no password", "Signup", {"ann", "N", "a@b.c", "", ""}, "All fields are mandatory. Please enter a password"},
        {"blank in password",
         "Signup",
         {"ann", "N", "a@b.c", "ab cdef", "ab cdef"},
         "Password should not cantains the spaces"},
        {"five characters",
         "Signup",
         {"ann", "N", "a@b.c", "abcde", "abcde"},
         "Password must have atleast 6 characters ."},
        {"passwords differ",
         "Signup",
         {"ann", "N", "a@b.c", ok, "Secret7"},
         "Both passwords does not match please try again."},
    };
    const struct {
      const char* tag;
      const char* model;
      QSize screen;
    } screens[] = {
        {"720x1280", "Android", {720, 1280}}, {"480x800", "Android", {480, 800}}, {"iPad", "iPad", {1536, 2048}}};
    for (const auto& r : rows)
      for (const auto& sc : screens)
        QTest::addRow("%s, %s", r.tag, sc.tag) << r.from << r.fields << r.alert << sc.model << sc.screen;
  }
  void checks() {
    QFETCH(QString, from);
    QFETCH(QStringList, fields);
    QFETCH(QString, alert);
    QFETCH(QString, model);
    QFETCH(QSize, screen);
    AppDriver d;
    openSignup(d, from, persona(model, screen));
    signUp* f = form();
    fill(d, f, fields.value(0), fields.value(1), fields.value(2), fields.value(3), fields.value(4));
    QVERIFY(d.tap(f->submitButton));
    QCOMPARE(alertAfterPopIn(d), "Varnelle / " + alert);
    QVERIFY(!fieldsShown(f));
    QVERIFY(idle() && !busy());
    QVERIFY(d.screenshot(AppDriver::shotPath(
        QString("signup-check-%1").arg(QTest::currentDataTag()).replace(", ", "-").replace(' ', '-'))));
    QVERIFY(answerAlert(d, 1));
    d.advance(100);
    QVERIFY(fieldsShown(f));
    QCOMPARE(d.currentScene(), QString("Signup"));
  }

  // Sign Up pressed while the form stands raised for the keyboard: the form slides back and
  // the checks run (here the one that fails), and a later press runs them again. While the
  // form is raised, a touch at the bottom of the screen still puts the keyboard away.
  void submitWhileRaised_data() { addScreenSizes(); }
  void submitWhileRaised() {
    QFETCH(QString, model);
    QFETCH(QSize, screen);
    AppDriver d;
    openSignup(d, "Signup", persona(model, screen));
    signUp* f = form();
    fill(d, f, "ann", "Ann", "ann@example.com", "secret7", "other77");
    QVERIFY2(f->y() < f->restY, qPrintable(QString::number(f->y())));
    d.tapAt(app().w, app().H - 5);
    d.advance(250);
    QCOMPARE(f->y(), f->restY);
    focus(f->rePassword);
    d.advance(250);
    QVERIFY(f->y() < f->restY);
    for (int press = 1; press <= 2; ++press) {
      QVERIFY(d.tap(f->submitButton));
      QCOMPARE(alertAfterPopIn(d), QString("Varnelle / Both passwords does not match please try again."));
      QCOMPARE(f->y(), f->restY);
      QVERIFY(answerAlert(d, 1));
      QVERIFY(fieldsShown(f));
    }
  }

  // The user name is cut to 30 bytes as it is typed, never inside a character.
  void userNameLimit_data() {
    QTest::addColumn<QString>("typed");
    // 31 letters of one byte each: one too many, so exactly 30 are kept.
    QTest::newRow("latin") << QString(31, 'a');
    // 28 single bytes and an emoji of four make 32. Cutting at 30 would leave half of the emoji,
    // so it goes as a whole and 28 bytes remain.
    QTest::newRow("emoji at the cut") << QString("abcdefghijklmnopqrstuvwxyz01") +
                                             QString::fromUtf8("\xF0\x9F\x98\x80");
    // Five letters of two bytes each, four times over, make 40 bytes. The limit falls between two
    // letters, so 15 of the 20 are kept.
    QTest::newRow("right to left") << QString::fromUtf8("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7").repeated(4);
    // Twelve letters of three bytes each make 36 bytes; ten of them fill the 30 exactly.
    QTest::newRow("three-byte letters") << QString::fromUtf8("\xE4\xBD\xA0\xE5\xA5\xBD").repeated(6);
    QTest::newRow("quotes") << QString("a\"b'c").repeated(7);
  }
  void userNameLimit() {
    QFETCH(QString, typed);
    AppDriver d;
    openSignup(d, "Signup");
    signUp* f = form();
    type(f->username, typed);
    QCOMPARE(alertAfterPopIn(d), QString("Varnelle / Please choose a username consisting of 30 or less characters."));
    const QString kept = f->username->text();
    QVERIFY(kept.toUtf8().size() <= 30);
    // A character cut in two would come back from UTF-8 as the replacement character, so its
    // absence shows that the cut fell between characters.
    QVERIFY(!kept.contains(QChar::ReplacementCharacter));
    QVERIFY(typed.startsWith(kept));
    QVERIFY(kept.toUtf8().size() > 30 - 4);  // only the character that did not fit is gone
    QVERIFY(!fieldsShown(f));
    QVERIFY(answerAlert(d, 1));
    QVERIFY(fieldsShown(f));
    QCOMPARE(f->username->text(), kept);
  }

  void passwordLosesOuterBlanks() {
    AppDriver d;
    openSignup(d, "Signup");
    // A lone blank is cut as soon as it is typed, so the word starts in an empty field; the blank
    // after it goes in the same way.
    type(form()->password, " secret ");
    QCOMPARE(form()->password->text(), QString("secret"));
    // A blank typed inside is gone too, as soon as it is typed at the end.
    type(form()->rePassword, "sec ret ");
    QCOMPARE(form()->rePassword->text(), QString("secret"));
  }

  void backRoads() {
    AppDriver d;
    openSignup(d, "Signup");
    d.pressBack();
    d.advance(400);
    QCOMPARE(d.currentScene(), QString("Registration"));

    AppDriver p;
    openSignup(p, "Profile");
    paste(form()->name, "Someone Else");
    p.pressBack();
    QCOMPARE(alertAfterPopIn(p), QString("Varnelle / It seams you are leaving without saving your changes. Do you "
                                         "want to save changes?"));
    QVERIFY(!fieldsShown(form()));
    QVERIFY(p.screenshot(AppDriver::shotPath("signup-profile-leave-question")));
    QVERIFY(answerAlert(p, 2));
    QVERIFY(idle());
    p.advance(400);
    QCOMPARE(p.currentScene(), QString("Profile"));
    QCOMPARE(parse().getName(), QString("Guest"));
  }

  // "Yes" to the leaving question saves as the submit button does: the form first slides
  // back from where the keyboard raised it, then the checks run.
  void leaveQuestionYesSlidesBack() {
    AppDriver d;
    openSignup(d, "Profile");
    signUp* f = form();
    paste(f->username, "");
    focus(f->email);
    d.advance(250);
    QVERIFY2(f->y() < f->restY, qPrintable(QString::number(f->y())));
    d.pressBack();
    QCOMPARE(alertAfterPopIn(d), QString("Varnelle / It seams you are leaving without saving your changes. Do you "
                                         "want to save changes?"));
    QVERIFY(answerAlert(d, 1));
    QCOMPARE(alertAfterPopIn(d), QString("Varnelle / All fields are mandatory. Please enter a username"));
    QCOMPARE(f->y(), f->restY);
    QVERIFY(answerAlert(d, 1));
    QVERIFY(fieldsShown(f));
    QCOMPARE(f->y(), f->restY);
    QCOMPARE(d.currentScene(), QString("Signup"));
  }

  // --- The picture ------------------------------------------------------------------------

  void cropGesture() {
    AppDriver d;
    openSignup(d, "Signup");
    QTemporaryDir dir;
    pickPhoto(d, writeFixture(dir.path(), "photo.jpg", jpeg(640, 480)));
    QCOMPARE(composer::getSceneName("overlay"), QString("Crop"));
    auto* crop = qobject_cast<varnelle::Crop*>(composer::getScene("Crop"));
    QVERIFY(crop && crop->picture);
    QVERIFY(!fieldsShown(form()));
    QVERIFY(d.findText("Multitouch not supported on Simulator!"));
    Runtime& rt = Runtime::instance();
    const double cx = app().w, cy = app().h;
    // Two fingers 40 apart move to 80 apart: twice the size.
    rt.touch(TouchPhase::Began, cx - 20, cy, 1);
    rt.touch(TouchPhase::Began, cx + 20, cy, 2);
    rt.touch(TouchPhase::Moved, cx + 60, cy, 2);
    QCOMPARE(crop->picture->xScale(), 2.0);
    // Fingers drift as they pinch; the photo is zoomed, never turned.
    rt.touch(TouchPhase::Moved, cx + 60, cy + 12, 2);
    QCOMPARE(crop->picture->rotation(), 0.0);
    QVERIFY(qAbs(crop->picture->xScale() - std::hypot(80.0, 12.0) / 40) < 1e-9);
    rt.touch(TouchPhase::Moved, cx + 60, cy, 2);
    QVERIFY(d.screenshot(AppDriver::shotPath("signup-crop-mid-pinch")));
    // Lifting one finger ends the gesture: the other one moves nothing.
    rt.touch(TouchPhase::Ended, cx + 60, cy, 2);
    rt.touch(TouchPhase::Moved, cx, cy + 50, 1);
    QCOMPARE(crop->picture->y(), cy);
    rt.touch(TouchPhase::Ended, cx, cy + 50, 1);
    // A new touch moves the photo with it.
    rt.touch(TouchPhase::Began, cx, cy, 3);
    rt.touch(TouchPhase::Moved, cx + 10, cy - 30, 3);
    rt.touch(TouchPhase::Ended, cx + 10, cy - 30, 3);
    QCOMPARE(crop->picture->x(), cx + 10);
    QCOMPARE(crop->picture->y(), cy - 30);
    QVERIFY(!rt.focusForAll());
    // Four quarter turns bring it back.
    for (int i = 0; i < 4; ++i) QVERIFY(d.tap(d.findNamed("Rotate")));
    QCOMPARE(std::fmod(crop->picture->rotation(), 360.0), 0.0);
    QVERIFY(d.tap(d.findNamed("Rotate")));
    QCOMPARE(crop->picture->rotation(), 90.0);

    QVERIFY(d.tap(d.findNamed("Crop")));
    d.advance(50);
    QVERIFY(QFile::exists(documentsFile(d, "temporaryPicture.png")));
    const QImage saved(documentsFile(d, "temporaryPicture.png"));
    QCOMPARE(saved.width(), qRound(320 * rt.pixelsPerUnit()));
    QCOMPARE(app().isFromCrop.toString(), QString("Crop"));
    d.advance(200);
    QCOMPARE(form()->picture->checkForImageNumber(), 1);
    QVERIFY(fieldsShown(form()));

    // A second picture gets a name of its own; a cancelled crop writes nothing.
    chooseAvatar(d, 3);
    QVERIFY(QFile::exists(documentsFile(d, "temporaryPicture2.png")));
    QCOMPARE(app().isFromCropCounter, 2);
    pickPhoto(d, writeFixture(dir.path(), "photo.jpg", jpeg(300, 500)));
    QVERIFY(d.tap(d.findNamed("Cross")));
    d.advance(200);
    QCOMPARE(app().isFromCrop.toString(), QString("Cross"));
    QVERIFY(!QFile::exists(documentsFile(d, "temporaryPicture3.png")));
    QCOMPARE(form()->picture->checkForImageNumber(), 1);

    // Leaving the screen takes every picture of the form away.
    d.pressBack();
    d.advance(400);
    QCOMPARE(d.currentScene(), QString("Registration"));
    for (const char* name : {"temporaryPicture.png", "temporaryPicture2.png", "userPicture.png"})
      QVERIFY2(!QFile::exists(documentsFile(d, name)), name);
    QVERIFY(app().isFromCrop.isNull());
  }

  // The saved picture is what the frame showed after a move and a zoom by touch: the photo
  // (red left half, blue right half) moved 100 units right, then zoomed twice about its centre.
  void cropAfterMoveAndZoom() {
    AppDriver d;
    openSignup(d, "Signup");
    QTemporaryDir dir;
    pickPhoto(d, writeFixture(dir.path(), "photo.jpg", jpeg(640, 480)));
    auto* crop = qobject_cast<varnelle::Crop*>(composer::getScene("Crop"));
    QVERIFY(crop && crop->picture);
    Runtime& rt = Runtime::instance();
    const double cx = app().w, cy = app().h;
    d.drag({cx, cy}, {cx + 100, cy});
    QCOMPARE(crop->picture->x(), cx + 100);
    rt.touch(TouchPhase::Began, cx - 20, cy, 1);
    rt.touch(TouchPhase::Began, cx + 20, cy, 2);
    rt.touch(TouchPhase::Moved, cx + 60, cy + 3, 2);
    rt.touch(TouchPhase::Ended, cx + 60, cy + 3, 2);
    rt.touch(TouchPhase::Ended, cx - 20, cy, 1);
    QVERIFY(qAbs(crop->picture->xScale() - 2) < 0.01);
    QCOMPARE(crop->picture->rotation(), 0.0);
    QVERIFY(d.tap(d.findNamed("Crop")));
    d.advance(50);
    const QImage saved(documentsFile(d, "temporaryPicture.png"));
    QVERIFY(!saved.isNull());
    const double k = saved.width() / 320.0;
    // Frame units: the halves meet at 160 + 100; the zoomed photo reaches the frame's left
    // edge, which the photo moved alone would have left white.
    auto at = [&](double x, double y) { return saved.pixelColor(int(x * k), int(y * k)); };
    for (const auto& [x, y, red] : {std::tuple{25.0, 160.0, true},
                                    {230.0, 160.0, true},
                                    {290.0, 160.0, false},
                                    {160.0, 25.0, true},
                                    {275.0, 250.0, false}}) {
      const QColor c = at(x, y);
      QVERIFY2(c.alpha() == 255, qPrintable(QString("%1,%2 alpha %3").arg(x).arg(y).arg(c.alpha())));
      QVERIFY2(red ? c.red() > 200 && c.blue() < 60 : c.blue() > 200 && c.red() < 60,
               qPrintable(QString("%1,%2 is %3").arg(x).arg(y).arg(c.name())));
    }
  }

  // The desktop's wheel with Ctrl pinches; with Shift (or nothing) held it does nothing:
  // turning is the Rotate button's.
  void wheelPinch() {
    AppDriver d;
    openSignup(d, "Signup");
    QTemporaryDir dir;
    pickPhoto(d, writeFixture(dir.path(), "photo.jpg", jpeg(640, 480)));
    auto* crop = qobject_cast<varnelle::Crop*>(composer::getScene("Crop"));
    QVERIFY(crop && Runtime::instance().multitouch());
    QWidget* viewport = Runtime::instance().view()->viewport();
    const QPointF at = viewport->rect().center();
    auto wheel = [&](Qt::KeyboardModifiers mods) {
      QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, mods, Qt::NoScrollPhase,
                    false);
      QCoreApplication::sendEvent(viewport, &e);
    };
    wheel(Qt::ControlModifier);
    QCOMPARE(crop->picture->xScale(), 1.1);
    wheel(Qt::ShiftModifier);
    wheel(Qt::NoModifier);
    QCOMPARE(crop->picture->xScale(), 1.1);
    QCOMPARE(crop->picture->rotation(), 0.0);
    // The back key, once the top bar has bound it, leaves as the cross does, writing nothing.
    d.advance(600);
    d.pressBack();
    d.advance(200);
    QVERIFY(composer::getSceneName("overlay").isEmpty());
    QCOMPARE(app().isFromCrop.toString(), QString("back"));
    QVERIFY(!QFile::exists(documentsFile(d, "temporaryPicture.png")));
    QCOMPARE(form()->picture->checkForImageNumber(), 2);
    QCOMPARE(d.currentScene(), QString("Signup"));
  }

  void crop_data() {
    QTest::addColumn<double>("rotation");
    QTest::newRow("upright") << 0.0;
    QTest::newRow("a quarter turn") << 90.0;
  }
  // The framed part is what the frame shows: the red half on the left, the blue on the
  // right; turned a quarter, red on top. Outside the mask's disc nothing is kept.
  void crop() {
    QFETCH(double, rotation);
    const QImage photo = QImage::fromData(jpeg(400, 320));
    // The photo is exactly as high as the frame, so it starts unscaled, with the sides beyond the
    // frame's width cut off evenly. The edge between red and blue therefore lies in the middle of
    // the result.
    varnelle::pictureCrop::Placement p = varnelle::pictureCrop::initialPlacement(photo.width(), photo.height());
    QCOMPARE(p.height, 320.0);
    p.rotation = rotation;
    // The mask is much smaller than the result and has to be scaled to it. Its disc is opaque and
    // its corners are transparent.
    QImage mask(64, 64, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    {
      QPainter mp(&mask);
      mp.setBrush(Qt::white);
      mp.setPen(Qt::NoPen);
      mp.drawEllipse(mask.rect());
    }
    // The last argument is the number of pixels for each unit: 320 units at 0.5 give a result of
    // 160 × 160.
    const QImage out = varnelle::pictureCrop::crop(photo, p, mask, 0.5);
    QCOMPARE(out.size(), QSize(160, 160));
    // The points lie in the middle of each half: (40, 80) and (120, 80) when upright, (80, 40) and
    // (80, 120) after a quarter turn, well away from the edge between the colours. The limits
    // leave room for what JPEG does to them.
    const QColor first = out.pixelColor(rotation == 0 ? 40 : 80, rotation == 0 ? 80 : 40);
    const QColor second = out.pixelColor(rotation == 0 ? 120 : 80, rotation == 0 ? 80 : 120);
    QVERIFY2(first.red() > 200 && first.blue() < 60, qPrintable(first.name()));
    QVERIFY2(second.blue() > 200 && second.red() < 60, qPrintable(second.name()));
    // The corner point is about 110 pixels from the centre (80, 80), outside the disc's radius of
    // 80, so it must be fully transparent.
    QCOMPARE(out.pixelColor(2, 2).alpha(), 0);
  }

  void decodeOutsidePictures_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");  // invalid: cannot be read
    QTest::newRow("not a picture") << QByteArray("this is a text, not a picture\n").repeated(40) << QSize();
    // The part that is left holds the picture's size and some of its rows, which is enough: it is
    // accepted at full size, with the rest of its content lacking.
    QTest::newRow("truncated JPEG") << jpeg(800, 600).left(2000) << QSize(800, 600);
    // Cut so early that no picture can be made from it, which counts as unreadable.
    QTest::newRow("header only") << jpeg(800, 600).left(300) << QSize();
    // At four bytes a pixel the claimed size would need 576 million bytes. The file itself is
    // tiny, so its length gives no warning.
    QTest::newRow("12000 x 12000 PNG") << pngHeaderOnly(12000, 12000) << QSize();
    // The longer side is brought down to the limit of 2048 and the shorter one follows in
    // proportion, so both are halved.
    QTest::newRow("large JPEG, scaled as it is read") << jpeg(4096, 2048) << QSize(2048, 1024);
    QTest::newRow("EXIF quarter turn") << jpeg(200, 100, QImageIOHandler::TransformationRotate90) << QSize(100, 200);
  }
  void decodeOutsidePictures() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    const photos::Decoded d = photos::decode(writeFixture(dir.path(), "in", bytes), 2048);
    // Exactly one of the two is set: a picture without an error, or an error without a picture.
    QCOMPARE(d.image.isNull(), !size.isValid());
    QCOMPARE(d.error.isEmpty(), size.isValid());
    if (!size.isValid()) return;
    QCOMPARE(d.image.size(), size);
    if (QByteArray(QTest::currentDataTag()).startsWith("EXIF")) {
      // Upright: the red half, left in the stored picture, is on top once turned.
      QVERIFY(d.image.pixelColor(50, 20).red() > 200);
      QVERIFY(d.image.pixelColor(50, 180).blue() > 200);
    }
  }

  void unreadablePickShowsAlert_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("not a picture") << "text";
    QTest::newRow("200 MB") << "huge";
    QTest::newRow("12000 x 12000") << "claims";
  }
  void unreadablePickShowsAlert() {
    QFETCH(QString, kind);
    AppDriver d;
    openSignup(d, "Signup");
    QTemporaryDir dir;
    QString path;
    if (kind == "text") path = writeFixture(dir.path(), "a.jpg", "not a picture");
    if (kind == "claims") path = writeFixture(dir.path(), "a.png", pngHeaderOnly(12000, 12000));
    if (kind == "huge") {
      // The file starts like a true JPEG before it is stretched to its great length.
      path = writeFixture(dir.path(), "a.jpg", jpeg(64, 64).left(600));
      QFile f(path);
      QVERIFY(f.resize(200LL << 20));  // sparse: 200 MB that is mostly nothing
    }
    pickPhoto(d, path);
    QCOMPARE(alertAfterPopIn(d), QString("Varnelle / This picture cannot be opened. Please choose another picture."));
    QVERIFY(composer::getSceneName("overlay").isEmpty());
    QVERIFY(answerAlert(d, 1));
    QVERIFY(fieldsShown(form()));
    // A pick that fails leaves the default picture in place, as if nothing had been chosen.
    QCOMPARE(form()->picture->checkForImageNumber(), 2);
  }

  void cancelledPickDoesNothing() {
    AppDriver d;
    openSignup(d, "Signup");
    form()->picture->openPanel();
    d.advance(300);
    QVERIFY(!fieldsShown(form()));
    QVERIFY(d.screenshot(AppDriver::shotPath("signup-panel")));
    QVERIFY(d.tapText("Choose From Gallery"));
    d.advance(300);
    // The fields are back as soon as the panel has closed, while the picker is still open. They do
    // not wait for its answer, so a cancelled pick has nothing to restore.
    QVERIFY(fieldsShown(form()));
    // An empty path is how a picker closed without a choice answers. It must lead to neither the
    // crop nor an alert.
    QVERIFY(photos::desktop::answer(QString()));
    d.advance(200);
    QVERIFY(composer::getSceneName("overlay").isEmpty());
    QVERIFY(!openAlert());
  }

  // The picture touched as the form appears opens its panel before the top bar has bound
  // the back key; once the panel has closed, the key still leads back.
  void earlyPicturePanelKeepsTheBackKey() {
    AppDriver d;
    standInWhereMissing({"Profile"});
    d.start();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
    d.advance(300);
    composer::Options o;
    o.params.insert("from", "Signup");
    composer::gotoScene("Signup", o);
    d.advance(200);
    QVERIFY(!app().globalBackButton);
    QVERIFY(d.tap(form()->picture->picGrp));
    d.advance(400);
    QVERIFY(form()->picture->panel && form()->picture->panel->isShown());
    QVERIFY(d.tapText("Cancel"));
    d.advance(300);
    QVERIFY(!form()->picture->panel->isShown());
    QVERIFY(fieldsShown(form()));
    d.pressBack();
    d.advance(400);
    QCOMPARE(d.currentScene(), QString("Registration"));
  }

  void avatarPick() {
    AppDriver d;
    openSignup(d, "Signup");
    form()->picture->openPanel();
    d.advance(300);
    QVERIFY(d.tapText("Choose Avatar"));
    d.advance(300);
    QVERIFY(d.findText("Select Avatar"));
    QVERIFY(d.screenshot(AppDriver::shotPath("signup-avatars")));
    // A drag up or down that starts on an avatar scrolls and picks nothing.
    const QPointF at = AppDriver::centreOf(d.findNamed("avatar1"));
    // The drag starts on an avatar and goes 40 up, far enough to count as scrolling, so its end
    // must not be taken for a tap.
    d.drag(at, at + QPointF(0, -40));
    d.advance(100);
    QCOMPARE(composer::getSceneName("overlay"), QString("avatarList"));
    // The counter grows with each picture taken over; at 0, no file has been written.
    QCOMPARE(app().isFromCropCounter, 0);
    // The pick is the avatar's byte copy.
    QVERIFY(d.tap(d.findNamed("avatar2")));
    d.advance(300);
    QFile copy(documentsFile(d, "temporaryPicture.png"));
    QFile original(resourcesDir() + "/assets/images/LoginScene/defaultAvatars/defaultAvatar 2.png.txt");
    QVERIFY(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), original.readAll());
    QCOMPARE(form()->picture->checkForImageNumber(), 1);
    QVERIFY(!busy());
  }

  // A copy that cannot be written stops the busy overlay with an alert; the chooser stays.
  void failedAvatarCopy() {
    AppDriver d;
    openSignup(d, "Signup");
    // A folder in the place of the target file makes the copy fail on any system, with no need to
    // change access rights.
    QVERIFY(QDir(d.documents()).mkdir("temporaryPicture.png"));
    form()->picture->openPanel();
    d.advance(300);
    QVERIFY(d.tapText("Choose Avatar"));
    d.advance(300);
    QVERIFY(d.tap(d.findNamed("avatar1")));
    QCOMPARE(alertAfterPopIn(d), QString("Varnelle / The avatar could not be copied. Please try again."));
    QVERIFY(!busy());
    // The failed try has not used up a number, so the next one writes to the same name. It
    // succeeds once the folder has been removed.
    QCOMPARE(app().isFromCropCounter, 0);
    QVERIFY(answerAlert(d, 1));
    QCOMPARE(composer::getSceneName("overlay"), QString("avatarList"));
    QVERIFY(QDir(d.documents()).rmdir("temporaryPicture.png"));
    QVERIFY(d.tap(d.findNamed("avatar1")));
    d.advance(300);
    QVERIFY(composer::getSceneName("overlay").isEmpty());
    QCOMPARE(form()->picture->checkForImageNumber(), 1);
  }

  // --- The sign-up road against the backend ----------------------------------------------

  void signUpRoad_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("avatar");
    QTest::newRow("Android, default avatar") << "Android" << false;
    QTest::newRow("iPhone, a chosen avatar") << "iPhone" << true;
  }
  void signUpRoad() {
    QFETCH(QString, model);
    QFETCH(bool, avatar);
    AppDriver d;
    openSignup(d, "Signup", persona(model));
    if (model == "iPhone" && parse().getInstallationId().isEmpty()) {
      // The simulator's token is known to the backend after the first run, which then makes
      // no new installation for it: this device gets one of its own.
      const QString token = QString::number(QRandomGenerator::global()->generate64(), 16).repeated(4).left(64);
      bool done = false;
      parse().createInstallation({{"deviceType", "ios"}, {"deviceToken", token}, {"channels", QJsonArray{"push"}}},
                                 [&](const ResponseEvent& e) {
                                   parse().setInstallationId(e.response.toObject().value("objectId").toString());
                                   done = true;
                                 });
      QVERIFY(d.waitUntil([&] { return done; }));
      app().notification->badgeReset();
      QVERIFY(!app().notification->objectId().isEmpty());
    }
    if (avatar) chooseAvatar(d, 4);
    const QString user = unique("su");
    const QString display = QString::fromUtf8("Zo\xC3\xAB \"Z\" \xD8\xB2\xD9\x88\xDB\x8C \xF0\x9F\x98\x80");
    fill(d, form(), "  " + user + " ", display, " " + user.toUpper() + "@Example.COM ", "secret7", "secret7");
    QVERIFY(d.tap(form()->submitButton));
    d.advance(250);  // the form slides back from the keyboard first
    QVERIFY(busy());
    QCOMPARE(busyText(), QString("Registering"));
    QVERIFY(!fieldsShown(form()));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 30000));
    QVERIFY(parse().isUserLogin());
    QCOMPARE(parse().getUsername(), user);
    QCOMPARE(parse().getUserEmail(), user.toLower() + "@example.com");
    QCOMPARE(parse().getUserPhotoTag(), std::optional<int>(1));
    const QJsonObject image = parse().getUserImage();
    QCOMPARE(image.value("userType").toString(), QString("Parse"));
    QVERIFY(image.value("name").toString().endsWith("userPicture.png"));
    const QJsonObject me = backendMe(d);
    QCOMPARE(me.value("objectId").toString(), parse().getUserId());
    QCOMPARE(parse().getName(), display);
    QCOMPARE(me.value("name").toString(), display);
    QCOMPARE(me.value("photoTag").toInt(), 1);
    QCOMPARE(me.value("settings").toObject().value("notifications").toBool(), true);
    if (model == "Android") {
      QCOMPARE(me.value("userDevice").toString(), QString("android"));
      QVERIFY(!me.value("deviceToken").toString().isEmpty());
    } else {
      QCOMPARE(me.value("installationId").toString(), parse().getInstallationId());
    }
    QVERIFY(d.waitUntil([&] { return !backendMe(d).value("image").toObject().isEmpty(); }, 10000));
    // The uploaded picture is the one that was chosen.
    const QByteArray uploaded = [&] {
      QNetworkAccessManager nam;
      QNetworkReply* r = nam.get(QNetworkRequest(QUrl(image.value("url").toString())));
      d.waitUntil([&] { return r->isFinished(); }, 10000);
      return r->readAll();
    }();
    QFile expected(resourcesDir() + (avatar ? "/assets/images/LoginScene/defaultAvatars/defaultAvatar 4.png.txt"
                                            : "/assets/images/LoginScene/defaultAvatar.png.txt"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(uploaded, expected.readAll());
    // The form's pictures go with the form, once it has left the stage.
    QVERIFY(d.waitUntil([&] { return !QFile::exists(documentsFile(d, "userPicture.png")); }, 5000));
  }

  void createRefused_data() {
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("alert");
    QTest::newRow("user name taken") << false << "Varnelle / Account already exists for this username.";
    QTest::newRow("offline")
        << true << "Alert / The Internet connection appears to be offline, please connect Inernet and retry";
  }
  void createRefused() {
    QFETCH(bool, offline);
    QFETCH(QString, alert);
    AppDriver d;
    openSignup(d, "Signup");
    FakeBackend backend;
    backend.replies["POST /users"] = {
        LocalServer::reply(400, R"({"code":202,"error":"Account already exists for this username."})")};
    const QString closed = QString("http://127.0.0.1:%1/parse/").arg(LocalServer::closedPort());
    parse().setEndpoint(offline ? closed : backend.server.url());
    fill(d, form(), "ann", "Ann", "ann@example.com", "secret7", "secret7");
    QVERIFY(d.tap(form()->submitButton));
    form()->submit();  // a second press while the road runs sends nothing more
    QCOMPARE(alertAfterPopIn(d), alert);
    QCOMPARE(backend.count("POST", "/users"), offline ? 0 : 1);
    QVERIFY(!busy() && parse().isGuestUser());
    QCOMPARE(backend.count("POST", "/files/userPicture.png"), 0);
    QVERIFY(answerAlert(d, 1));
    QVERIFY(fieldsShown(form()));
    // The button runs the road again.
    QVERIFY(d.tap(form()->submitButton));
    QCOMPARE(alertAfterPopIn(d), alert);
    QCOMPARE(backend.count("POST", "/users"), offline ? 0 : 2);
  }

  // A picture that cannot be uploaded does not cost the account: it goes on without one.
  void failedUploadKeepsTheAccount() {
    AppDriver d;
    openSignup(d, "Signup");
    FakeBackend backend;
    backend.replies["POST /users"] = {FakeBackend::created()};
    backend.replies["POST /files/userPicture.png"] = {LocalServer::reply(500, "<html>down</html>", "text/html")};
    parse().setEndpoint(backend.server.url());
    fill(d, form(), "ann", "Ann", "ann@example.com", "secret7", "secret7");
    QVERIFY(d.tap(form()->submitButton));
    QCOMPARE(alertAfterPopIn(d), QString("Varnelle / Opps , We could not uplaod your picture right now due to network "
                                         "problem. But you can add picture from profile screen"));
    QVERIFY(!busy() && parse().isGuestUser());
    QVERIFY(d.screenshot(AppDriver::shotPath("signup-upload-failed")));
    QVERIFY(answerAlert(d, 1));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 15000));
    QCOMPARE(parse().getUserId(), QString("u1"));
    QVERIFY(parse().getUserImage().isEmpty());
    QCOMPARE(backend.count("DELETE", "/users/u1"), 0);
    QCOMPARE(backend.count("PUT", "/users/u1"), 1);  // the Android binding
  }

  // The binding that fails three times deletes the new account and gives the form back;
  // the next try counts from the start again.
  void bindingRefused() {
    AppDriver d;
    FakeBackend backend;
    backend.replies["PUT /installations/inst1"] = {FakeBackend::refused()};
    iPhoneFormOn(d, backend, R"({"objectId":"inst1"})");
    QCOMPARE(app().notification->objectId(), QString("inst1"));
    QVERIFY(d.tap(form()->submitButton));
    QCOMPARE(alertAfterPopIn(d), "Varnelle / " + NotificationsController::notConfiguredText);
    // The first try and two more; only after the third refusal does the alert appear.
    QCOMPARE(backend.count("PUT", "/installations/inst1"), 3);
    // The deletion follows at its own pace and is waited for. Without it the user name would stay
    // taken, and the user could not sign up with it again.
    QVERIFY(d.waitUntil([&] { return backend.count("DELETE", "/users/u1") == 1; }));
    QVERIFY(!busy() && parse().isGuestUser());
    QVERIFY(parse().getUserImage().isEmpty());
    QVERIFY(d.screenshot(AppDriver::shotPath("signup-binding-refused")));
    QVERIFY(answerAlert(d, 1));
    QVERIFY(fieldsShown(form()));
    QVERIFY(d.tap(form()->submitButton));
    QVERIFY(!alertAfterPopIn(d).isEmpty());
    QCOMPARE(backend.count("POST", "/users"), 2);
    // Three more for the second try. A count carried over from the first one would end it sooner.
    QCOMPARE(backend.count("PUT", "/installations/inst1"), 6);
  }

  // The half-made account of an earlier try that the backend refuses to delete: the road
  // ends in an alert with the fields back, and the next Sign Up runs the whole road.
  void refusedDeleteOfAnEarlierAccount() {
    AppDriver d;
    FakeBackend backend;
    backend.replies["PUT /installations/inst1"] = {FakeBackend::refused()};
    backend.replies["DELETE /users/u1"] = {LocalServer::reply(404, R"({"code":101,"error":"Object not found."})")};
    iPhoneFormOn(d, backend, R"({"objectId":"inst1"})");
    QVERIFY(d.tap(form()->submitButton));
    QCOMPARE(alertAfterPopIn(d), "Varnelle / " + NotificationsController::notConfiguredText);
    QVERIFY(d.waitUntil([&] { return backend.count("DELETE", "/users/u1") == 1 && idle(); }));
    QVERIFY(answerAlert(d, 1));
    QVERIFY(fieldsShown(form()));
    // The next try deletes the earlier account first, and is refused again.
    QVERIFY(d.tap(form()->submitButton));
    QCOMPARE(alertAfterPopIn(d), QString("Varnelle / Object not found."));
    QCOMPARE(backend.count("DELETE", "/users/u1"), 2);
    QCOMPARE(backend.count("POST", "/users"), 1);
    QVERIFY(!busy() && parse().isGuestUser());
    QVERIFY(answerAlert(d, 1));
    QVERIFY(fieldsShown(form()));
    QVERIFY(d.tap(form()->submitButton));
    QVERIFY(d.waitUntil([&] { return backend.count("POST", "/users") == 2; }));
    QCOMPARE(alertAfterPopIn(d), "Varnelle / " + NotificationsController::notConfiguredText);
    // The alert comes at once; the delete of the new account goes out beside it.
    QVERIFY(d.waitUntil([&] { return backend.count("DELETE", "/users/u1") >= 3 && idle(); }));
    QCOMPARE(backend.count("DELETE", "/users/u1"), 3);
  }

  // Offline at the binding: "Retry" binds again; meanwhile nothing is kept and the busy
  // overlay is gone.
  void bindingOffline() {
    AppDriver d;
    FakeBackend backend;
    // The network goes once the picture is up, and comes back for "Retry".
    const QString closed = QString("http://127.0.0.1:%1/parse/").arg(LocalServer::closedPort());
    // Called before the reply goes out: the upload is still answered on the connection it came by,
    // and the requests after it go to the closed port.
    backend.onRequest = [&](const Received& r) {
      if (r.target.endsWith("/files/userPicture.png")) parse().setEndpoint(closed);
    };
    iPhoneFormOn(d, backend, R"({"objectId":"inst1"})");
    QCOMPARE(app().notification->objectId(), QString("inst1"));
    QVERIFY(d.tap(form()->submitButton));
    QCOMPARE(alertAfterPopIn(d), "Varnelle / " + NotificationsController::offlineText);
    QVERIFY(!busy() && parse().isGuestUser());
    // The fields stay hidden here, since the alert with its "Retry" is still open and the road has
    // not given the form back.
    QVERIFY(!fieldsShown(form()));
    // The network must be back before the button is pressed, because "Retry" binds again at once.
    parse().setEndpoint(backend.server.url());
    QVERIFY(answerAlert(d, 1));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 15000));
    QCOMPARE(parse().getUserId(), QString("u1"));
    QCOMPARE(backend.count("POST", "/users"), 1);
    // Only the try that succeeded has reached this server. With the single account and no
    // deletion, it shows that "Retry" goes on from the binding and does not begin anew.
    QCOMPARE(backend.count("PUT", "/installations/inst1"), 1);
    QCOMPARE(backend.count("DELETE", "/users/u1"), 0);
  }

  void iosWithoutInstallation() {
    AppDriver d;
    FakeBackend backend;
    iPhoneFormOn(d, backend, "{}");
    QVERIFY(d.tap(form()->submitButton));
    QCOMPARE(alertAfterPopIn(d), "Varnelle / " + NotificationsController::noDeviceText);
    // An account that no device can be bound to is taken away again, as after a refused binding,
    // so the same name can be used later.
    QVERIFY(d.waitUntil([&] { return backend.count("DELETE", "/users/u1") == 1; }));
    QVERIFY(parse().isGuestUser() && !busy());
    QVERIFY(answerAlert(d, 1));
    QVERIFY(fieldsShown(form()));
  }

  // --- The profile save road -------------------------------------------------------------

  void profileUnchangedSendsNothing() {
    AppDriver d;
    const QJsonObject user = openProfileSignedIn(d);
    QCOMPARE(form()->username->text(), user.value("username").toString());
    QCOMPARE(form()->name->text(), QString("Profile Tester"));
    QVERIFY(d.tap(form()->submitButton));
    // Checked right after the tap, before any time passes, when a request that the tap had sent
    // would still be under way.
    QVERIFY(idle());
    d.advance(400);
    QCOMPARE(d.currentScene(), QString("Profile"));
  }

  void profileSave_data() {
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("name");
    QTest::newRow("a new picture alone") << true << QString("Profile Tester");
    QTest::newRow("right to left, emoji and quotes")
        << false << QString::fromUtf8("\xD8\xB9\xD9\x84\xD9\x8A \"x\" 'y' \xF0\x9F\x8C\x99");
    QTest::newRow("1,000 characters") << false << QString(1000, 'n');
  }
  void profileSave() {
    QFETCH(bool, picture);
    QFETCH(QString, name);
    AppDriver d;
    const QJsonObject user = openProfileSignedIn(d);
    if (picture) chooseAvatar(d, 1);
    paste(form()->name, name);
    paste(form()->email, " " + user.value("username").toString().toUpper() + "@EXAMPLE.com");
    d.advance(250);
    QVERIFY(d.tap(form()->submitButton));
    if (picture) {
      d.advance(250);  // the form slides back from the keyboard first
      QCOMPARE(busyText(), QString("Updating user profile"));
      form()->submit();  // a second Save while it runs does nothing
    }
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "Profile"; }, 20000));
    QCOMPARE(parse().getName(), name);
    QCOMPARE(parse().getUserEmail(), user.value("username").toString().toLower() + "@example.com");
    const QJsonObject me = backendMe(d);
    QCOMPARE(me.value("name").toString(), name);
    QCOMPARE(me.value("email").toString(), parse().getUserEmail());
    if (picture) {
      QCOMPARE(parse().getUserImage().value("url"), me.value("image").toObject().value("url"));
      QVERIFY(parse().getUserImage().value("name").toString().endsWith("userPicture.png"));
    }
    QVERIFY(!busy());
  }

  // What the backend refuses is shown, and nothing of it is kept.
  void profileRefused_data() {
    QTest::addColumn<QString>("email");
    QTest::newRow("right to left e-mail") << QString::fromUtf8("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7@");
    QTest::newRow("quotes, no domain") << QString("\"a\"'b'@");
  }
  void profileRefused() {
    QFETCH(QString, email);
    AppDriver d;
    const QJsonObject user = openProfileSignedIn(d);
    paste(form()->name, "Changed");
    paste(form()->email, email);
    d.advance(250);
    QVERIFY(d.tap(form()->submitButton));
    const QString shown = alertAfterPopIn(d);
    QVERIFY2(shown.startsWith("Alert / ") && shown.size() > 8, qPrintable(shown));
    QVERIFY(d.screenshot(AppDriver::shotPath("signup-profile-refused")));
    QCOMPARE(parse().getName(), QString("Profile Tester"));
    QCOMPARE(parse().getUserEmail(), user.value("username").toString() + "@example.com");
    QVERIFY(answerAlert(d, 1));
    QVERIFY(fieldsShown(form()));
    QCOMPARE(d.currentScene(), QString("Signup"));
  }

  // The image record is kept only once the account carries it.
  void profilePictureRefused() {
    AppDriver d;
    FakeBackend backend;
    backend.replies["POST /files/userPicture.png"] = {FakeBackend::uploaded()};
    backend.replies["PUT /users/u7"] = {FakeBackend::refused()};
    openProfileOn(d, backend);
    chooseAvatar(d, 2);
    QVERIFY(d.tap(form()->submitButton));
    QVERIFY(d.waitUntil([&] { return backend.count("PUT", "/users/u7") == 1 && idle(); }));
    d.advance(300);
    // The chosen picture still shows, though its file went to the upload.
    QVERIFY(!QFile::exists(documentsFile(d, "temporaryPicture.png")));
    const QImage shown = Runtime::instance().renderRegion(form()->picture->picture->contentBounds());
    const QColor ground = shown.pixelColor(shown.width() / 5, shown.height() / 2);
    QVERIFY2(ground.blue() > ground.red() + 40, qPrintable(ground.name()));
    QCOMPARE(parse().getUserImage().value("name").toString(), QString("old.png"));
    QCOMPARE(backend.count("PUT", "/users/u7"), 1);  // the three fields are not sent
    QVERIFY(!busy());
    QVERIFY(fieldsShown(form()));
    QCOMPARE(d.currentScene(), QString("Signup"));
  }

  // Only the picture changed: it is uploaded and set, and then the three fields go as well,
  // though they are as stored.
  void profilePictureOnly() {
    AppDriver d;
    FakeBackend backend;
    backend.replies["POST /files/userPicture.png"] = {FakeBackend::uploaded()};
    openProfileOn(d, backend);
    chooseAvatar(d, 4);
    QVERIFY(d.tap(form()->submitButton));
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "Profile"; }));
    QList<Received> sent;
    for (const Received& r : backend.server.requests)
      if (r.target.contains("/users/") || r.target.contains("/files/")) sent << r;
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent[0].method + " " + sent[0].target.mid(sent[0].target.lastIndexOf('/')),
             QByteArray("POST /userPicture.png"));
    QVERIFY(sent[0].body.startsWith("\x89PNG"));
    const QJsonObject image{{"__type", "Object"},
                            {"userType", "Parse"},
                            {"name", "x_userPicture.png"},
                            {"url", "http://127.0.0.1/files/x_userPicture.png"}};
    const QJsonObject fields{{"username", "ann"}, {"name", "Ann"}, {"email", "ann@example.com"}};
    const QJsonObject picture{{"photoTag", 1}, {"image", image}};
    for (int i : {1, 2}) {
      QCOMPARE(sent[i].method, QByteArray("PUT"));
      QVERIFY(sent[i].target.endsWith("/users/u7"));
      QCOMPARE(QJsonDocument::fromJson(sent[i].body).object(), i == 1 ? picture : fields);
    }
    QCOMPARE(parse().getUserImage(), image);
    QCOMPARE(parse().getUserPhotoTag(), std::optional<int>(1));
    // The profile screen shows its own busy overlay while it loads the user's figures from
    // the backend, for as long as that reply takes in real time; once nothing is in flight,
    // no overlay may be left.
    QVERIFY2(d.waitUntil([] { return idle(); }, 20000), "the profile's requests did not end");
    d.advance(300);
    QVERIFY2(!busy(), qPrintable(busyText()));
  }

  // A save that the server leaves unanswered ends in a sentence for people, not in the
  // network layer's own words.
  void profileSaveStalls() {
    AppDriver d;
    FakeBackend backend;
    backend.replies["PUT /users/u7"] = {"stall"};
    openProfileOn(d, backend);
    network::setTransferLimit(300);
    paste(form()->name, "Changed");
    d.advance(250);
    QVERIFY(d.tap(form()->submitButton));
    const QString shown = alertAfterPopIn(d);
    network::setTransferLimit(30000);
    QCOMPARE(shown, QString("Alert / The server did not answer in time. Please try again."));
    QCOMPARE(parse().getName(), QString("Ann"));
    QVERIFY(answerAlert(d, 1));
    QVERIFY(fieldsShown(form()));
  }

  // --- Screenshots -----------------------------------------------------------------------

  void shots_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QSize>("size");
    QTest::newRow("720x1280") << "Android" << QSize(720, 1280);
    QTest::newRow("480x800") << "Android" << QSize(480, 800);
    QTest::newRow("iPad") << "iPad" << QSize(1536, 2048);
  }
  void shots() {
    QFETCH(QString, model);
    QFETCH(QSize, size);
    const QString tag = QTest::currentDataTag();
    auto shot = [&](AppDriver& d, const QString& what) {
      QVERIFY(d.screenshot(AppDriver::shotPath("signup-" + what + "-" + tag)));
    };
    AppDriver d;
    openSignup(d, "Signup", persona(model, size));
    shot(d, "form");
    fill(d, form(), "ann", "Ann", "ann@example.com", "secret7", "other77");
    shot(d, "form-raised");  // the last field above the keyboard
    QVERIFY(d.tap(form()->submitButton));
    alertAfterPopIn(d);
    shot(d, "alert");
    QVERIFY(answerAlert(d, 1));
    form()->picture->openPanel();
    d.advance(300);
    shot(d, "panel");
    QVERIFY(d.tapText("Choose Avatar"));
    d.advance(300);
    shot(d, "avatars");
    QVERIFY(d.tap(d.findNamed("avatar2")));
    d.advance(300);
    shot(d, "form-avatar");
    QTemporaryDir dir;
    pickPhoto(d, writeFixture(dir.path(), "photo.jpg", jpeg(640, 480)));
    Runtime& rt = Runtime::instance();
    rt.touch(TouchPhase::Began, app().w - 20, app().h, 1);
    rt.touch(TouchPhase::Began, app().w + 20, app().h, 2);
    rt.touch(TouchPhase::Moved, app().w + 40, app().h + 15, 2);
    d.advance(20);
    shot(d, "crop-pinch");

    AppDriver p;
    openSignup(p, "Profile", persona(model, size));
    shot(p, "profile");
    // The road's alerts: a picture that would not go up, the leaving question.
    FakeBackend backend;
    backend.replies["POST /files/userPicture.png"] = {LocalServer::reply(500, "{}")};
    parse().setEndpoint(backend.server.url());
    chooseAvatar(p, 1);
    paste(form()->email, "ann@example.com");
    p.advance(250);
    QVERIFY(p.tap(form()->submitButton));
    QVERIFY(alertAfterPopIn(p).contains("could not uplaod your picture"));
    shot(p, "profile-upload-alert");
    QVERIFY(answerAlert(p, 1));
    p.pressBack();
    alertAfterPopIn(p);
    shot(p, "profile-leave-question");
  }
};

QTEST_MAIN(SignupTest)
#include "test_signup.moc"
