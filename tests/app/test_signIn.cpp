// The guest entry screen, the sign-in screen and the password reset, against the running
// development backend and its mail sink.
#include <QtTest>

#include <QDir>
#include <QJsonDocument>
#include <QRandomGenerator>

#include "app.h"
#include "config.h"
#include "modules/menuPanel.h"
#include "platform/composer.h"
#include "platform/network.h"
#include "screens/ForgotPassword.h"
#include "screens/MainMenu.h"
#include "screens/Registration.h"
#include "screens/SignIn.h"
#include "support/driver.h"
#include "support/http.h"
#include "support/localServer.h"
#include "support/socialStandIn.h"
#include "support/standIn.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/NavBar.h"
#include "utilities/afterLogin.h"
#include "utilities/skylet.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::SignIn;

namespace {

// Drives the guest entry, sign-in and password reset screens on a simulated device and checks what
// the user sees, what the client keeps and what the backend stores. A test owns an AppDriver,
// reaches its screen and acts on the live fields; it then lets a fixed time pass for animations or
// waits on a condition when a reply is due. Accounts are made straight at the backend, with the
// client put back to a guest, so that a sign-in on the form starts with nothing kept. The hook
// called after a login is shared by all SignIn screens and outlives a test, so it is cleared
// before each one.
QString unique(const QString& prefix) { return prefix + QString::number(QRandomGenerator::global()->generate64(), 36); }

// Gives null when there is no such scene and also when the scene is of another class.
// bindingEndsAfterTheScreenIsLeft relies on the first case to show that the sign-in screen is
// gone.
template <class T>
T* sceneAs(const char* name) {
  return qobject_cast<T*>(composer::getScene(name));
}

void startAt(AppDriver& d, const QString& name, const Persona& p = {}) {
  d.start(p);
  QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
  d.advance(300);
  composer::gotoScene(name);
  // In a simulator the sign-in screen registers the device as it is built.
  d.settleRegistration();
  QVERIFY(d.waitUntil([] { return !app().activityIndicator->isPlaying(); }));
  d.advance(600);  // past the top bar's binding of the back key
  QCOMPARE(d.currentScene(), name);
}

// Clears first, so that the text replaces what an earlier step left, then sends real key presses.
// The field's own rules on typed text therefore apply; a test that must get round them uses
// setText.
void type(TextField* field, const QString& text) {
  field->widget()->clear();
  QTest::keyClicks(field->widget(), text);
}

// A null field counts as not shown, so callers can pass a field pointer without checking it first.
bool fieldShown(const TextField* f) { return f && f->isVisible(); }

// Looks at both places where a request can be: open in the network layer or still waiting in the
// client's queue. Tests that expect nothing to be sent check this straight after the action.
bool idle() { return network::pendingCount() == 0 && app().parse->requestQueue().isEmpty(); }

// Signs a user up straight at the backend and leaves the client a guest without a token.
QJsonObject newAccount(AppDriver& d, const QString& password, const QString& email = {}) {
  // The random user name lets the test run again and again against the same backend without
  // meeting an account from an earlier run. The e-mail is left out of the request altogether when
  // none is given.
  QJsonObject fields{{"username", unique("s")}, {"password", password}, {"name", "Sign In Tester"}};
  if (!email.isEmpty()) fields.insert("email", email);
  QJsonObject reply;
  bool done = false;
  // A failed creation leaves the reply empty, so callers look for "objectId" in the result to
  // learn whether the account exists.
  app().parse->createUser(fields, [&](const varnelle::ResponseEvent& e) {
    done = true;
    if (!e.failed()) reply = e.response.toObject();
  });
  d.waitUntil([&] { return done; }, 15000);
  // The token that came with the new account would otherwise stay in the client, and the sign-in
  // under test would not begin as a plain guest. bindingEndsAfterTheScreenIsLeft later expects the
  // token to be empty.
  app().parse->dropUnsavedSessionToken();
  // Callers type this name on the form, so it is put in from the request and does not depend on
  // the reply repeating it. It is there after a failed creation too, which is why it cannot serve
  // as a sign of success.
  reply.insert("username", fields.value("username"));
  return reply;
}

QString mailDir() { return testsupport::runDir() + "/mail"; }

// Reads the whole folder anew at each call, one JSON file for each mail, so it can be polled. The
// address is compared exactly, letter case included, so a mail sent to a lower-cased form of it is
// not counted.
QList<QJsonObject> mailsTo(const QString& address) {
  QList<QJsonObject> out;
  for (const QString& name : QDir(mailDir()).entryList({"*.json"}, QDir::Files)) {
    QFile f(mailDir() + "/" + name);
    // A file that cannot be opened is passed over, and one that is only half written parses to an
    // empty object whose "to" does not match. Either is picked up by a later poll.
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QJsonObject m = QJsonDocument::fromJson(f.readAll()).object();
    if (m.value("to").toString() == address) out << m;
  }
  return out;
}

// Signs in on the form and waits for the reply's first step to show.
void signInOnForm(AppDriver& d, const QJsonObject& account, const QString& password) {
  auto* s = sceneAs<SignIn>("SignIn");
  type(s->username, account.value("username").toString());
  type(s->password, password);
  // The tap is the last step here. The caller waits for the outcome it expects: in
  // secondDeviceIsAsked that is the main menu on the first device and an alert on the second.
  QVERIFY(d.tap(s->submit));
}

// The backend's user as the master sees it, device fields included.
QJsonObject backendUser(const QString& id) {
  // The request goes past the app's own client, so it needs no session there and leaves the
  // client's state alone, even while that client is still a guest.
  return httpRequest("GET", varnelle::config::backendURL() + "users/" + id, masterHeaders()).json();
}

void shoot(AppDriver& d, const QString& name) { QVERIFY(d.screenshot(AppDriver::shotPath(name))); }

}  // namespace

class SignInTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function and again before each data row. Hooks set below
  // capture local variables by reference, so one left over from an earlier test would write to
  // variables that no longer exist.
  void init() { SignIn::setOnSignedIn({}); }

  // --- The guest entry screen --------------------------------------------------------

  void registrationRoads_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("screen");
    QTest::newRow("back key") << "back"
                              << "MainMenu";
    QTest::newRow("continue as a guest") << "Continue as a Guest"
                                         << "MainMenu";
    QTest::newRow("sign in link") << "Sign In"
                                  << "SignIn";
    QTest::newRow("sign up") << "Sign Up with Email"
                             << "Signup";
  }
  void registrationRoads() {
    QFETCH(QString, action);
    QFETCH(QString, screen);
    AppDriver d;
    standInWhereMissing({"Signup"});
    startAt(d, "Registration");
    auto* r = sceneAs<varnelle::Registration>("Registration");
    QVERIFY(r);
    QVERIFY(d.findText("Get signed in to challenge friend and play with worldwide users"));
    QVERIFY(d.findText("Log in with Facebook") && d.findText("Already have account?"));
    // The back button is not there to touch.
    QVERIFY(!r->bar->leftButton->defaultFace->isVisible());
    // "back" means the device's key and appears nowhere on the screen; the other actions are the
    // labels to tap, letter for letter.
    if (action == "back")
      d.pressBack();
    else
      QVERIFY(d.tapText(action));
    d.advance(400);
    QCOMPARE(d.currentScene(), screen);
  }

  void guestCheckFromSideMenu_data() {
    QTest::addColumn<QString>("id");
    // These four entries need a login, so for a guest each of them must lead to the registration
    // screen and not to its own.
    for (const char* id : {"challenges", "results", "profile", "history"}) QTest::newRow(id) << QString(id);
  }
  void guestCheckFromSideMenu() {
    QFETCH(QString, id);
    AppDriver d;
    d.start();
    // Waits for the object as well as the name, because the menu is used through its pointer right
    // after this.
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu" && sceneAs<varnelle::MainMenu>("MainMenu"); }));
    d.advance(300);
    auto* m = sceneAs<varnelle::MainMenu>("MainMenu");
    m->openSideMenu();
    d.advance(300);
    // Entries below the panel's fold are chosen as a tap on them would.
    if (varnelle::menuPanel::Row* row = m->sideMenu->row(id))
      QVERIFY(d.tap(row->area));
    else
      m->sideMenuAction(id);
    d.advance(700);
    QCOMPARE(d.currentScene(), QString("Registration"));
    QVERIFY(d.findText("Get signed in to challenge friend and play with worldwide users"));
  }

  // --- The sign-in form ----------------------------------------------------------------

  void inputChecks_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("alert");
    // Three blanks count as no name at all: the outer blanks are cut before the check for an empty
    // field. The alert texts are compared letter for letter, so they must follow the app's strings
    // exactly, spelling and spacing included.
    QTest::newRow("no user name") << "   "
                                  << "secret"
                                  << "All fields are mandatory.Please enter a username";
    // Cutting the outer blanks turns " ann lee " into "ann lee", and the blank that is left inside
    // is what gets refused.
    QTest::newRow("blank in user name") << " ann lee "
                                        << "secret"
                                        << "Username should not cantains the spaces";
    QTest::newRow("no password") << "ann"
                                 << ""
                                 << "All fields are mandatory. Please enter a password";
    QTest::newRow("blank in password") << "ann"
                                       << "ab c"
                                       << "Password should not cantains the spaces";
  }
  void inputChecks() {
    QFETCH(QString, user);
    QFETCH(QString, pass);
    QFETCH(QString, alert);
    AppDriver d;
    startAt(d, "SignIn");
    auto* s = sceneAs<SignIn>("SignIn");
    type(s->username, user);
    s->password->setText(pass);  // as pasted: typing cuts a blank at the end at once
    QVERIFY(d.tap(s->submit));
    d.advance(300);
    QCOMPARE(alertText(), "Varnelle / " + alert);
    // The entries are checked before anything is sent, so neither the busy overlay nor a request
    // may have started by the time the alert is up.
    QVERIFY(!app().activityIndicator->isPlaying() && idle());
    // The form hides its fields for as long as an alert is open. Each way of closing the alert has
    // to bring them back, or the user is left with a form that cannot be filled in.
    QVERIFY(!fieldShown(s->username));
    QVERIFY(answerAlert(d, 1));
    QVERIFY(fieldShown(s->username) && fieldShown(s->password));
    // Closed by the back key, the alert gives the form back too.
    QVERIFY(d.tap(s->submit));
    d.advance(300);
    QVERIFY(openAlert());
    d.pressBack();
    d.advance(300);
    QVERIFY(!openAlert());
    QVERIFY(fieldShown(s->username) && fieldShown(s->password));
    QCOMPARE(d.currentScene(), QString("SignIn"));
    // With the alert gone, the back key belongs to the screen again and leaves it for the
    // registration screen.
    d.pressBack();
    d.advance(400);
    QCOMPARE(d.currentScene(), QString("Registration"));
  }

  // A simulator registers the device for pushes each time the screen is built; on an Apple
  // model that is the installation's request, under the busy overlay, with the fields
  // waiting beneath it.
  void simulatorRegistersOnEntry() {
    AppDriver d;
    Persona p;
    p.model = "iPhone";
    d.start(p);
    d.settleRegistration();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
    QVERIFY(d.waitUntil([] { return idle() && !app().activityIndicator->isPlaying(); }));
    d.advance(300);
    composer::gotoScene("SignIn");
    auto* s = sceneAs<SignIn>("SignIn");
    QVERIFY(s);
    const auto& queue = app().parse->requestQueue();
    QVERIFY(std::any_of(queue.begin(), queue.end(), [](const auto& r) { return r.requestType == "installations"; }));
    QVERIFY(app().activityIndicator->isPlaying());
    QCOMPARE(app().activityIndicator->text()->text(), QString("Registering device"));
    QVERIFY(!fieldShown(s->username) && !fieldShown(s->password));
    QVERIFY(d.waitUntil([] { return idle() && !app().activityIndicator->isPlaying(); }, 15000));
    d.advance(100);
    QVERIFY(fieldShown(s->username) && fieldShown(s->password));
    QVERIFY(!openAlert());
  }

  void passwordLosesOuterBlanksAsTyped() {
    AppDriver d;
    startAt(d, "SignIn");
    auto* s = sceneAs<SignIn>("SignIn");
    // The cut happens after each key. The first blank leaves the field empty, "ab " becomes "ab"
    // again, "c" then makes "abc", and the last blank goes the same way, so even the blank typed
    // in the middle is lost.
    type(s->password, " ab c ");
    QCOMPARE(s->password->text(), QString("abc"));
    QVERIFY(s->password->isSecure());
  }

  void signInAgainstBackend_data() {
    QTest::addColumn<bool>("bound");
    QTest::newRow("binding fails: a guest still") << false;
    QTest::newRow("bound: saved, home") << true;
  }
  void signInAgainstBackend() {
    QFETCH(bool, bound);
    AppDriver d;
    startAt(d, "SignIn");
    const QJsonObject account = newAccount(d, "secret7");
    QVERIFY(account.contains("objectId"));
    QJsonObject given;
    SignIn::setOnSignedIn([&](const QJsonObject& login, SignIn::Finish finish) {
      given = login;
      QVERIFY(app().parse->isGuestUser());  // nothing saved before the binding answers
      finish(bound);
    });
    auto* s = sceneAs<SignIn>("SignIn");
    type(s->username, "  " + account.value("username").toString() + "  ");
    type(s->password, "secret7");
    QVERIFY(d.tap(s->submit));
    d.advance(50);
    QVERIFY(app().activityIndicator->isPlaying());
    QCOMPARE(app().activityIndicator->text()->text(), QString("Signing in"));
    QVERIFY(d.waitUntil([&] { return !given.isEmpty(); }, 15000));
    d.advance(50);
    QVERIFY(!app().activityIndicator->isPlaying());
    QCOMPARE(given.value("userObjId").toString(), account.value("objectId").toString());
    QCOMPARE(given.value("username").toString(), account.value("username").toString());
    QCOMPARE(given.value("userPhotoTag").toInt(), 1);  // the reply had none
    QCOMPARE(given.value("userSettings").toObject(), QJsonObject());
    d.advance(400);
    if (bound) {
      QVERIFY(app().parse->isUserLogin());
      QCOMPARE(app().parse->getUserId(), account.value("objectId").toString());
      QCOMPARE(app().parse->getUserPhotoTag(), std::optional<int>(1));
      QCOMPARE(d.currentScene(), QString("MainMenu"));
    } else {
      QVERIFY(app().parse->isGuestUser());
      QVERIFY(app().parse->getSessionToken().isEmpty());
      QVERIFY(!d.settings().isEmpty());
      QCOMPARE(d.currentScene(), QString("SignIn"));
      QVERIFY(fieldShown(s->username) && fieldShown(s->password));
    }
  }

  // A binding that ends after the sign-in screen was left keeps nothing and opens no screen.
  void bindingEndsAfterTheScreenIsLeft() {
    AppDriver d;
    startAt(d, "SignIn");
    const QJsonObject account = newAccount(d, "secret7");
    SignIn::Finish finish;
    // Only stores the callback and does not call it, so the binding stays open for as long as the
    // test needs.
    SignIn::setOnSignedIn([&](const QJsonObject&, SignIn::Finish f) { finish = f; });
    auto* s = sceneAs<SignIn>("SignIn");
    type(s->username, account.value("username").toString());
    type(s->password, "secret7");
    QVERIFY(d.tap(s->submit));
    QVERIFY(d.waitUntil([&] { return bool(finish); }, 15000));
    composer::gotoScene("Registration");
    d.advance(600);
    QVERIFY(!sceneAs<SignIn>("SignIn"));
    // True is the harder value: on a living screen it would save the login and open the main menu.
    // Here the screen has been destroyed, so the late answer must change neither the scene nor the
    // client.
    finish(true);
    d.advance(400);
    QCOMPARE(d.currentScene(), QString("Registration"));
    QVERIFY(app().parse->isGuestUser());
    QVERIFY(app().parse->getSessionToken().isEmpty());
  }

  // With no hook of a test's own, the sign-in binds the device to the user before it keeps
  // anything: the backend's user then has this device's token.
  void signInBindsTheDevice() {
    AppDriver d;
    startAt(d, "SignIn");
    const QJsonObject account = newAccount(d, "secret7");
    QVERIFY(account.contains("objectId"));
    auto* s = sceneAs<SignIn>("SignIn");
    type(s->username, account.value("username").toString());
    type(s->password, "secret7");
    QVERIFY(d.tap(s->submit));
    // The wait is longer than for a login alone, since the sign-in and the binding are separate
    // trips to the backend and the menu opens only after both.
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 20000));
    QVERIFY(app().parse->isUserLogin());
    QCOMPARE(app().parse->getUserId(), account.value("objectId").toString());
    bool done = false;
    QJsonObject me;
    app().parse->getMe([&](const varnelle::ResponseEvent& e) {
      me = e.response.toObject();
      done = true;
    });
    QVERIFY(d.waitUntil([&] { return done; }, 15000));
    // The device that startAt gives by default is an Android one, and its binding is written into
    // the user's own fields. Reading them back through the new session also shows that the kept
    // token works.
    QCOMPARE(me.value("userDevice").toString(), QString("android"));
    QCOMPARE(me.value("deviceToken").toString(), varnelle::config::simulatorDeviceToken());
  }

  // A sign-in that lets nobody in, each with its own alert: the fields come back and the
  // user stays a guest with no session token kept.
  void failedSignIn_data() {
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("alert");
    QTest::newRow("wrong password") << true << "Something is wrong. Please enter your correct username and password.";
    QTest::newRow("backend unreachable")
        << false << "oh, It seams that internet connection is offline, please connect inernet and retry";
  }
  void failedSignIn() {
    QFETCH(bool, reachable);
    QFETCH(QString, alert);
    AppDriver d;
    startAt(d, "SignIn");
    const QJsonObject account = newAccount(d, "secret7");
    QVERIFY(account.contains("objectId"));
    if (!reachable) app().parse->setEndpoint(QString("http://127.0.0.1:%1/parse/").arg(LocalServer::closedPort()));
    bool called = false;
    SignIn::setOnSignedIn([&](const QJsonObject&, SignIn::Finish) { called = true; });
    signInOnForm(d, account, reachable ? "wrong77" : "secret7");
    QVERIFY(d.waitUntil([&] { return openAlert() != nullptr; }, 15000));
    d.advance(300);  // the pop-in
    QCOMPARE(alertText(), "Varnelle / " + alert);
    QVERIFY(!called && app().parse->isGuestUser() && !app().activityIndicator->isPlaying());
    QVERIFY(app().parse->getSessionToken().isEmpty());
    auto* s = sceneAs<SignIn>("SignIn");
    QVERIFY(!fieldShown(s->username));
    QVERIFY(answerAlert(d, 1));
    QVERIFY(fieldShown(s->username) && fieldShown(s->password));
    QCOMPARE(s->username->text(), account.value("username").toString());
    QCOMPARE(d.currentScene(), QString("SignIn"));
  }

  void otherDeviceQuestion() {
    AppDriver d;
    startAt(d, "SignIn");
    auto* s = sceneAs<SignIn>("SignIn");
    // Builds the record that the steps after a login work with. An installation id in the reply is
    // carried over, since an account already bound elsewhere is recognised by the device data in
    // its record.
    QJsonObject login =
        SignIn::loginRecord(QJsonObject{{"objectId", "u1"}, {"sessionToken", "r:t"}, {"installationId", "i1"}}, 1);
    QCOMPARE(login.value("installationId").toString(), QString("i1"));
    // A login needs both a user id that is not empty and a session token. If either is lacking,
    // the whole record comes back empty, and no half-filled login goes further.
    QVERIFY(SignIn::loginRecord(QJsonObject{{"objectId", ""}, {"sessionToken", "r:t"}}, 1).isEmpty());
    QVERIFY(SignIn::loginRecord(QJsonObject{{"objectId", "u1"}}, 1).isEmpty());
    // An empty installation id is left out of the record, so the key is present only when the
    // account really has an installation.
    QVERIFY(!SignIn::loginRecord(QJsonObject{{"objectId", "u1"}, {"sessionToken", "r:t"}, {"installationId", ""}}, 1)
                 .contains("installationId"));
  }

  // Two simulated devices, each with its documents folder: the first signs in and binds the
  // account, then the second signs into the same account and is asked whether the
  // notifications shall come to it.
  void secondDeviceIsAsked_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("answer");
    for (const char* model : {"Android", "iPhone"})
      for (const char* answer : {"Yes", "No"})
        QTest::newRow(qPrintable(QString("%1, %2").arg(model, answer))) << QString(model) << QString(answer);
    // Only Android has a back key.
    QTest::newRow("Android, back key") << "Android"
                                       << "back key";
  }
  void secondDeviceIsAsked() {
    QFETCH(QString, model);
    QFETCH(QString, answer);
    Persona p;
    p.model = model;
    QJsonObject account;
    QString firstToken, firstInstallation;
    {
      AppDriver first;
      startAt(first, "SignIn", p);
      account = newAccount(first, "secret7");
      QVERIFY(account.contains("objectId"));
      signInOnForm(first, account, "secret7");
      QVERIFY(first.waitUntil([&] { return first.currentScene() == "MainMenu"; }, 20000));
      firstToken = varnelle::config::simulatorDeviceToken();
      firstInstallation = app().parse->getInstallationId();
      QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(firstToken).hasMatch());
      // The same device from one start to the next.
      first.restart();
      QCOMPARE(varnelle::config::simulatorDeviceToken(), firstToken);
    }
    const QString userId = account.value("objectId").toString();
    const QJsonObject boundFirst = backendUser(userId);
    if (model == "Android") {
      QCOMPARE(boundFirst.value("deviceToken").toString(), firstToken);
    } else {
      QVERIFY(!firstInstallation.isEmpty());
      QCOMPARE(boundFirst.value("installationId").toString(), firstInstallation);
    }

    AppDriver second;
    startAt(second, "SignIn", p);
    const QString secondToken = varnelle::config::simulatorDeviceToken();
    QVERIFY(secondToken != firstToken);
    // An Apple simulator of its own gets an installation of its own.
    if (model == "iPhone") {
      QVERIFY(!app().parse->getInstallationId().isEmpty());
      QVERIFY(app().parse->getInstallationId() != firstInstallation);
    }
    signInOnForm(second, account, "secret7");
    QVERIFY(second.waitUntil([] { return openAlert() != nullptr; }, 15000));
    second.advance(300);
    QCOMPARE(alertText(), "Varnelle / " + varnelle::afterLogin::otherDeviceText);
    QVERIFY(app().parse->isGuestUser() && !app().activityIndicator->isPlaying());
    auto* s = sceneAs<SignIn>("SignIn");
    if (answer == "Yes") {
      QVERIFY(answerAlert(second, 1));
      QVERIFY(second.waitUntil([&] { return second.currentScene() == "MainMenu"; }, 20000));
      QVERIFY(app().parse->isUserLogin());
      QCOMPARE(app().parse->getUserId(), userId);
      const QJsonObject bound = backendUser(userId);
      if (model == "Android")
        QCOMPARE(bound.value("deviceToken").toString(), secondToken);
      else
        QCOMPARE(bound.value("installationId").toString(), app().parse->getInstallationId());
      return;
    }
    if (answer == "No") {
      QVERIFY(answerAlert(second, 2));
    } else {
      second.pressBack();
      second.advance(300);
    }
    second.advance(300);
    QVERIFY(!openAlert());
    QCOMPARE(second.currentScene(), QString("SignIn"));
    QVERIFY(app().parse->isGuestUser());
    // The account's token goes out with none of the guest's later requests.
    QVERIFY(app().parse->getSessionToken().isEmpty());
    QVERIFY(fieldShown(s->username) && fieldShown(s->password));
    QVERIFY(idle());
    // The account's pushes still go to the first device.
    const QJsonObject still = backendUser(userId);
    QCOMPARE(still.value("deviceToken"), boundFirst.value("deviceToken"));
    QCOMPARE(still.value("installationId"), boundFirst.value("installationId"));
  }

  // --- Password reset --------------------------------------------------------------------

  void resetMailsTheAddressAsTyped() {
    AppDriver d;
    startAt(d, "SignIn");
    // The capitals would show up a lower-cased address, because mailsTo compares exactly, and the
    // random middle part keeps mails from earlier runs out of the count.
    const QString email = "Reset." + unique("m") + "@Example.Test";
    QVERIFY(newAccount(d, "secret7", email).contains("objectId"));
    auto* s = sceneAs<SignIn>("SignIn");
    QVERIFY(d.tapText("Forgot Password"));
    d.advance(100);
    auto* f = sceneAs<varnelle::ForgotPassword>("ForgotPassword");
    QVERIFY(f && f->email);
    // The form opens as an overlay, so the sign-in screen stays alive beneath it and only hides
    // its fields. The pointer taken before therefore still holds when the overlay is closed.
    QCOMPARE(composer::getSceneName("overlay"), QString("ForgotPassword"));
    QVERIFY(!fieldShown(s->username));
    QVERIFY(d.findText("Enter your email, we will send you password"));
    type(f->email, "  " + email + " ");
    QCOMPARE(f->email->text(), email);
    QVERIFY(d.tapText("Submit"));
    d.advance(50);
    QCOMPARE(app().activityIndicator->text()->text(), QString("Sending password"));
    QVERIFY(d.waitUntil([&] { return openAlert() != nullptr; }, 15000));
    d.advance(300);  // the pop-in
    QCOMPARE(alertText(),
             QString("Alert / Instructions to reset your password have been sent to the email you have provided"));
    // The alert shows only that the backend accepted the request. The mail reaches the sink in its
    // own time and is waited for separately.
    QVERIFY(d.waitUntil([&] { return !mailsTo(email).isEmpty(); }, 10000));
    QVERIFY(d.screenshot(AppDriver::shotPath("forgot-sent")));
    QVERIFY(answerAlert(d, 1));
    d.advance(100);
    QVERIFY(composer::getSceneName("overlay").isEmpty());
    QVERIFY(fieldShown(s->username) && fieldShown(s->password));
    // The back key is the sign-in screen's again.
    d.advance(50);
    d.pressBack();
    d.advance(400);
    QCOMPARE(d.currentScene(), QString("Registration"));
  }

  void resetRefusals() {
    AppDriver d;
    startAt(d, "SignIn");
    auto* s = sceneAs<SignIn>("SignIn");
    QVERIFY(d.tapText("Forgot Password"));
    d.advance(100);
    auto* f = sceneAs<varnelle::ForgotPassword>("ForgotPassword");
    // Blanks alone are cut to nothing, so the form sees an empty address and refuses it before any
    // request.
    type(f->email, "   ");
    QVERIFY(d.tapText("Submit"));
    d.advance(300);
    QCOMPARE(alertText(), QString("Alert / Please enter an email"));
    QVERIFY(idle());
    QVERIFY(answerAlert(d, 1));
    QVERIFY(fieldShown(f->email));
    // The back button closes the form without a request.
    type(f->email, "someone@example.test");
    // The address in the field is a usable one, so it is the back key alone that keeps a request
    // from going out.
    d.pressBack();
    d.advance(100);
    QVERIFY(composer::getSceneName("overlay").isEmpty() && idle());
    QVERIFY(fieldShown(s->username) && fieldShown(s->password));
  }

  // The reset with the backend out of reach: its own alert, and the overlay stays with the
  // address and the field back.
  void resetOffline() {
    AppDriver d;
    startAt(d, "SignIn");
    app().parse->setEndpoint(QString("http://127.0.0.1:%1/parse/").arg(LocalServer::closedPort()));
    QVERIFY(d.tapText("Forgot Password"));
    d.advance(100);
    auto* f = sceneAs<varnelle::ForgotPassword>("ForgotPassword");
    QVERIFY(f);
    type(f->email, "someone@example.test");
    QVERIFY(d.tapText("Submit"));
    QVERIFY(d.waitUntil([&] { return openAlert() != nullptr; }, 15000));
    d.advance(300);
    QCOMPARE(alertText(),
             QString("Alert / The Internet connection appears to be offline, please connect Inernet and retry"));
    QVERIFY(!app().activityIndicator->isPlaying());
    QVERIFY(answerAlert(d, 1));
    QCOMPARE(composer::getSceneName("overlay"), QString("ForgotPassword"));
    QVERIFY(fieldShown(f->email));
    QCOMPARE(f->email->text(), QString("someone@example.test"));
  }

  // --- Pictures ----------------------------------------------------------------------

  void screenshots_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QSize>("size");
    QTest::newRow("720x1280") << "Android" << QSize(720, 1280);
    QTest::newRow("480x800") << "Android" << QSize(480, 800);
    QTest::newRow("iPad") << "iPad" << QSize(1536, 2048);
  }
  void screenshots() {
    QFETCH(QString, model);
    QFETCH(QSize, size);
    const QString tag = QString("%1x%2").arg(size.width()).arg(size.height());
    AppDriver d;
    Persona p;
    p.model = model;
    p.screen = size;
    startAt(d, "Registration", p);
    shoot(d, "registration-" + tag);
    {
      // A social login whose backend reply lets nobody in.
      LocalServer backend(
          [](LocalServer::Received& r) { LocalServer::send(r, LocalServer::reply(200, "{\"objectId\":\"u9\"}")); });
      app().parse->setEndpoint(backend.url());
      social::standIn::chooseAccount("esha");
      QVERIFY(d.tapText("Log in with Facebook"));
      QVERIFY(d.waitUntil([] { return openAlert() != nullptr; }, 15000));
      d.advance(400);
      QCOMPARE(alertText(), "Varnelle / " + varnelle::afterLogin::wrongLoginText);
      shoot(d, "social-wrong-" + tag);
      QVERIFY(answerAlert(d, 1));
      app().parse->setEndpoint(varnelle::config::backendURL());
    }
    QVERIFY(d.tapText("Sign In"));
    d.settleRegistration();  // an Apple simulator registers as the screen is built
    QVERIFY(d.waitUntil([] { return !app().activityIndicator->isPlaying(); }));
    d.advance(400);
    auto* s = sceneAs<SignIn>("SignIn");
    type(s->username, "ann");
    type(s->password, "secret");
    shoot(d, "signIn-" + tag);
    type(s->username, "ann lee");
    QVERIFY(d.tap(s->submit));
    d.advance(400);
    shoot(d, "signIn-alert-" + tag);
    QVERIFY(answerAlert(d, 1));
    app().activityIndicator->play(true, "Signing in");
    shoot(d, "signIn-busy-" + tag);
    app().activityIndicator->stop();
    // The other-device question, as a second device sees it.
    SignIn::setOnSignedIn([](const QJsonObject&, SignIn::Finish) {});
    s->username->setText("ann");
    s->password->setText("secret");
    s->disableFields();  // as the screen does while the steps after a login run
    varnelle::afterLogin::run(
        SignIn::loginRecord(QJsonObject{{"objectId", "u1"}, {"sessionToken", "r:t"}, {"deviceToken", "d1"}}, 1), {});
    d.advance(400);
    QCOMPARE(alertText(), "Varnelle / " + varnelle::afterLogin::otherDeviceText);
    shoot(d, "signIn-otherDevice-" + tag);
    QVERIFY(answerAlert(d, 2));
    d.advance(300);
    QVERIFY(d.tapText("Forgot Password"));
    d.advance(100);
    shoot(d, "forgot-" + tag);
    auto* f = sceneAs<varnelle::ForgotPassword>("ForgotPassword");
    type(f->email, "");
    QVERIFY(d.tapText("Submit"));
    d.advance(400);
    shoot(d, "forgot-alert-" + tag);
  }
};

// The macro starts a full widget application, which the tests need because the text fields are
// real widgets.
QTEST_MAIN(SignInTest)
#include "test_signIn.moc"
