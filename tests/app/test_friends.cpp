// The friend list and the user search against the development backend and the
// social-network sandbox: two tabs, adding, swiping and removing, the empty and failed
// lists, the social friends with their pictures, and rows made of odd records.
#include <QtTest>

#include <QJsonArray>
#include <QLineEdit>

#include "app.h"
#include "modules/facebookFriends.h"
#include "platform/composer.h"
#include "platform/network.h"
#include "screens/AddNewFriend.h"
#include "screens/FriendList.h"
#include "settingsKeys.h"
#include "support/backendUsers.h"
#include "support/driver.h"
#include "support/localServer.h"
#include "support/matchUsers.h"
#include "support/socialStandIn.h"
#include "support/standIn.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/NavBar.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"

using namespace testsupport;
using namespace platform;
using varnelle::AddNewFriend;
using varnelle::app;
using varnelle::FriendList;
using varnelle::ResponseEvent;

namespace {

FriendList* friendList() { return qobject_cast<FriendList*>(composer::getScene("FriendList")); }
AddNewFriend* search() { return qobject_cast<AddNewFriend*>(composer::getScene("AddNewFriend")); }

void startOnHome(AppDriver& d, const Persona& p = {}) {
  d.start(p);
  QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 15000));
  d.advance(300);
}

void open(AppDriver& d, const QString& name) {
  composer::gotoScene(name);
  d.advance(600);
  QVERIFY(settle(d));
  QCOMPARE(d.currentScene(), name);
}

void shoot(AppDriver& d, const QString& name) { QVERIFY(d.screenshot(AppDriver::shotPath(name))); }

QStringList rowNames(const FriendList* f) {
  QStringList names;
  for (const auto& r : f->rows) names << r->row->label->text();
  return names;
}
QStringList rowNames(const AddNewFriend* s) {
  QStringList names;
  for (const auto& r : s->rows) names << r->row->label->text();
  return names;
}

bool shown(const DisplayObject* o) { return o && o->isVisible() && o->alpha() > 0; }

void submit(AppDriver& d, const QString& text) {
  AddNewFriend* s = search();
  QVERIFY(s && s->field);
  QFocusEvent focus(QEvent::FocusIn);
  QCoreApplication::sendEvent(s->field->widget(), &focus);
  s->field->widget()->setText(text);
  QTest::keyClick(s->field->widget(), Qt::Key_Return);
  d.advance(50);
}

// A left or right swipe across the middle of a row.
void swipe(AppDriver& d, const DisplayObject* row, bool left) {
  const QPointF c = AppDriver::centreOf(row);
  d.drag(c, c + QPointF(left ? -80 : 80, 0));
  d.advance(300);
}

QJsonArray friendsOf(AppDriver& d, const BackendUser& u) {
  return asMaster(d, "GET", "users/" + u.id).value("friends").toArray();
}

void makeFriends(AppDriver& d, const BackendUser& u, const QList<BackendUser>& friends) {
  QJsonArray ids;
  for (const BackendUser& f : friends) ids.append(f.id);
  asMaster(d, "PUT", "users/" + u.id, QJsonObject{{"friends", ids}});
}

// A signed-in user "Me <tag>" with the friends "Bano <tag>" and "Chand <tag>" (as many
// as asked), on the home screen.
struct WithFriends {
  QString tag = uniqueName("").left(6);
  BackendUser me, bano, chand;
  WithFriends(AppDriver& d, int friends) {
    startOnHome(d);
    me = newBackendUser(d, "Me " + tag);
    bano = newBackendUser(d, "Bano " + tag);
    chand = newBackendUser(d, "Chand " + tag);
    makeFriends(d, me,
                friends == 2   ? QList<BackendUser>{bano, chand}
                : friends == 1 ? QList<BackendUser>{bano}
                               : QList<BackendUser>{});
    signInAs(me);
  }
};

ResponseEvent reply(const QJsonArray& result) {
  ResponseEvent e;
  e.response = QJsonObject{{"result", result}};
  return e;
}

}  // namespace

class FriendsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { social::standIn::askForAccount(); }

  // A user without friends: the heading, its message and the button that leads to the
  // search; there the user finds two others by a shared part of their names, adds one,
  // and the other row keeps its own user; back on the list the added friend shows.
  void emptyListSearchAndAdd() {
    AppDriver d;
    const WithFriends w(d, 0);
    QVERIFY2(!masterKey().isEmpty(), "the development backend must be running (scripts/servers test-start)");
    const BackendUser &me = w.me, &b = w.bano, &c = w.chand;
    const QString tag = w.tag;
    open(d, "FriendList");
    FriendList* f = friendList();
    QVERIFY(f->rows.empty());
    QVERIFY(shown(f->emptyText) && shown(d.findText("You have no friend?")));
    QVERIFY(d.findText("Search and add people in your friends list."));
    QVERIFY(f->addButton && f->addButton->isVisible());
    QVERIFY(!f->failureText->isVisible());
    shoot(d, "friends-app-empty");

    QVERIFY(d.tap(f->addButton));
    d.advance(400);
    QVERIFY(settle(d));
    QCOMPARE(d.currentScene(), QString("AddNewFriend"));
    QVERIFY(shown(search()->hint));
    // An empty text sends nothing and says that nothing was found.
    submit(d, "");
    QVERIFY(idle());
    QVERIFY(shown(search()->noResults));
    QVERIFY(!shown(search()->hint));

    submit(d, tag);
    QVERIFY(settle(d));
    AddNewFriend* s = search();
    QStringList found = rowNames(s);
    found.sort();
    QCOMPARE(found, (QStringList{"Bano " + tag, "Chand " + tag}));
    QVERIFY(!shown(s->noResults));
    shoot(d, "friends-search");

    // The row of the first user: its add button and the row itself both add, once.
    const auto first = s->rows.front();
    const QString firstId = first->record.value("objectId").toString(), secondName = s->rows.back()->row->label->text();
    s->add(first);
    s->add(first);
    QCOMPARE(app().parse->requestQueue().size(), 1);
    QVERIFY(settle(d));
    QCOMPARE(rowNames(s), QStringList{secondName});
    QCOMPARE(friendsOf(d, me), QJsonArray{firstId});

    // A tap on the remaining row adds that user.
    QVERIFY(d.tap(s->rows.front()->row->touchArea));
    QVERIFY(settle(d));
    QVERIFY(s->rows.empty());
    QCOMPARE(friendsOf(d, me).size(), 2);
    QVERIFY(friendsOf(d, me).contains(b.id) && friendsOf(d, me).contains(c.id));

    QVERIFY(d.tap(s->bar->leftButton));
    d.advance(400);
    QVERIFY(settle(d));
    QCOMPARE(d.currentScene(), QString("FriendList"));
    QCOMPARE(rowNames(friendList()), (QStringList{"Bano " + tag, "Chand " + tag}));
    QVERIFY(!friendList()->emptyText->isVisible());
    QVERIFY(!friendList()->addButton->isVisible());
  }

  // A left swipe brings the delete button out; a tap on the row then starts no challenge;
  // "No" keeps it out; "Yes" removes the friend at the backend and the row; the last one
  // gone, the empty state shows. A right swipe puts the button back.
  void swipeAndRemove() {
    AppDriver d;
    const WithFriends w(d, 2);
    const BackendUser &me = w.me, &c = w.chand;
    const QString tag = w.tag;
    open(d, "FriendList");
    FriendList* f = friendList();
    QCOMPARE(rowNames(f), (QStringList{"Bano " + tag, "Chand " + tag}));
    shoot(d, "friends-app-full");

    auto bano = f->rows[0];
    swipe(d, bano->row, true);
    QVERIFY(bano->deleteOut);
    QVERIFY(!bano->challengeIcon->isVisible());
    // Swiped out: a tap on the row opens nothing.
    QVERIFY(d.tap(bano->row->label));
    d.advance(300);
    QVERIFY(composer::getSceneName("overlay").isEmpty());
    swipe(d, bano->row, false);
    QVERIFY(!bano->deleteOut);
    QVERIFY(bano->challengeIcon->isVisible());

    swipe(d, bano->row, true);
    QVERIFY(d.tap(bano->deleteButton));
    d.advance(300);
    QCOMPARE(alertText(), "Varnelle / Are you sure, you want to remove " + varnelle::utils::isolate("Bano " + tag) +
                              " from your friends?");
    shoot(d, "friends-remove-question");
    QVERIFY(answerAlert(d, 1));  // No
    QVERIFY(bano->deleteOut);
    QCOMPARE(f->rows.size(), size_t(2));

    QVERIFY(d.tap(bano->deleteButton));
    d.advance(300);
    QVERIFY(answerAlert(d, 2));  // Yes
    QVERIFY(settle(d));
    QCOMPARE(rowNames(f), QStringList{"Chand " + tag});
    QCOMPARE(friendsOf(d, me), QJsonArray{c.id});
    // The remaining row moved up into the first place.
    QCOMPARE(f->rows[0]->row->y(), varnelle::friendRows::rowPosition(0).y());

    auto chand = f->rows[0];
    swipe(d, chand->row, true);
    QVERIFY(d.tap(chand->deleteButton));
    d.advance(300);
    QVERIFY(answerAlert(d, 2));
    QVERIFY(settle(d));
    QVERIFY(f->rows.empty());
    QVERIFY(f->emptyText->isVisible() && f->addButton->isVisible());
  }

  // A removal or an addition the backend refuses leaves the list as it was: the row stays,
  // its delete button out; the search's row stays and can be added again later.
  void refusedCallsLeaveRows() {
    AppDriver d;
    const WithFriends w(d, 1);
    const BackendUser &me = w.me, &b = w.bano;
    const QString tag = w.tag;
    open(d, "FriendList");
    FriendList* f = friendList();
    QCOMPARE(f->rows.size(), size_t(1));
    auto bano = f->rows[0];
    swipe(d, bano->row, true);
    const BackendUser stale{me.id, "r:expiredToken", me.name, me.username};
    signInAs(stale);
    QVERIFY(d.tap(bano->deleteButton));
    d.advance(300);
    QVERIFY(answerAlert(d, 2));
    QVERIFY(settle(d));
    QCOMPARE(f->rows.size(), size_t(1));
    QVERIFY(bano->deleteOut);
    QCOMPARE(friendsOf(d, me), QJsonArray{b.id});

    signInAs(me);
    makeFriends(d, me, {});
    open(d, "AddNewFriend");
    submit(d, "Bano " + tag);
    QVERIFY(settle(d));
    AddNewFriend* s = search();
    QCOMPARE(s->rows.size(), size_t(1));
    signInAs(stale);
    s->add(s->rows[0]);
    QVERIFY(settle(d));
    QCOMPARE(s->rows.size(), size_t(1));
    signInAs(me);
    s->add(s->rows[0]);
    QVERIFY(settle(d));
    QVERIFY(s->rows.empty());
    QCOMPARE(friendsOf(d, me), QJsonArray{b.id});
  }

  // Each road runs under its busy text; a lost connection that ends it after its screen
  // was left shows no alert on the next screen.
  void lateFailuresAfterLeaving_data() {
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("busy");
    QTest::newRow("remove") << "deleteFriend"
                            << "Deleting friend";
    QTest::newRow("add") << "addFriend"
                         << "Adding friend";
    QTest::newRow("search") << "searchUser"
                            << "Searching users";
  }
  void lateFailuresAfterLeaving() {
    QFETCH(QString, road);
    QFETCH(QString, busy);
    AppDriver d;
    const WithFriends w(d, road == "deleteFriend" ? 1 : 0);
    int holding = 0;
    QString busyAtRequest;
    auto server = std::make_unique<LocalServer>([&](LocalServer::Received& r) {
      if (!r.target.contains(road.toUtf8())) return;
      ++holding;
      const varnelle::ActivityIndicator* overlay = app().activityIndicator;
      if (overlay->isPlaying() && overlay->text()) busyAtRequest = overlay->text()->text();
    });
    if (road == "deleteFriend") {
      open(d, "FriendList");
      FriendList* f = friendList();
      QCOMPARE(f->rows.size(), size_t(1));
      swipe(d, f->rows[0]->row, true);
      app().parse->setEndpoint(server->url());
      QVERIFY(d.tap(f->rows[0]->deleteButton));
      d.advance(300);
      QVERIFY(answerAlert(d, 2));
    } else if (road == "searchUser") {
      open(d, "AddNewFriend");
      app().parse->setEndpoint(server->url());
      submit(d, "Bano " + w.tag);
    } else {
      open(d, "AddNewFriend");
      submit(d, "Bano " + w.tag);
      QVERIFY(settle(d));
      AddNewFriend* s = search();
      QCOMPARE(s->rows.size(), size_t(1));
      app().parse->setEndpoint(server->url());
      QVERIFY(d.tap(s->rows[0]->row));
    }
    QVERIFY(d.waitUntil([&] { return holding > 0; }, 5000));
    QCOMPARE(busyAtRequest, busy);
    QVERIFY(leaveThenLoseTheReply(d, server));
    QCOMPARE(alertText(), QString());
    QCOMPARE(d.currentScene(), QString("MainMenu"));
  }

  // A tap on a friend starts the challenge chain: the lesson picker over the list with
  // the friend's record, and the pickers' mode cleared.
  void tapStartsChallengeChain() {
    AppDriver d;
    const WithFriends w(d, 1);
    app().updateData->setValue(varnelle::keys::fromMenu, varnelle::keys::practiceMode);
    open(d, "FriendList");
    QVERIFY(friendList());
    QVERIFY_HAS_ROW(friendList()->rows.size(), 0);
    QVERIFY(d.tap(friendList()->rows[0]->row->label));
    d.advance(600);
    QCOMPARE(composer::getSceneName("overlay"), QString("Lessons"));
    QVERIFY(!d.settings().contains(varnelle::keys::fromMenu));
  }

  // A long list builds its rows as they come near the view and lets the far ones go: a row
  // built late, reached by the finger, shows its friend in its place and challenges that
  // friend; a row whose delete button is out keeps it while it is scrolled away and back.
  void longListBuildsRowsNearTheView() {
    struct Lessons {};
    using Picker = KeepingStandIn<Lessons>;
    AppDriver d;
    startOnHome(d);
    testsupport::standIn<Picker>({"Lessons"});
    Picker::opened.clear();
    open(d, "FriendList");
    FriendList* f = friendList();
    f->selectTab(FriendList::Tab::Facebook);  // a tab that fetches nothing in a simulator
    const int n = 60;
    QJsonArray records;
    for (int k = 0; k < n; ++k)
      records.append(QJsonObject{{"objectId", QString("friend%1").arg(k)}, {"name", QString("Friend %1").arg(k)}});
    f->fill(reply(records));
    d.advance(100);
    QCOMPARE(f->rows.size(), size_t(n));
    QVERIFY(f->rows[0]->row);
    QVERIFY(!f->rows[n - 1]->row);
    swipe(d, f->rows[0]->row, true);
    QVERIFY(f->rows[0]->deleteOut);

    auto built = [&] {
      int count = 0;
      for (const auto& r : f->rows) count += r->row ? 1 : 0;
      return count;
    };
    const QRectF view = f->list->contentBounds();
    auto inView = [&](int k) { return f->rows[k]->row && view.contains(f->rows[k]->row->box->contentBounds()); };
    const double x = app().w;
    for (int i = 0; i < 40 && !inView(n - 1); ++i) {
      d.drag(QPointF(x, view.bottom() - 40), QPointF(x, view.top() + 40));
      d.advance(500);
      QVERIFY(built() < 25);
    }
    QVERIFY(inView(n - 1));
    const auto last = f->rows[n - 1];
    QCOMPARE(last->row->label->text(), QString("Friend %1").arg(n - 1));
    QCOMPARE(last->row->y(), varnelle::friendRows::rowPosition(n - 1).y());
    // Far from the view, the row with its delete button out is kept as it was.
    QVERIFY(f->rows[0]->row && f->rows[0]->deleteOut);
    QVERIFY(d.tap(last->row->label));
    d.advance(600);
    QCOMPARE(composer::getSceneName("overlay"), QString("Lessons"));
    QCOMPARE(Picker::opened.size(), 1);
    QCOMPARE(Picker::opened[0].value("player2").toMap().value("objectId").toString(), QString("friend%1").arg(n - 1));
    composer::hideOverlay();
    d.advance(600);

    for (int i = 0; i < 40 && !inView(0); ++i) {
      d.drag(QPointF(x, view.top() + 40), QPointF(x, view.bottom() - 40));
      d.advance(500);
    }
    QVERIFY(inView(0));
    QVERIFY(f->rows[0]->deleteOut);
    QVERIFY(shown(f->rows[0]->deleteButton));
    QVERIFY(!f->rows[n - 1]->row);
  }

  // Without a valid session the list cannot be read: the failure text, no alert, no
  // empty state.
  void failedList() {
    AppDriver d;
    startOnHome(d);
    varnelle::app().parse->saveUserCredentials(
        {{"sessionToken", "r:notAToken"}, {"userObjId", "nobody0001"}, {"username", "x"}});
    open(d, "FriendList");
    FriendList* f = friendList();
    QVERIFY(f->failureText->isVisible());
    QVERIFY(d.findText("Unable to load friend list.\nPlease check your internet connectivity."));
    QVERIFY(!f->emptyText->isVisible());
    QVERIFY(!openAlert());
  }

  // Rows made of whatever the backend sends: a missing name falls back to the user name,
  // then to "name"; long and right-to-left names are cut by bytes, never inside a
  // character; an image or photo tag of the wrong type draws the placeholder.
  void oddRecords_data() {
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QString>("shown");
    const QString arabic = QString::fromUtf8("مریم خان صاحبہ");
    QTest::newRow("nothing") << QJsonObject{} << "name";
    QTest::newRow("user name only") << QJsonObject{{"username", "bano7"}} << "bano7";
    QTest::newRow("empty name") << QJsonObject{{"name", ""}, {"username", "bano7"}} << "bano7";
    QTest::newRow("name not a text") << QJsonObject{{"name", 12}, {"username", "bano7"}} << "bano7";
    QTest::newRow("200 characters") << QJsonObject{{"name", QString(200, 'w')}} << QString(17, 'w') + "...";
    QTest::newRow("right to left") << QJsonObject{{"name", arabic}} << varnelle::utils::trimText(arabic, 20);
    QTest::newRow("odd image and tag") << QJsonObject{{"name", "Bano"}, {"image", "x"}, {"photoTag", "1"}} << "Bano";
  }
  void oddRecords() {
    QFETCH(QJsonObject, record);
    QFETCH(QString, shown);
    AppDriver d;
    startOnHome(d);
    open(d, "FriendList");
    FriendList* f = friendList();
    f->selectTab(FriendList::Tab::Facebook);  // a tab that fetches nothing in a simulator
    f->fill(reply({record, QJsonValue("not a record")}));
    QCOMPARE(rowNames(f), QStringList{shown});
    QVERIFY(shown.toUtf8().size() <= 20);
  }

  // In a simulator the social tab logs in to nothing: an empty table, no empty state.
  void socialTabInSimulator() {
    AppDriver d;
    startOnHome(d);
    open(d, "FriendList");
    QVERIFY(d.tap(d.findNamed("tab:Facebook Friends", false)));
    d.advance(300);
    FriendList* f = friendList();
    QCOMPARE(f->tab, FriendList::Tab::Facebook);
    QVERIFY(f->rows.empty());
    QVERIFY(!f->emptyText->isVisible() && !f->addButton->isVisible());
    QVERIFY(f->seeAllButton && f->seeAllButton->isVisible());
    shoot(d, "friends-social-empty");
  }

  // On a device the social tab logs in afresh and lists the sandbox account's friends,
  // each with its picture cached under its social id; a social friend cannot be swiped
  // out for removal; "See all friends" opens the app-request dialog.
  void socialTabOnDevice() {
    AppDriver d;
    Persona p;
    p.environment = "device";
    startOnHome(d, p);
    QVERIFY2(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 15000), "the splash keeps 3 s on a device");
    social::standIn::chooseAccount("amira");
    open(d, "FriendList");
    QVERIFY(d.tap(d.findNamed("tab:Facebook Friends", false)));
    QVERIFY(settle(d));
    FriendList* f = friendList();
    QCOMPARE(rowNames(f), (QStringList{"Bilal Qureshi", "Chandni Mirza"}));
    const QJsonObject bilal = f->rows[0]->record;
    QCOMPARE(bilal.value("id").toString(), QString("104857362910002"));
    QCOMPARE(bilal.value("image").toObject().value("name").toString(), QString("social_104857362910002.png"));
    QVERIFY(bilal.value("image").toObject().value("url").toString().endsWith("/104857362910002/picture"));
    QVERIFY(!f->emptyText->isVisible());
    d.waitUntil([&] { return QFile::exists(d.documents() + "/userPhotos/social_104857362910002.png"); }, 10000);
    QVERIFY(QFile::exists(d.documents() + "/userPhotos/social_104857362910002.png"));
    d.advance(300);
    shoot(d, "friends-social-full");

    swipe(d, f->rows[0]->row, true);
    QVERIFY(!f->rows[0]->deleteOut);

    QVERIFY(d.tap(f->seeAllButton));
    d.advance(100);
    const auto dialogs = social::standIn::dialogs();
    QVERIFY(!dialogs.isEmpty());
    QCOMPARE(dialogs.last().first, QString("apprequests"));
    QCOMPARE(dialogs.last().second.value("message").toString(),
             QString("Play and learn Tehmar! Varnelle is a multiplayer islamic quiz app."));
    QCOMPARE(dialogs.last().second.value("link").toString(), varnelle::config::facebookAppLink());
  }

  // A cancelled social login says so and lists nothing.
  void socialLoginCancelled() {
    AppDriver d;
    Persona p;
    p.environment = "device";
    startOnHome(d, p);
    social::standIn::chooseAccount("");
    open(d, "FriendList");
    QVERIFY(d.tap(d.findNamed("tab:Facebook Friends", false)));
    d.advance(300);
    QCOMPARE(alertText(), QString("Varnelle / You have cancelled request."));
    QVERIFY(!app().activityIndicator->isPlaying());
    QVERIFY(friendList()->rows.empty());
  }

  // The records of a "me/friends" answer: each entry with its picture; an answer that is
  // not JSON or holds no list fills nothing. An id that could climb out of the cache or
  // the picture path is made safe for both.
  void socialRecords_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("records");  // -1: nothing
    QTest::addColumn<QString>("file");
    QTest::newRow("two friends") << QByteArray(R"({"data":[{"id":"11","name":"A"},{"id":"12","name":"A"}]})") << 2
                                 << "social_11.png";
    QTest::newRow("no data") << QByteArray(R"({"error":{"message":"x"}})") << -1 << "";
    QTest::newRow("not JSON") << QByteArray("<html>") << -1 << "";
    QTest::newRow("empty list") << QByteArray(R"({"data":[]})") << 0 << "";
    QTest::newRow("a path for an id") << QByteArray(R"({"data":[{"id":"../../x","name":"A"}]})") << 1 << "social_x.png";
  }
  void socialRecords() {
    QFETCH(QByteArray, answer);
    QFETCH(int, records);
    QFETCH(QString, file);
    AppDriver d;
    startOnHome(d);
    const auto list = varnelle::facebookFriends::friendRecords(answer);
    QCOMPARE(list.has_value(), records >= 0);
    if (!list) return;
    QCOMPARE(int(list->size()), records);
    if (records == 0) return;
    const QJsonObject image = list->first().toObject().value("image").toObject();
    QCOMPARE(image.value("name").toString(), file);
    QVERIFY(!image.value("url").toString().contains("/../"));
  }

  // The screens at the three sizes: the empty and the full list, the removal question,
  // the search with its results, and the social tab.
  void screensAtSizes_data() { addScreenSizes(); }
  void screensAtSizes() {
    QFETCH(QString, model);
    QFETCH(QSize, screen);
    const QString size = QString(QTest::currentDataTag());
    AppDriver d;
    Persona p;
    p.model = model;
    p.screen = screen;
    startOnHome(d, p);
    const QString tag = uniqueName("").left(6);
    const BackendUser me = newBackendUser(d, "Me " + tag), b = newBackendUser(d, "Bano " + tag),
                      c = newBackendUser(d, QString::fromUtf8("مریم ") + tag);
    signInAs(me);
    open(d, "FriendList");
    d.advance(500);
    shoot(d, "friends-empty-" + size);
    makeFriends(d, me, {b, c});
    QVERIFY(d.tap(d.findNamed("tab:App Friends", false)));
    QVERIFY(settle(d));
    FriendList* f = friendList();
    QCOMPARE(f->rows.size(), size_t(2));
    // Every row stands inside the screen, under the tab bar.
    for (const auto& r : f->rows) {
      const QRectF box = r->row->box->contentBounds();
      QVERIFY(box.left() >= -1 && box.right() <= app().W + 1 && box.top() >= 67 - 1);
    }
    shoot(d, "friends-full-" + size);
    swipe(d, f->rows[0]->row, true);
    QVERIFY(d.tap(f->rows[0]->deleteButton));
    d.advance(400);
    QVERIFY(openAlert());
    shoot(d, "friends-remove-" + size);
    QVERIFY(answerAlert(d, 1));
    QVERIFY(d.tap(d.findNamed("tab:Facebook Friends", false)));
    d.advance(400);
    shoot(d, "friends-social-" + size);

    open(d, "AddNewFriend");
    d.advance(300);
    shoot(d, "friends-search-hint-" + size);
    makeFriends(d, me, {});
    submit(d, tag);
    QVERIFY(settle(d));
    QCOMPARE(search()->rows.size(), size_t(2));
    shoot(d, "friends-search-" + size);
  }
};

QTEST_MAIN(FriendsTest)
#include "test_friends.moc"
