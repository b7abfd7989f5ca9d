/*
 * Gives developers functions that try out one part of the app each: widgets, the share panel, the
 * opponent overlay, file moves, downloads and backend calls. Widgets are put straight on the stage
 * and mostly returned to the caller. Backend calls answer through logReply, which writes the reply
 * to the log with the session token masked. The sample match and account draw on the
 * "developerTools" settings, so the opponent overlay can be shown without a real search.
 */
#include "modules/TEST.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <SQLiteCpp/SQLiteCpp.h>

#include <memory>

#include "app.h"
#include "config.h"
#include "modules/RandomFindingAnimation.h"
#include "modules/SharingHandler.h"
#include "modules/lessonDownloads.h"
#include "platform/display.h"
#include "platform/log.h"
#include "platform/native.h"
#include "platform/network.h"
#include "platform/runtime.h"
#include "platform/storage.h"
#include "platform/timer.h"
#include "platform/transition.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/Counter.h"
#include "utilities/TransparentButton.h"
#include "utilities/cloud.h"
#include "utilities/colors.h"
#include "utilities/dbBootstrap.h"
#include "utilities/newButton.h"
#include "utilities/skylet.h"
#include "utilities/textField.h"
#include "utilities/timerCounter.h"
#include "utilities/utilsScreen.h"
#include "utilities/wordNumbering.h"

namespace varnelle::TEST {
using namespace platform;

namespace {

Group* stage() { return Runtime::instance().stage(); }

void say(const QString& line) { print(QStringLiteral("TEST: ") + line); }

// Logs the reply of a backend request under the name of the call. A sign-in or sign-up
// reply carries the session token, which is as good as the password: it stays out of the log.
ResponseCallback logReply(const QString& call) {
  // The name of the call is captured by value, since the reply comes after the caller has
  // returned.
  return [call](const ResponseEvent& e) {
    if (e.failed()) {
      say(QStringLiteral("%1 failed: %2").arg(call, *e.error));
      return;
    }
    // The token is masked in a copy; the event itself stays as it came.
    QJsonValue reply = e.response;
    if (reply.isObject() && reply.toObject().contains(QStringLiteral("sessionToken"))) {
      QJsonObject shown = reply.toObject();
      shown.insert(QStringLiteral("sessionToken"), QStringLiteral("(not logged)"));
      reply = shown;
    }
    // A JSON document holds an object or an array only, so a plain value is wrapped: a reply of 5
    // is logged as [5].
    const QByteArray text = reply.isObject()  ? QJsonDocument(reply.toObject()).toJson(QJsonDocument::Compact)
                            : reply.isArray() ? QJsonDocument(reply.toArray()).toJson(QJsonDocument::Compact)
                                              : QJsonDocument(QJsonArray{reply}).toJson(QJsonDocument::Compact);
    say(QStringLiteral("%1: %2").arg(call, QString::fromUtf8(text)));
  };
}

// A setting that is missing or is not an object comes back as an empty object, so callers need no
// check of their own.
QJsonObject setting(const QString& name) { return config::value(QStringLiteral("developerTools.") + name).toObject(); }

}  // namespace

void load() { Runtime::instance().setBackgroundColor(Color(0.15, 0.15, 0.15)); }

void call() { testCustomButton(); }

newButton::Button* testCustomButton() {
  newButton::Options o;
  o.id = QStringLiteral("test");
  o.label = QStringLiteral("Button");
  o.onRelease = [](Event& e) {
    // An event without a target is logged as "test", the same name the button carries.
    say(e.target ? e.target->name : QStringLiteral("test"));
    return true;
  };
  newButton::Button* button = newButton::create(stage(), o);
  button->name = o.id;
  button->setPosition(app().w, app().h);
  return button;
}

TransparentButton* testTransparentButton() {
  TransparentButton::Options o;
  o.width = app().W - 100;
  o.height = 55;
  TransparentButton* row = TransparentButton::create(stage(), o);
  row->setPosition(app().w, app().h);
  return row;
}

InformationText* testModuleText() {
  InformationText* info = InformationText::create(stage(), InformationText::heading(), {});
  info->show();
  Tween up;
  up.y = -app().H / 4;
  // Makes y a distance and not a place: with a height of 480 the text moves up by 120 from where
  // it stands.
  up.delta = true;
  up.time = 250;
  transition::to(info, up);
  return info;
}

// Shortens a number to thousands without adding a unit: "1250" gives "1.2", "1999" gives "1.9" and
// "2000" gives "2". Text that is no number, and values up to 999, come back unchanged.
QString convertNumber(const QString& number) {
  bool ok = false;
  const double value = number.toDouble(&ok);
  if (!ok || value <= 999) return number;
  // Cut after the first decimal, and no ".0" for whole thousands.
  const qint64 tenths = qint64(value / 100);
  return tenths % 10 ? QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10) : QString::number(tenths / 10);
}

SharingHandler* TestSharingHandler() {
  // Built directly and not through shareScreen, so no capture is made, no preview shown and the
  // sharing flag is not set.
  SharingHandler* handler = SharingHandler::create({});
  stage()->insert(handler);
  return handler;
}

void TestCustomPopUp() {
  utils::showAlert(QStringLiteral("Success"), QStringLiteral("The photo has uploaded successfully."),
                   {QStringLiteral("OK")});
}

void TestXMLFileReading() {}

void AddDataToSQLite() {
  if (!app().db) {
    say(QStringLiteral("no word database"));
    return;
  }
  try {
    // If insertCommonWords throws, the transaction is destroyed without a commit and rolls back,
    // so the words are added completely or not at all.
    SQLite::Transaction add(*app().db);
    insertCommonWords(*app().db);
    add.commit();
  } catch (const std::exception& e) {
    say(QStringLiteral("the common words were not added: %1").arg(QString::fromUtf8(e.what())));
  }
}

void MoveAssestToLessonFolders() { moveOlderLessonFiles(); }

// Returns how many files were moved. With three files, one of which already exists in the target
// folder, two move and the result is 2.
int RenameFiles() {
  const QString docs = storage::folder(Folder::Documents) + QLatin1Char('/');
  const QString from = docs + QStringLiteral("common word/");
  const QString to = docs + QStringLiteral("renamedWords/");
  const QStringList names = storage::listFiles(from);
  // Returning here keeps an empty target folder from being made when there is nothing to move.
  if (names.isEmpty()) return 0;
  storage::makeDir(to);
  int moved = 0;
  for (const QString& name : names) {
    // Checked first so that a rename cannot replace a file moved earlier.
    if (storage::exists(to + name)) {
      say(QStringLiteral("%1 is in renamedWords already; it stays").arg(name));
      continue;
    }
    if (storage::renameFile(from + name, to + name)) ++moved;
  }
  return moved;
}

void DownloadFiles(int first, int last, std::function<void(bool ok)> done) {
  // Ends the chain, and also covers an empty range, which counts as a success without any request.
  if (first > last) {
    if (done) done(true);
    return;
  }
  network::Request r;
  r.url = lessonDownloads::contentUrl(QStringLiteral("/uploads/sounds/%1.mp3").arg(first));
  r.responseFile = storage::pathForFile(QStringLiteral("%1.mp3").arg(first), Folder::Temporary);
  network::request(r, [first, last, done](const network::Event& e) {
    // Progress events arrive here as well; only the last phase carries the outcome.
    if (e.phase != QLatin1String("ended")) return;
    // A reply that is no sound (a 404 page) is as much a failure as no reply at all.
    if (e.isError || e.status < 200 || e.status > 299) {
      say(QStringLiteral("sound %1 did not arrive (status %2)").arg(first).arg(e.status));
      utils::showAlert(QStringLiteral("Downloading Failed"),
                       network::isConnected()
                           ? QStringLiteral("Some Other Problem.")
                           : QStringLiteral("Please download the lesson again after checking internet "
                                            "connectivity as it seems to be down"));
      // The first failure stops the chain: later sounds are not requested, and `done` hears false
      // once.
      if (done) done(false);
      return;
    }
    // The next sound is requested only after this one has arrived, so one download runs at a time.
    // For 3 to 5 the calls go 3, 4, 5, and then 6 is past the end and reports true.
    DownloadFiles(first + 1, last, done);
  });
}

void DownloadAll(std::function<void(int arrived)> done) {
  struct Count {
    int pending = 0, arrived = 0;
  };
  // Shared by the callbacks, which outlive this function; the last of them to go frees it.
  auto count = std::make_shared<Count>();
  // Lesson 2 is the first one fetched, hence one less than the number of lessons. It is set in
  // full before the loop, so an early reply cannot bring it to 0 too soon.
  count->pending = words::kLessons - 1;
  for (int lesson = 2; lesson <= words::kLessons; ++lesson) {
    network::Request r;
    r.url = lessonDownloads::archiveUrl(lesson);
    r.responseFile = lessonDownloads::archiveFile(lesson);
    network::request(r, [lesson, count, done](const network::Event& e) {
      if (e.phase != QLatin1String("ended")) return;
      const bool ok = !e.isError && e.status >= 200 && e.status <= 299;
      say(QStringLiteral("lesson %1 %2").arg(lesson).arg(ok ? QStringLiteral("arrived") : QStringLiteral("failed")));
      if (ok) ++count->arrived;
      // Failures count down too, so `done` runs after the last reply whatever the outcomes. The
      // decrement comes first in the condition and so happens even when no `done` was given.
      if (--count->pending == 0 && done) done(count->arrived);
    });
  }
}

void TestCoverFlow() { say(QStringLiteral("the cover flow is not part of the app")); }

Group* TestAppColors() {
  const std::pair<const char*, Color> colors[] = {
      {"red", COLORS.red},           {"blue", COLORS.blue},           {"green", COLORS.green},
      {"skin", COLORS.skin},         {"lightSkin", COLORS.lightSkin}, {"brightSkin", COLORS.brightSkin},
      {"graySkin", COLORS.graySkin}, {"barBack", COLORS.barBack},
  };
  auto* group = new Group(stage());
  // The height is shared out by the size of the table, so a colour added there narrows the bands
  // by itself. With eight colours and a height of 480 each band is 60 high.
  const double band = app().H / std::size(colors);
  double y = 0;
  for (const auto& [name, color] : colors) {
    // A rectangle is placed by its middle, hence the half band: the first stands at 30, the next
    // at 90.
    auto* rect = new Rect(group, app().w, y + band / 2, app().W, band);
    rect->setFill(color);
    TextOptions o;
    o.text = QLatin1String(name);
    o.font = app().FONT1;
    o.fontSize = 16;
    auto* label = new Text(group, o);
    label->setFill(Color(0, 0, 0));
    label->setPosition(app().w, y + band / 2);
    y += band;
  }
  return group;
}

AppTextField* TestTextField() {
  AppTextField* field = newTextField(stage());
  field->setPlaceholder(QStringLiteral("Placeholder"));
  field->setAlign(Align::Left);
  field->setInputType(QStringLiteral("default"));
  field->setReturnKey(QStringLiteral("done"));
  return field;
}

QJsonObject sampleMatch() {
  auto user = [](const QJsonObject& s, const QString& id) {
    // Shaped like a user object of the backend. A name, username or image that the settings lack
    // is left out, because inserting an undefined value into a QJsonObject drops the key.
    return QJsonObject{{QStringLiteral("__type"), QStringLiteral("Object")},
                       {QStringLiteral("className"), QStringLiteral("_User")},
                       {QStringLiteral("objectId"), id},
                       {QStringLiteral("name"), s.value(QStringLiteral("name"))},
                       {QStringLiteral("username"), s.value(QStringLiteral("username"))},
                       {QStringLiteral("image"), s.value(QStringLiteral("image"))},
                       {QStringLiteral("photoTag"), 0},
                       {QStringLiteral("isAgent"), false}};
  };
  const QJsonObject me = sampleAccount();
  const QJsonObject opponent = setting(QStringLiteral("opponent"));
  QJsonArray data;
  // Ten word positions, 1 to 10, as many as a real search draws.
  for (int n = 1; n <= 10; ++n) data.append(n);
  return QJsonObject{{QStringLiteral("objectId"), QStringLiteral("sampleMatch")},
                     {QStringLiteral("className"), QStringLiteral("Match")},
                     {QStringLiteral("player1"), user(opponent, QStringLiteral("sampleOpponent"))},
                     {QStringLiteral("player2"), user(me, app().parse ? app().parse->getUserId() : QString())},
                     {QStringLiteral("matchChapterNo"), 1},
                     {QStringLiteral("matchData"), data},
                     {QStringLiteral("isWaiting"), false},
                     {QStringLiteral("isCurrent"), QStringLiteral("true")},
                     {QStringLiteral("matchMessage"), QJsonObject{{QStringLiteral("challenge"), QString()}}},
                     {QStringLiteral("updatedAt"), QStringLiteral("2026-01-01T00:00:00.000Z")}};
}

FindingOverlay* testRandomAnimation() {
  // Made as a FindingOverlay directly, so a builder set by tests is not used and updateOpponent
  // can be called on it.
  FindingOverlay* overlay = FindingOverlay::create(stage());
  overlay->show();
  // The sample stands for a match an opponent joined, handed over as a found one is, in
  // debug mode: the overlay goes when the match opens.
  QPointer<FindingOverlay> alive(overlay);
  // The bands need 500 ms to slide in, so the sample opponent comes after they have settled. The
  // match screen opens another 500 ms later, about 1.5 seconds after the start.
  timer::after(1000, [alive] {
    if (alive) alive->updateOpponent(sampleMatch(), true);
  });
  return overlay;
}

Counter* counterShow() {
  Counter* counter = Counter::create(stage(), {});
  counter->setPosition(app().w, app().h);
  return counter;
}

timerCounter::Stopwatch* timerCounterShow() {
  timerCounter::Stopwatch* stopwatch = timerCounter::create(stage());
  stopwatch->setPosition(app().w, app().h);
  stopwatch->start();
  return stopwatch;
}

int sendMessage(const QString& matchId, const QString& message) {
  // The value returned here comes from the request call itself; the backend's answer appears
  // later, in the log.
  return cloud::sendMessage(matchId, message, logReply(QStringLiteral("sendMessage")));
}
int getNotificationCounts() { return cloud::getNotificationCounts(logReply(QStringLiteral("getNotificationCounts"))); }
int setMyScore(const QString& matchId, int matchScore) {
  return cloud::setMyScore(matchId, matchScore, logReply(QStringLiteral("setMyScore")));
}
int searchUsers(const QString& searchQuery) {
  return cloud::searchUser(searchQuery, logReply(QStringLiteral("searchUser")));
}
int addFriends(const QString& friendId) { return cloud::addFriend(friendId, logReply(QStringLiteral("addFriend"))); }

int login(const QJsonObject& credentials) {
  // Needs app().parse to be set. The reply can hold a session token, which logReply masks before
  // it writes the line.
  return app().parse->loginUser(credentials, logReply(QStringLiteral("login")));
}
int signup(const QJsonObject& fields) { return app().parse->createUser(fields, logReply(QStringLiteral("signup"))); }
int forgotPassword(const QString& email) {
  return app().parse->requestPassword(email, logReply(QStringLiteral("forgotPassword")));
}

QJsonObject sampleAccount() { return setting(QStringLiteral("account")); }

void deleteFriend() {}

}  // namespace varnelle::TEST
