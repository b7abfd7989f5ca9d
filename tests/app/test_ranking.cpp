// The ranking against the development backend: pages of ten with "Load More", an empty
// page, no connection, the user's own total in the "My Ranking" bar, and what a ranked
// record shows.
#include <QtTest>

#include <QJsonArray>

#include "app.h"
#include "modules/rankingList.h"
#include "platform/composer.h"
#include "platform/network.h"
#include "screens/Ranking.h"
#include "support/backendUsers.h"
#include "support/desktop.h"
#include "support/driver.h"
#include "utilities/utils.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
namespace rankingList = varnelle::rankingList;

namespace {

bool idle() { return network::pendingCount() == 0 && app().parse->requestQueue().isEmpty(); }

bool settle(AppDriver& d) {
  const bool done = d.waitUntil([] { return idle(); }, 20000);
  d.advance(300);
  return done;
}

// The connectivity test asks the backend, so that it holds on a machine without a network.
void reachBackend() {
  network::desktop::setConnectivityProbe(
      QStringLiteral("127.0.0.1:%1").arg(varnelle::config::value(QStringLiteral("backend.port")).toInt()));
}

void startHome(AppDriver& d) {
  d.start();
  reachBackend();
  QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 15000));
  d.advance(300);
}

rankingList::List* list() {
  auto* r = qobject_cast<varnelle::Ranking*>(composer::getScene("Ranking"));
  return r ? r->list.data() : nullptr;
}

void openRanking(AppDriver& d) {
  composer::gotoScene("Ranking");
  d.advance(600);
  QVERIFY(settle(d));
  QCOMPARE(d.currentScene(), QString("Ranking"));
}

// Every ranked record goes; `totals` come in as records of made-up users with their own
// names "P<i>", best first.
void seedRanks(AppDriver& d, const QList<int>& totals, int firstIndex = 1) {
  QJsonArray requests;
  int i = firstIndex;
  for (int total : totals) {
    const QString fakeUser = QStringLiteral("rk%1%2").arg(i, 4, 10, QChar('0')).arg(uniqueName("").left(5));
    requests.append(QJsonObject{
        {"method", "POST"},
        {"path", "/parse/classes/UserRank"},
        {"body",
         QJsonObject{{"user", QJsonObject{{"__type", "Pointer"}, {"className", "_User"}, {"objectId", fakeUser}}},
                     {"Vocabulary", total},
                     {"name", QStringLiteral("P%1").arg(i)}}}});
    ++i;
  }
  if (!requests.isEmpty()) asMaster(d, "POST", "batch", QJsonObject{{"requests", requests}});
}

void clearRanks(AppDriver& d) {
  for (;;) {
    const QJsonArray found = asMaster(d, "GET", "classes/UserRank?limit=500&keys=objectId").value("results").toArray();
    if (found.isEmpty()) return;
    QJsonArray requests;
    for (const QJsonValue& v : found)
      requests.append(QJsonObject{{"method", "DELETE"},
                                  {"path", "/parse/classes/UserRank/" + v.toObject().value("objectId").toString()}});
    asMaster(d, "POST", "batch", QJsonObject{{"requests", requests}});
  }
}

QStringList rankNames(const rankingList::List* l) {
  QStringList names;
  for (const QJsonValue& v : l->records) names << rankingList::rankedName(v.toObject());
  return names;
}

QStringList expectedNames(int from, int to) {
  QStringList names;
  for (int i = from; i <= to; ++i) names << QStringLiteral("P%1").arg(i);
  return names;
}

// Scrolls to the end of the list and taps "Load More".
bool tapLoadMore(AppDriver& d) {
  widget::ScrollView* table = list()->table;
  table->scrollToPosition(0, -std::max(0.0, table->scrollHeight() - table->height()));
  d.advance(50);
  DisplayObject* area = d.findNamed("loadMore", false);
  if (!area || !d.tap(area)) return false;
  d.advance(50);
  return settle(d);
}

}  // namespace

class RankingTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { network::desktop::setConnectivityProbe(QString()); }
  void initTestCase() {
    AppDriver d;
    startHome(d);
    QVERIFY2(!masterKey().isEmpty(), "the development backend must be running (scripts/servers test-start)");
  }

  // A long ranking builds its rows as they come near the view: four pages in, at the end
  // of the list, the 40th player shows with its rank in its place while the first rows,
  // far above, are let go; dragged back to the top, they show again.
  void longRankingBuildsRowsNearTheView() {
    AppDriver d;
    startHome(d);
    clearRanks(d);
    QList<int> totals;
    for (int i = 1; i <= 40; ++i) totals << 5000 - i;
    seedRanks(d, totals);
    signInAs(newBackendUser(d, "Ranked Me"));
    openRanking(d);
    for (int page = 0; page < 3; ++page) QVERIFY(tapLoadMore(d));
    rankingList::List* l = list();
    QCOMPARE(l->records.size(), 40);
    const QRectF view = l->table->contentBounds();
    auto inView = [&](const QString& text) {
      const DisplayObject* o = d.findText(text);
      return o && view.contains(o->contentBounds());
    };
    for (int i = 0; i < 20 && !inView("P40"); ++i) {
      d.drag(QPointF(app().w, view.bottom() - 40), QPointF(app().w, view.top() + 40));
      d.advance(500);
    }
    QVERIFY(inView("P40"));
    QVERIFY(inView("40"));
    QCOMPARE(d.findText("40")->parentGroup(), d.findText("P40")->parentGroup());
    QCOMPARE(d.findText("4960")->parentGroup(), d.findText("P40")->parentGroup());
    QVERIFY(!d.findText("P1", false));
    for (int i = 0; i < 20 && !inView("P1"); ++i) {
      d.drag(QPointF(app().w, view.top() + 40), QPointF(app().w, view.bottom() - 40));
      d.advance(500);
    }
    QVERIFY(inView("P1"));
    QVERIFY(!d.findText("P40", false));
  }

  // 25 ranked players come in pages of 10, 10 and 5 with ranks 1 to 25, "Load More"
  // staying last.
  void pagesOfTen() {
    AppDriver d;
    startHome(d);
    clearRanks(d);
    QList<int> totals;
    for (int i = 0; i < 25; ++i) totals << 1000 - 10 * i;
    seedRanks(d, totals);
    const BackendUser me = newBackendUser(d, "Ranked Me");
    signInAs(me);
    openRanking(d);
    rankingList::List* l = list();
    QCOMPARE(rankNames(l), expectedNames(1, 10));
    QVERIFY(d.findText("Load More"));
    d.advance(500);
    QVERIFY(d.screenshot(AppDriver::shotPath("ranking-first-page")));
    QVERIFY(tapLoadMore(d));
    QCOMPARE(rankNames(l), expectedNames(1, 20));
    QVERIFY(tapLoadMore(d));
    QCOMPARE(rankNames(l), expectedNames(1, 25));
    QCOMPARE(l->count, 30);
    QVERIFY(d.findText("25", false));
    QVERIFY(l->loadMoreRow->y() > d.findText("P25", false)->parentItem()->y());
  }

  // After an empty page the list stays as it was, and so does the count: a player who
  // comes in meanwhile is the next page's first row, not skipped.
  void emptyPageKeepsCount() {
    AppDriver d;
    startHome(d);
    clearRanks(d);
    QList<int> totals;
    for (int i = 0; i < 20; ++i) totals << 1000 - 10 * i;
    seedRanks(d, totals);
    openRanking(d);
    rankingList::List* l = list();
    QVERIFY(tapLoadMore(d));
    QCOMPARE(rankNames(l), expectedNames(1, 20));
    QVERIFY(tapLoadMore(d));
    QCOMPARE(
        alertText(),
        QString("Alert / Other User are not competing for now. When they do so competition will be more exciting."));
    QVERIFY(answerAlert(d, 1));
    QCOMPARE(rankNames(l), expectedNames(1, 20));
    QCOMPARE(l->count, 20);
    seedRanks(d, {1}, 21);
    QVERIFY(tapLoadMore(d));
    QCOMPARE(rankNames(l), expectedNames(1, 21));
  }

  // Without a connection "Load More" asks nothing and the count stays, so that the next
  // try asks the same page.
  void loadMoreOffline() {
    AppDriver d;
    startHome(d);
    clearRanks(d);
    QList<int> totals;
    for (int i = 0; i < 15; ++i) totals << 500 - i;
    seedRanks(d, totals);
    openRanking(d);
    rankingList::List* l = list();
    QPointer<Group> bar = l->myRanking;
    network::desktop::setConnectivityProbe("127.0.0.1:1");
    QVERIFY(tapLoadMore(d));
    QCOMPARE(alertText(), "Alert / " + varnelle::Skylet::OFFLINE_TEXT);
    QVERIFY(answerAlert(d, 1));
    QCOMPARE(l->count, 10);
    QCOMPARE(l->myRanking, bar);  // no new bar either
    reachBackend();
    QVERIFY(tapLoadMore(d));
    QCOMPARE(rankNames(l), expectedNames(1, 15));
  }

  // No ranked players: the alert of an empty page, no rows; the user's own total: the
  // record's, 0 without one; a guest asks for none and the total stays empty.
  void myRanking_data() {
    QTest::addColumn<QString>("who");  // "ranked", "unranked", "guest"
    QTest::addColumn<QString>("total");
    QTest::newRow("ranked") << "ranked"
                            << "340";
    QTest::newRow("no record") << "unranked"
                               << "0";
    QTest::newRow("guest") << "guest"
                           << "";
  }
  void myRanking() {
    QFETCH(QString, who);
    QFETCH(QString, total);
    AppDriver d;
    startHome(d);
    clearRanks(d);
    if (who != "guest") {
      const BackendUser me = newBackendUser(d, "Own Total");
      if (who == "ranked")
        asMaster(d, "POST", "classes/UserRank", QJsonObject{{"user", me.pointer()}, {"Vocabulary", 340}});
      signInAs(me);
    }
    openRanking(d);
    rankingList::List* l = list();
    QVERIFY(l->myTotal);
    QCOMPARE(l->myTotal->text(), total);
    if (who == "ranked") {
      QCOMPARE(rankNames(l), QStringList{"Own Total"});
      QVERIFY(!openAlert());
    } else {
      QCOMPARE(
          alertText(),
          QString("Alert / Other User are not competing for now. When they do so competition will be more exciting."));
      QVERIFY(l->records.isEmpty());
      QVERIFY(!l->loadMoreRow);
    }
    QVERIFY(d.findText(who == "guest" ? "Guest" : "Own Total"));
  }

  // The ranking at the three sizes, with long and right-to-left names.
  void screensAtSizes_data() { addScreenSizes(); }
  void screensAtSizes() {
    QFETCH(QString, model);
    QFETCH(QSize, screen);
    AppDriver d;
    Persona p;
    p.model = model;
    p.screen = screen;
    d.start(p);
    reachBackend();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 15000));
    clearRanks(d);
    seedRanks(d, {98765, 4321, 300, 20, 1});
    const BackendUser me = newBackendUser(d, QString::fromUtf8("عبدالرحمن صدیقی"));
    asMaster(d, "POST", "classes/UserRank", QJsonObject{{"user", me.pointer()}, {"Vocabulary", 77}});
    asMaster(d, "PUT", "users/" + me.id, QJsonObject{{"name", QString(200, 'L')}});
    signInAs(me);
    openRanking(d);
    d.advance(500);
    QCOMPARE(list()->records.size(), 6);
    QCOMPARE(list()->myTotal->text(), QString("77"));
    QVERIFY(d.screenshot(AppDriver::shotPath("ranking-" + QString(QTest::currentDataTag()))));
  }

  // What a ranked record shows: its own name fields before its user's, cut to 15 bytes,
  // "UserName" when there is none; the total 0 when absent.
  void rankedRecord_data() {
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("total");
    const QJsonObject user{{"name", "User Name"}, {"username", "user1"}};
    QTest::newRow("own name first") << QJsonObject{{"name", "Own"}, {"user", user}, {"Vocabulary", 5}} << "Own" << 5.0;
    QTest::newRow("own user name") << QJsonObject{{"username", "own1"}, {"user", user}} << "own1" << 0.0;
    QTest::newRow("user's name") << QJsonObject{{"user", user}} << "User Name" << 0.0;
    QTest::newRow("user's user name") << QJsonObject{{"user", QJsonObject{{"username", "user1"}}}} << "user1" << 0.0;
    QTest::newRow("nothing") << QJsonObject{{"user", QJsonObject{{"__type", "Pointer"}}}} << "UserName" << 0.0;
    QTest::newRow("user not a record") << QJsonObject{{"user", "x"}, {"Vocabulary", "12"}} << "UserName" << 0.0;
    QTest::newRow("200 characters") << QJsonObject{{"name", QString(200, 'n')}} << QString(12, 'n') + "..." << 0.0;
    const QString rtl = QString::fromUtf8("عبدالرحمن صدیقی");
    QTest::newRow("right to left") << QJsonObject{{"name", rtl}} << varnelle::utils::trimText(rtl, 15) << 0.0;
  }
  void rankedRecord() {
    QFETCH(QJsonObject, record);
    QFETCH(QString, name);
    QFETCH(double, total);
    QCOMPARE(rankingList::rankedName(record), name);
    QVERIFY(name.toUtf8().size() <= 15);
    QCOMPARE(rankingList::rankedTotal(record, "Vocabulary"), total);
  }
};

QTEST_MAIN(RankingTest)
#include "test_ranking.moc"
