/*
 * Fetches a category's records ten at a time and shows them as a scrolling list above a bar with
 * the user's own total. create() checks the category, makes the table and asks for the first page;
 * a reply passes through onPage() to addRows(), which stores the records and has showNearRows()
 * build the rows near the view. Scrolling runs showNearRows() again, and the row below the last
 * record calls loadMore(). count, the end of the page last asked for, is raised before a further
 * request and lowered again when that page fails or comes back empty.
 */
#include "modules/rankingList.h"

#include "app.h"
#include "modules/friendRows.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CircledAvatar.h"
#include "utilities/TransparentButton.h"
#include "utilities/colors.h"
#include "utilities/connection.h"
#include "utilities/utils.h"

namespace varnelle::rankingList {
using namespace platform;

namespace {
constexpr double kRowPitch = 58;
constexpr double kBarHeight = 55;
constexpr int kNameBytes = 15;

Text* redText(Group* parent, const QString& text, double size, Align align = Align::Left) {
  TextOptions to;
  to.text = text;
  to.font = app().FONT1;
  to.fontSize = size;
  to.align = align;
  auto* t = new Text(parent, to);
  t->setTextColor(COLORS.red);
  return t;
}

// The total, right-aligned at 95% of the width, its size fitted to 30% of the box's height.
Text* totalText(Group* parent, const QString& text, double boxHeight) {
  Text* t = redText(parent, text, 16, Align::Right);
  t->setAnchor(1, 0.5);
  // The parent group stands at a.w, so w is taken off again: with W 320 and w 160, x is 304 - 160
  // = 144, which is 304 on the screen.
  t->setPosition(0.95 * app().W - app().w, 0);
  utils::stringFontSize(t, 0.3 * boxHeight);
  return t;
}

// Up to twelve significant digits, without trailing zeros: 1250.0 gives "1250" and 1234567 stays
// whole, where the default of six digits would give "1.23457e+06".
QString totalOf(double total) { return QString::number(total, 'g', 12); }
}  // namespace

std::optional<Category> categoryOf(const QString& name) {
  if (name == QLatin1String("Vocabulary")) return Category{QStringLiteral("Vocabulary"), QStringLiteral("UserRank")};
  return std::nullopt;
}

QString rankedName(const QJsonObject& record) {
  // The empty fallback tells "no name here" apart from a real one, so the user's object is tried
  // before "UserName" is shown.
  const QString own = friendRows::nameOf(record, {"name", "username"}, QString(), kNameBytes);
  if (!own.isEmpty()) return own;
  return friendRows::nameOf(record.value(QStringLiteral("user")).toObject(), {"name", "username"},
                            QStringLiteral("UserName"), kNameBytes);
}

// The record's own image wins if it is a JSON object; absent or null, it gives way to the user's.
// With neither, the result is an empty object, whose url and name read as empty strings.
QJsonObject rankedImage(const QJsonObject& record) {
  const QJsonValue own = record.value(QStringLiteral("image"));
  if (own.isObject()) return own.toObject();
  return record.value(QStringLiteral("user")).toObject().value(QStringLiteral("image")).toObject();
}

// A value that is not a JSON number counts as 0 too: the string "12" is not converted.
double rankedTotal(const QJsonObject& record, const QString& field) { return record.value(field).toDouble(0); }

List* List::create(Group* parent, const Options& o) {
  const AppState& a = app();
  auto* list = new List(parent);
  list->name = QStringLiteral("rankingList");
  list->options_ = o;
  const std::optional<Category> category = categoryOf(o.categoryName);
  if (!category) {
    // The list returned here is empty but not null: it has no table, sends no request and shows no
    // bar.
    print(QStringLiteral("rankingList: no ranking for the category \"%1\"").arg(o.categoryName));
    return list;
  }
  // Must be set before getDataFromParse() below, which takes the class to ask and the field to
  // sort by from category_, not from the name passed to it.
  list->category_ = *category;
  list->table = friendRows::newList(list, o.top, a.H - kBarHeight, QStringLiteral("rankingTable"));
  QPointer<List> self(list);
  list->table->addEventListener(QStringLiteral("scroll"), [self](Event&) {
    if (!self) return false;
    self->showNearRows();
    return true;
  });
  list->getDataFromParse(list->count, o.categoryName);
  return list;
}

void List::loadMore() {
  // Raised before the request, because the page is worked out from count; the failure paths take
  // the 10 off again.
  count += 10;
  furtherPage = true;
  getDataFromParse(count, options_.categoryName);
}

void List::getDataFromParse(int pageEnd, const QString&) {
  count = pageEnd;
  // Remembered for the reply: a first page that fails leaves count at 10, so it never drops to 0
  // and skip never turns negative.
  const bool further = count > 10;
  if (!connection::test()) {
    ResponseEvent offline;
    offline.code = -1;
    offline.error = QStringLiteral("no internet.");
    utils::showOffLineAndReqTimeOut(offline);
    if (further) count -= 10;
    // Offline the bar is not built or refreshed either, since buildMyRanking() comes after the
    // request.
    return;
  }
  app().activityIndicator->play(true, QStringLiteral("Loading"));
  // count is the end of the page: 20 gives skip 10 and limit 10, ranks 11 to 20. The "-" sorts
  // from the highest total down, and "include" puts the whole user object into each record, where
  // rankedName() and rankedImage() look for their fallbacks.
  const QJsonObject query{{QStringLiteral("limit"), 10},
                          {QStringLiteral("skip"), count - 10},
                          {QStringLiteral("order"), QStringLiteral("-") + category_.field},
                          {QStringLiteral("include"), QStringLiteral("user")}};
  QPointer<List> self(this);
  const QString screen = composer::getSceneName(QStringLiteral("current"));
  app().parse->getObjects(category_.className, query, [self, further, screen](const ResponseEvent& e) {
    // Stopped before the check below, so that the indicator does not go on playing when the list
    // is gone or the screen has changed.
    app().activityIndicator->stop();
    // A page that comes after its screen was left, failed or not, changes nothing.
    if (self && composer::getSceneName(QStringLiteral("current")) == screen) self->onPage(e, further);
  });
  buildMyRanking();
}

void List::onPage(const ResponseEvent& e, bool further) {
  if (e.failed()) {
    utils::showOffLineAndReqTimeOut(e);
    if (further) count -= 10;
    return;
  }
  const QJsonArray page = e.results.toArray();
  if (page.isEmpty()) {
    // The next "Load More" asks for the same page again: players who join meanwhile are
    // not skipped.
    if (further) count -= 10;
    utils::showAlert(
        QStringLiteral("Alert"),
        QStringLiteral("Other User are not competing for now. When they do so competition will be more exciting."));
    return;
  }
  addRows(page);
}

void List::addRows(const QJsonArray& page) {
  // records and rows_ grow together and share an index: record k belongs to slot k and has rank k
  // + 1. The slot starts empty, and showNearRows() fills it when needed.
  for (const QJsonValue& v : page) {
    const QJsonObject record = v.toObject();
    records.append(record);
    rows_.emplace_back();
  }
  // The "Load More" row, below the last record's, sets how far the list scrolls.
  placeLoadMore();
  showNearRows();
}

// A ranked row is built when it comes near the view (see friendRows::nearView).
void List::showNearRows() {
  // Rows that left the span are removed and those that entered it are built from their record, so
  // the number of live rows follows the view and not the number of pages loaded. A row already
  // standing in the span is left alone, which makes repeated calls during a scroll cheap.
  const friendRows::Span near = friendRows::nearView(table, int(rows_.size()), kRowPitch);
  for (int k = 0; k < int(rows_.size()); ++k) {
    if (!near.contains(k) && rows_[size_t(k)]) {
      rows_[size_t(k)]->removeSelf();
      // An empty slot is what marks the row as not built; it is cleared at once so that the row is
      // made anew when it comes back.
      rows_[size_t(k)] = nullptr;
    } else if (near.contains(k) && !rows_[size_t(k)]) {
      rows_[size_t(k)] = newRankedRow(records.at(k).toObject(), k + 1);
    }
  }
}

Group* List::newRankedRow(const QJsonObject& record, int rank) {
  const AppState& a = app();
  auto* row = new Group(nullptr);
  table->insert(row);
  row->name = QStringLiteral("rankedRow");
  // The row's origin is its middle: rank 1 stands at y 29, rank 2 at 87. Its children count x from
  // the screen's middle, hence the -a.w in their positions.
  row->setPosition(a.w, kRowPitch / 2 + (rank - 1) * kRowPitch);
  friendRows::newBox(row, COLORS.lightSkin);
  Text* rankText = redText(row, QString::number(rank), 16);
  rankText->setAnchor(0, 0.5);
  rankText->setPosition(-a.w + 15, 0);
  const QJsonObject image = rankedImage(record);
  friendRows::Picture picture;
  picture.url = image.value(QStringLiteral("url")).toString();
  const QString file = image.value(QStringLiteral("name")).toString();
  // An empty file name is not passed on, so the Picture keeps the name it was made with.
  if (!file.isEmpty()) picture.name = file;
  friendRows::newAvatar(row, picture)->setPosition(-a.w + 65, 0);
  Text* name = redText(row, rankedName(record), 16);
  name->setAnchor(0, 0.5);
  name->setPosition(-a.w + 100, 0);
  totalText(row, totalOf(rankedTotal(record, category_.field)), options_.rowHeight);
  return row;
}

void List::placeLoadMore() {
  const AppState& a = app();
  // Made once and then moved down with each page. After ten records it stands at 29 + 10 * 58 =
  // 609, the place that rank 11 takes when the next page arrives.
  if (!loadMoreRow) {
    loadMoreRow = new Group(nullptr);
    table->insert(loadMoreRow);
    loadMoreRow->name = QStringLiteral("loadMoreRow");
    Text* label = redText(loadMoreRow, QStringLiteral("Load More"), 14, Align::Center);
    label->setPosition(0, -10);
    Rect* area = friendRows::newTouchArea(loadMoreRow, 0, -10, 60, 28);
    area->name = QStringLiteral("loadMore");
    QPointer<List> self(this);
    friendRows::onTap(area, [self] {
      if (self) self->loadMore();
    });
  }
  loadMoreRow->setPosition(a.w, kRowPitch / 2 + records.size() * kRowPitch);
}

void List::buildMyRanking() {
  const AppState& a = app();
  // Each request builds the bar anew, so the user's total is asked again with every page.
  if (myRanking) myRanking->removeSelf();
  myRanking = new Group(this);
  myRanking->name = QStringLiteral("myRanking");
  myRanking->setPosition(a.w, a.H - kBarHeight / 2);
  TransparentButton* box = friendRows::newBox(myRanking, COLORS.graySkin);
  box->setBorderColor(Paint::solid(COLORS.lightSkin));

  Skylet* parse = app().parse;
  const QJsonObject image = parse->getUserImage();
  CircledAvatar::PhotoOptions po;
  po.scale = 0.45;
  po.fileURL = image.value(QStringLiteral("url")).toString();
  const QString file = image.value(QStringLiteral("name")).toString();
  po.photoName = file.isEmpty() ? QStringLiteral("userPicture.png") : file;
  po.photoTag = parse->getUserPhotoTag();
  po.size = 118;
  CircledAvatar::create(myRanking, {}, po)->setPosition(-a.w + 35, 0);

  Text* name = redText(myRanking, utils::trimText(parse->getName(), 20), 15);
  name->setAnchor(0, 0.5);
  name->setPosition(-a.w + 70, 4);
  Text* title = redText(myRanking, QStringLiteral("My Ranking"), 12, Align::Center);
  title->setPosition(0, -kBarHeight / 2 + 9);
  // Empty until the reply comes, and it stays empty for a guest or after a failure.
  myTotal = totalText(myRanking, QString(), kBarHeight);

  // A guest has no record to ask for.
  if (parse->isGuestUser()) return;
  const QJsonObject where{{QStringLiteral("user"), parse->getUserPointer()}};
  QPointer<Text> total(myTotal);
  const QString field = category_.field;
  const QString screen = composer::getSceneName(QStringLiteral("current"));
  parse->getObjects(category_.className, {{QStringLiteral("where"), where}},
                    [total, field, screen](const ResponseEvent& e) {
                      // A reply meant for a bar that has since been replaced finds its text gone
                      // and is dropped, as is one that arrives on another screen.
                      if (!total || composer::getSceneName(QStringLiteral("current")) != screen) return;
                      if (e.failed()) {
                        utils::showOffLineAndReqTimeOut(e);
                        return;
                      }
                      const QJsonArray results = e.results.toArray();
                      // A user without a record in this class gets "0", unlike a failed request,
                      // which leaves the text as it was.
                      total->setText(totalOf(results.isEmpty() ? 0 : rankedTotal(results.first().toObject(), field)));
                      // The size was fitted to the empty text, so it is fitted again to the total
                      // now shown.
                      utils::stringFontSize(total, 0.3 * kBarHeight);
                    });
}

}  // namespace varnelle::rankingList
