#pragma once
// Fixtures of the match tests: users made beside the app, cloud functions called as another
// user, match records, the match screen and its rows, and the home screen with a search.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>

#include "app.h"
#include "config.h"
#include "modules/RandomFindingAnimation.h"
#include "modules/match.h"
#include "platform/composer.h"
#include "screens/MainMenu.h"
#include "screens/Match.h"
#include "support/driver.h"
#include "support/standIn.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/killedMatch.h"
#include "utilities/skylet.h"
#include "utilities/updateData.h"

namespace matchfixtures {
using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::ResponseEvent;
using Engine = varnelle::match::Match;
using varnelle::FindingOverlay;
namespace killed = varnelle::killedMatch;

inline QString unique(const QString& prefix) {
  return prefix + QString::number(QRandomGenerator::global()->generate64(), 36);
}

struct User {
  QString id, token, name, username;
};

inline User signUp(AppDriver& d, const QString& name) {
  User u;
  u.username = unique("match");
  u.name = name;
  bool done = false;
  app().parse->createUser({{"username", u.username}, {"password", "secret1"}, {"name", name}},
                          [&](const ResponseEvent& e) {
                            if (!e.failed()) {
                              u.id = e.response.toObject().value("objectId").toString();
                              u.token = e.response.toObject().value("sessionToken").toString();
                            } else {
                              qWarning() << "sign-up failed:" << *e.error;
                            }
                            done = true;
                          });
  if (!d.waitUntil([&] { return done; }, 15000)) QTest::qFail("sign-up had no reply within 15 s", __FILE__, __LINE__);
  app().parse->dropUnsavedSessionToken();
  return u;
}

inline void signIn(const User& u) {
  app().parse->saveUserCredentials({{"sessionToken", u.token},
                                    {"userObjId", u.id},
                                    {"username", u.username},
                                    {"name", u.name},
                                    {"userPhotoTag", 2}});
}

// A cloud function called by another user, beside the app: its `result`.
inline QJsonValue runAs(const User& u, const QString& function, const QJsonObject& params) {
  loadConfig();
  const QJsonObject backend = varnelle::config::raw().value("backend").toObject();
  static QNetworkAccessManager net;
  QNetworkRequest r(QUrl(backend.value("serverURL").toString() + "functions/" + function));
  r.setRawHeader("X-Parse-Application-Id", backend.value("applicationId").toString().toUtf8());
  r.setRawHeader("X-Parse-REST-API-Key", backend.value("restApiKey").toString().toUtf8());
  r.setRawHeader("X-Parse-Session-Token", u.token.toUtf8());
  r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  QNetworkReply* reply = net.post(r, QJsonDocument(params).toJson(QJsonDocument::Compact));
  if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 30000)) {
    // A half-read reply would pass for an empty result: the test fails here, saying why.
    reply->abort();
    reply->deleteLater();
    QTest::qFail(qPrintable(function + QStringLiteral(" had no reply within 30 s")), __FILE__, __LINE__);
    return {};
  }
  const QByteArray body = reply->readAll();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  reply->deleteLater();
  if (status != 200) qWarning() << function << "failed:" << status << body;
  return QJsonDocument::fromJson(body).object().value("result");
}

inline QJsonArray positions(const QList<int>& list) {
  QJsonArray a;
  for (int p : list) a.append(p);
  return a;
}

inline const QList<int> kWords{3, 1, 4, 15, 9, 2, 6, 5, 13, 25};

// A random search of chapter 1 by another user: a waiting match or the one it joined.
inline QJsonObject joinAs(const User& u) {
  return runAs(u, "joinRandomNewGame", {{"categoryName", "Vocabulary"}, {"chapterNo", 1}, {"data", positions(kWords)}})
      .toObject();
}
inline void withdrawAs(const User& u, const QJsonObject& waiting) {
  runAs(u, "matchOrDelete", {{"matchId", waiting.value("objectId").toString()}, {"isCancel", true}});
}

// A match record the app could be handed; the user is player2.
inline QJsonObject makeRecord(const QString& me, int chapter = 1, const QList<int>& words = kWords) {
  return {{"objectId", "m0Atch1"},
          {"player1", QJsonObject{{"objectId", "other1"}, {"name", "Zainab Qureshi"}, {"username", "zq"}}},
          {"player2", QJsonObject{{"objectId", me}, {"name", "Me"}}},
          {"matchChapterNo", chapter},
          {"matchData", positions(words)},
          {"isWaiting", false},
          {"isCurrent", "true"}};
}

inline varnelle::MainMenu* home() { return qobject_cast<varnelle::MainMenu*>(composer::getScene("MainMenu")); }
inline varnelle::Match* matchScreen() { return qobject_cast<varnelle::Match*>(composer::getScene("Match")); }
inline Engine* engine() { return matchScreen() ? matchScreen()->engine() : nullptr; }

inline void startSignedIn(AppDriver& d, const QString& id = QStringLiteral("me000001")) {
  d.start();
  d.advance(700);
  app().parse->saveUserCredentials(
      {{"sessionToken", "r:fake"}, {"userObjId", id}, {"username", "me"}, {"name", "Me"}, {"userPhotoTag", 2}});
}

inline Engine* openMatch(AppDriver& d, const QJsonObject& r) {
  composer::gotoScene("Match", {.params = r.toVariantMap()});
  d.advance(300);
  return engine();
}

// Past the 3-2-1-GO countdown: question 1 has just started.
inline void pastCountdown(AppDriver& d) {
  d.advance(4800);
  if (!d.waitUntil([] { return engine() && engine()->listening(); }, 2000))
    QTest::qFail("question 1 did not start after the countdown", __FILE__, __LINE__);
}

inline varnelle::match::Match::Row rowOf(Engine* m, int row) { return m->rows()[size_t(row - 1)]; }

inline void touchRow(AppDriver& d, Engine* m, int row, bool lift = true) {
  const QPointF c = AppDriver::centreOf(rowOf(m, row).rect);
  d.touchAt(TouchPhase::Began, c.x(), c.y());
  if (!lift) return;
  d.advance(16);
  d.touchAt(TouchPhase::Ended, c.x(), c.y());
}

// The busy overlay's text while it plays; empty when it does not.
inline QString busyText() {
  auto* b = app().activityIndicator.data();
  return b && b->isPlaying() && b->text() ? b->text()->text() : QString();
}

inline void writeKilled(AppDriver& d, const QByteArray& bytes) {
  QFile f(d.documents() + "/matchKilled.txt");
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}
inline QByteArray readKilled(AppDriver& d) {
  QFile f(d.documents() + "/matchKilled.txt");
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Joins every waiting random match left by an earlier test, so that the next search
// meets only the opponent its test made.
inline void drainWaiting(AppDriver& d) {
  const User sweeper = signUp(d, "Sweeper");
  for (int i = 0; i < 20; ++i) {
    const QJsonObject r = joinAs(sweeper);
    if (r.value("isWaiting").toBool()) {
      withdrawAs(sweeper, r);
      return;
    }
  }
}

// Two new users, and no waiting match of anyone else's left to join.
inline std::pair<User, User> twoPlayers(AppDriver& d, const QString& otherName) {
  d.start();
  d.advance(300);
  drainWaiting(d);
  const User me = signUp(d, "Ayesha Rahman"), other = signUp(d, otherName);
  d.stop();
  return {me, other};
}

// The whole home screen with every lesson counted as there (the chapters of the tests are
// in lesson 1, among the resources).
inline FindingOverlay* startSearchAtHome(AppDriver& d, const User& me) {
  d.start();
  if (!d.waitUntil([&] { return d.currentScene() == "MainMenu" && home(); }))
    QTest::qFail("the home screen did not open", __FILE__, __LINE__);
  d.advance(300);
  signIn(me);
  // The searches of these tests play chapter 1, whose lesson ships with the app.
  QJsonArray chapters;
  for (int i = 0; i < 5; ++i) chapters.append(1);
  app().updateData->setValue("chapterTable", chapters);
  app().updateData->setValue("allLessonsDownloaded", true);
  testsupport::standInWhereMissing({"MatchResult", "Lessons"});
  return qobject_cast<FindingOverlay*>(home()->animator);
}

}  // namespace matchfixtures
