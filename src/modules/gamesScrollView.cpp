/*
 * Sorts match records into four lists kept in the app's feature state and shows one of them as a
 * table of tappable rows. updateData writes the texts and picture data a row needs into the record
 * itself, and a view reads them back when it builds its rows. A view fetches its list again on
 * reload and on a tap, pairing row k with record k, so a change to its list needs a reload to keep
 * the two in step. update does both for the view created last, and a tap can start a cloud call
 * whose reply changes the lists again.
 */
#include "modules/gamesScrollView.h"

#include "app.h"
#include "modules/friendRows.h"
#include "modules/matchRecord.h"
#include "platform/log.h"
#include "screenNames.h"
#include "utilities/cloud.h"
#include "utilities/colors.h"
#include "utilities/utils.h"

namespace varnelle::gamesScrollView {
using namespace platform;

namespace {
constexpr int kNameBytes = 10;
constexpr double kRowPitch = 59;
constexpr double kTitleHeight = 20;
// Keys, titles and State::lists share one order: index 2 is `recieved` in kKeys, its title in
// kTexts and its records in the lists. Reordering one means reordering the others.
const QString kKeys[] = {myTurn, their, recieved, sent};
const QString kTexts[] = {QStringLiteral("My Turn"), QStringLiteral("Their Turn"), QStringLiteral("Challenge Received"),
                          QStringLiteral("Challenge Sent")};

// The lists live for the run, as the module's own state.
struct State {
  std::array<QJsonArray, 4> lists;
  // Counts the records given to updateData, also those that end up in no list. reset leaves it as
  // it is.
  int totalMatches = 0;
  // Empties itself when the view is destroyed, so update can run with no view left.
  QPointer<View> group;
};
State& state() { return app().featureState<State>(); }

// Gives -1 for an unknown key. list and text check for that; updateData and updateReceivedList
// index with the result directly, because they pass only keys from kKeys.
int slot(const QString& type) {
  for (int i = 0; i < 4; ++i)
    if (kKeys[i] == type) return i;
  return -1;
}
}  // namespace

// The array returned is a value: changing it does not change the stored list. Code that edits a
// list has to go through state(), as updateReceivedList does.
QJsonArray list(const QString& type) {
  const int i = slot(type);
  return i < 0 ? QJsonArray() : state().lists[size_t(i)];
}

QString text(const QString& type) {
  const int i = slot(type);
  return i < 0 ? QString() : kTexts[i];
}

void reset() {
  for (QJsonArray& l : state().lists) l = QJsonArray();
}

void updateData(const QJsonArray& records) {
  reset();
  State& s = state();
  s.totalMatches = int(records.size());
  for (const QJsonValue& v : records) {
    QJsonObject record = v.toObject();
    // A skipped record still counts in totalMatches: of five records with two over and the rest
    // having players, the total is 5 and the lists hold 3.
    if (matchRecord::isOver(record) || !matchRecord::hasPlayers(record)) continue;
    const QJsonObject other = matchRecord::opponent(record);
    const QString name = matchLists::playerName(other, QStringLiteral("Guest"), kNameBytes);
    const QString inSentence = utils::isolate(name);
    const int chapter = matchLists::chapterNumber(record);
    record.insert(QStringLiteral("username"), name);
    // The opponent's picture and tag go to the top level of the record, where reload looks for
    // them. A missing image becomes an empty object and a tag that is not a number becomes 1.
    record.insert(QStringLiteral("image"), other.value(QStringLiteral("image")).toObject());
    const QJsonValue tag = other.value(QStringLiteral("photoTag"));
    record.insert(QStringLiteral("photoTag"), tag.isDouble() ? tag.toInt() : 1);
    QString key;
    // The order of these tests matters: a running match means "my turn" only because the
    // opponent's turn was ruled out first, and what fits none of the three tests counts as a
    // challenge sent.
    if (matchRecord::isTheirTurn(record)) {
      record.insert(QStringLiteral("id"), QStringLiteral("opponentTurn"));
      record.insert(QStringLiteral("type"), QStringLiteral("theirTurn"));
      record.insert(QStringLiteral("text"),
                    QStringLiteral("You have played chapter %1. Now its %2's turn.").arg(chapter).arg(inSentence));
      key = their;
    } else if (matchRecord::state(record) == matchRecord::State::Running) {
      record.insert(QStringLiteral("id"), QStringLiteral("myTurn"));
      record.insert(QStringLiteral("type"), QStringLiteral("myTurn"));
      record.insert(
          QStringLiteral("text"),
          QStringLiteral("%1 is waiting for you, now it's your turn in chapter %2.").arg(inSentence).arg(chapter));
      key = myTurn;
    } else if (matchRecord::isReceivedChallenge(record)) {
      record.insert(QStringLiteral("id"), QStringLiteral("challenge"));
      record.insert(QStringLiteral("icon"), QStringLiteral("active"));
      record.insert(QStringLiteral("type"), QStringLiteral("recieved"));
      record.insert(QStringLiteral("text"),
                    QStringLiteral("%1 wants to challenge you in chapter %2.").arg(inSentence).arg(chapter));
      key = recieved;
    } else {
      record.insert(QStringLiteral("id"), QStringLiteral("waiting"));
      record.insert(QStringLiteral("icon"), QStringLiteral("waiting"));
      record.insert(QStringLiteral("type"), QStringLiteral("sent"));
      record.insert(QStringLiteral("text"),
                    QStringLiteral("%1 has not accepted your challenge in chapter %2.").arg(inSentence).arg(chapter));
      key = sent;
    }
    s.lists[size_t(slot(key))].append(record);
  }
}

void update(const QJsonArray& records) {
  updateData(records);
  if (View* v = state().group) v->reload();
}

// An index outside the list gives 0 in place of a chapter number.
int getChapterIdOfReceivedList(int index) {
  const QJsonArray l = list(recieved);
  if (index < 0 || index >= l.size()) return 0;
  return matchLists::chapterNumber(l.at(index).toObject());
}

// Edits the stored list only. A view that shows it keeps its old rows until reload, and records
// after the removed one move down by one index.
void updateReceivedList(int index) {
  QJsonArray& l = state().lists[size_t(slot(recieved))];
  if (index >= 0 && index < l.size()) l.removeAt(index);
}

int getMatchsCount() { return state().totalMatches; }
int getNotificationCount() { return int(list(recieved).size()); }

Group* NewTitleBar(Group* parent, const TitleBarOptions& o) {
  const AppState& a = app();
  auto* bar = new Group(parent);
  bar->name = QStringLiteral("titleBar");
  auto* back = new Rect(bar, a.w, kTitleHeight / 2, a.W, kTitleHeight);
  back->setFill(COLORS.red);
  TextOptions to;
  to.text = o.text;
  to.font = a.FONT1;
  to.fontSize = 14;
  to.align = Align::Center;
  auto* t = new Text(bar, to);
  t->setTextColor(COLORS.lightSkin);
  t->setPosition(a.w, kTitleHeight / 2);
  return bar;
}

// The constructor has already built the rows from the current list. From here on update rebuilds
// this view, and one created earlier no longer follows it.
View* create(Group* parent, const Options& options) {
  auto* v = new View(parent, options);
  state().group = v;
  return v;
}

View::View(Group* parent, const Options& o) : Group(parent), options(o) {
  DisplayObject::name = o.id;
  reload();
}

// Title bar, table and row pointers are dropped together before the list is read, so rows never
// holds entries from an earlier build.
void View::reload() {
  const AppState& a = app();
  if (titleBar) titleBar->removeSelf();
  if (table) table->removeSelf();
  titleBar = nullptr;
  table = nullptr;
  rows.clear();
  const QJsonArray records = list(options.type);
  double top = options.top;
  // An empty list gets no title, and neither do the two lists of their turn and received
  // challenges. Otherwise the table starts 20 units lower.
  if (!records.isEmpty() && options.type != their && options.type != recieved) {
    TitleBarOptions to;
    to.text = text(options.type);
    titleBar = NewTitleBar(this, to);
    titleBar->setPosition(0, top);
    top += kTitleHeight;
  }
  // The title's height comes off the table, so the lower edge stays put: with top 320 and height
  // 200 a titled table runs from 340 to 520, an untitled one from 320 to 520. The table is kept at
  // least 1 unit high when nothing is left for it.
  const double height = options.height.value_or(a.H - 320) - (top - options.top);
  table = friendRows::newList(this, top, top + std::max(1.0, height), QStringLiteral("gamesTable"));
  for (int k = 0; k < records.size(); ++k) {
    const QJsonObject r = records.at(k).toObject();
    matchLists::NewRowOptions ro;
    ro.text = r.value(QStringLiteral("text")).toString();
    ro.image = r.value(QStringLiteral("image")).toObject();
    ro.photoTag = r.value(QStringLiteral("photoTag")).toInt(1);
    ro.objectId = r.value(QStringLiteral("objectId")).toString();
    ro.id = r.value(QStringLiteral("id")).toString();
    ro.updatedAt = matchLists::isoTime(r.value(QStringLiteral("updatedAt")));
    matchLists::Row* row = matchLists::NewRow(nullptr, ro);
    table->insert(row);
    // Rows are placed by their centres: 29.5 for the first, 88.5 for the second. The pitch is this
    // module's 59, not the 58 of friendRows.
    row->setPosition(a.w, kRowPitch / 2 + k * kRowPitch);
    QPointer<View> self(this);
    QPointer<matchLists::Row> target(row);
    friendRows::onGesture(row, table, [self, target](friendRows::Gesture g) {
      if (g != friendRows::Gesture::Tap || !self || !target) return;
      // The index is looked up at the time of the tap by the row's pointer; swipes are ignored.
      for (int i = 0; i < int(self->rows.size()); ++i)
        if (self->rows[size_t(i)] == target) self->tapped(i);
    });
    rows.emplace_back(row);
  }
}

void View::tapped(int k) {
  const QJsonArray records = list(options.type);
  if (k < 0 || k >= records.size()) return;
  const QJsonObject record = records.at(k).toObject();
  // Taken by value now, since the list may be different by the time the alert or the cloud
  // answers.
  const QString matchId = record.value(QStringLiteral("objectId")).toString();
  QPointer<View> self(this);
  auto alive = [self] { return bool(self); };
  if (options.type == recieved) {
    if (!utils::isChapterPresentAlert(matchLists::chapterNumber(record))) return;
    utils::showCustomAlert(QStringLiteral("Varnelle"), QStringLiteral("Do you want to accept challenge?"),
                           QStringList{QStringLiteral("Reject"), QStringLiteral("Accept"), QStringLiteral("Close")},
                           [self, matchId, alive](const utils::AlertEvent& e) {
                             if (!self) return;
                             // Buttons count from 1 in the order given: 1 rejects, 2 accepts, and
                             // Close falls through to the return below.
                             if (e.index == 2) {
                               matchLists::askMatch(
                                   QStringLiteral("Preparing quiz"),
                                   [matchId](ResponseCallback cb) { return cloud::joinChallengeMatch(matchId, cb); },
                                   alive,
                                   [](const QJsonObject& m) { utils::goForward(screens::match, m.toVariantMap()); });
                               return;
                             }
                             if (e.index != 1) return;
                             app().activityIndicator->play(true, QStringLiteral("Rejecting quiz"));
                             cloud::rejectMatch(matchId, getMatchsCount(), [self, matchId](const ResponseEvent& r) {
                               app().activityIndicator->stop();
                               if (r.failed()) {
                                 utils::showOffLineAndReqTimeOut(r);
                                 return;
                               }
                               const QJsonValue result = cloud::result(r);
                               // A plain true means the record has to be taken out here by its id,
                               // even if the view is gone by then; an array is a new set of
                               // records and replaces the lists.
                               if (result == QJsonValue(true)) {
                                 const QJsonArray l = list(recieved);
                                 for (int i = 0; i < l.size(); ++i)
                                   if (l.at(i).toObject().value(QStringLiteral("objectId")).toString() == matchId)
                                     updateReceivedList(i);
                                 if (self) self->reload();
                               } else if (result.isArray()) {
                                 gamesScrollView::update(result.toArray());
                               }
                             });
                           });
    return;
  }
  // A tap in the list of sent challenges matches neither branch and does nothing.
  if (options.type == myTurn || options.type == their) {
    // The reply is only waited for.
    matchLists::askMatch(QStringLiteral("Preparing quiz"),
                         [matchId](ResponseCallback cb) { return cloud::getMatch(matchId, cb); }, alive, {});
  }
}

}  // namespace varnelle::gamesScrollView
