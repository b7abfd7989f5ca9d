/*
 * Pages match records from the backend into scrolling lists and turns taps on them into requests
 * or screen changes. A List asks its LazyLoading pager for a page, appends the records and keeps
 * row objects only near the visible part; scrolling removes and rebuilds rows and, at the end,
 * asks for the next page. records and rows_ run in parallel by index, so they must grow and shrink
 * together, while taps and replies find a match again by its id. Requests can outlive the screen,
 * so their callbacks test onStage before they touch the list.
 */
#include "modules/matchLists.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

#include "app.h"
#include "modules/friendRows.h"
#include "modules/matchRecord.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "screenNames.h"
#include "utilities/cloud.h"
#include "utilities/colors.h"
#include "utilities/connection.h"
#include "utilities/utils.h"

namespace varnelle::matchLists {
using namespace platform;

namespace {
constexpr int kRowNameBytes = 10;    // the challenger or opponent of a NewRow
constexpr int kMatchNameBytes = 8;   // the opponent of a match row
constexpr double kNewRowPitch = 57;  // challenge and their-turn rows
constexpr double kMatchRowPitch = 56;
// Less than kMatchRowPitch, so 2 units stay free between two boxes.
constexpr double kMatchBoxHeight = 54;
constexpr double kRowAvatar = 60;  // the photo of a NewRow, in units
constexpr double kHistoryFreeSpace = 20;
const Color kAgeColour = Color(200 / 255.0, 184 / 255.0, 169 / 255.0);
const QString kEmptyChallenges = QStringLiteral("You have no challenges to show.");
const QString kEmptyResults = QStringLiteral("You have no results to show.");
const QString kEmptyHistory = QStringLiteral("You have no match history.");
const QString kNoResult = QStringLiteral("Results not found. Plaese try again");

Text* newLine(Group* parent, const QString& text, const QString& font, double size, const Color& colour,
              Align align = Align::Left) {
  TextOptions to;
  to.text = text;
  to.font = font;
  to.fontSize = size;
  to.align = align;
  auto* t = new Text(parent, to);
  t->setTextColor(colour);
  return t;
}

// The text cut with "..." so that it fits on one line of the width.
QString elided(const QString& text, const QString& font, double size, double width) {
  // Measured with the font that Text itself makes, so that the cut fits what is drawn.
  const QFontMetricsF fm(Text::makeFont(font, size));
  return fm.elidedText(text, Qt::ElideRight, width);
}

// A missing key or a value of another type gives an empty object, so callers can read on and get
// empty fields.
QJsonObject objectAt(const QJsonObject& record, const char* key) { return record.value(QLatin1String(key)).toObject(); }

// What a request sent without a connection would get: the client's lost-connection failure.
std::optional<ResponseEvent> offline() {
  // No value means there is a connection. The failure has the form of a failed reply, so callers
  // hand it to their reply handler instead of treating it apart.
  if (connection::test()) return std::nullopt;
  ResponseEvent e;
  e.code = -1;
  e.error = Skylet::OFFLINE_TEXT;
  return e;
}

// Replies are dropped once the list has gone or its screen is being left.
bool onStage(const QPointer<List>& list) { return list && !list->left && !list->removed(); }
}  // namespace

// --- The pager ------------------------------------------------------------------

LazyLoading::LazyLoading(const PagerOptions& options, QObject* parent)
    : QObject(parent), options_(options), count_(std::max(1, options.limit)) {
  // The limit is at least 1, because onReply takes a remainder by it. count_ starts at one page
  // and grows by a page after each full one.
  options_.limit = count_;
}

// Without a connection onPage is called before getData returns, so a caller must have its own
// state ready first, as nextPage does with the lock.
void LazyLoading::getData(std::function<void(const Page&)> onPage) {
  if (const auto failure = offline()) {
    onReply(*failure, onPage);
    return;
  }
  loading_ = true;
  // onReply makes the same choice between the list's own spinner and the app's indicator, so the
  // one started here is the one stopped there.
  if (options_.busy)
    options_.busy(true);
  else
    app().activityIndicator->play(true, QStringLiteral("Loading list"));
  QPointer<LazyLoading> self(this);
  auto reply = [self, onPage](const ResponseEvent& e) {
    if (self) self->onReply(e, onPage);
  };
  if (!options_.runFunction.isEmpty()) {
    // A function is sent count_ as it stands: with a limit of 10 first 10, then 20. A class query
    // would keep the limit of 10 and skip 0, then 10.
    app().parse->run(options_.runFunction, {{QStringLiteral("numberOfRecords"), count_}}, reply);
    return;
  }
  QJsonObject query = options_.queryTable.value_or(matchRecord::resultsQuery());
  query.insert(QStringLiteral("limit"), options_.limit);
  query.insert(QStringLiteral("skip"), count_ - options_.limit);
  app().parse->getObjects(options_.className, query, reply);
}

void LazyLoading::onReply(const ResponseEvent& e, const std::function<void(const Page&)>& onPage) {
  loading_ = false;
  if (options_.busy)
    options_.busy(false);
  else
    app().activityIndicator->stop();
  Page page;
  if (e.failed()) {
    // more_ and count_ are left alone on a failure, so the next call repeats the same page.
    page.failure = e;
    if (onPage) onPage(page);
    return;
  }
  // The records are taken from the results array if there is one, otherwise from "result" in the
  // response.
  const QJsonValue list = e.results.isArray() ? e.results : e.response.toObject().value(QStringLiteral("result"));
  page.records = list.toArray();
  const int n = int(page.records.size());
  // With a limit of 10, 7 records mean the end and 10 mean there may be more. A list of exactly 20
  // therefore takes a third request, whose empty page ends it.
  if (n == 0 || n % options_.limit != 0)
    more_ = false;
  else
    count_ += options_.limit;
  if (onPage) onPage(page);
}

// --- Record fields -----------------------------------------------------------------

QString isoTime(const QJsonValue& value) {
  // The time may be a plain string or an object that holds it under "iso"; another form gives an
  // empty string.
  if (value.isString()) return value.toString();
  return value.toObject().value(QStringLiteral("iso")).toString();
}

int chapterNumber(const QJsonObject& record) {
  const double n = record.value(QStringLiteral("matchChapterNo")).toDouble(0);
  // The range is tested before the cast, because converting a double outside the range of int is
  // undefined. 3.9 gives 3; a missing or huge number gives 0.
  return std::isfinite(n) && std::abs(n) < 1e9 ? int(n) : 0;
}

QString playerName(const QJsonObject& player, const QString& fallback, int maxBytes) {
  return utils::trimText(matchRecord::displayName(player, fallback), maxBytes);
}

bool playsIn(const QJsonObject& record) {
  const QString me = app().parse->getUserId();
  // Without this test an empty user id would match a record whose players have no ids.
  if (me.isEmpty()) return false;
  for (const char* key : {"player1", "player2"})
    if (objectAt(record, key).value(QStringLiteral("objectId")).toString() == me) return true;
  return false;
}

// An array counts only when it holds exactly one record; none or several give nothing instead of
// an arbitrary pick.
std::optional<QJsonObject> singleRecord(const QJsonValue& result) {
  if (result.isArray()) {
    const QJsonArray list = result.toArray();
    return list.size() == 1 ? matchRecord::fromResult(list.first()) : std::nullopt;
  }
  return matchRecord::fromResult(result);
}

// --- Rows ---------------------------------------------------------------------------

Row* NewRow(Group* parent, const NewRowOptions& o) {
  const AppState& a = app();
  // The row's origin is its centre, so its parts are placed between -width / 2 and width / 2.
  const double width = o.width.value_or(a.W);
  auto* row = new Row(parent);
  row->DisplayObject::name = QStringLiteral("matchRow");
  row->id = o.id;
  row->matchId = o.objectId;

  TransparentButton::Options bo;
  bo.width = width;
  bo.height = o.height;
  bo.gradient = Paint::solid(COLORS.lightSkin);
  row->box = TransparentButton::create(row, bo);
  row->box->setBackgroundColor(COLORS.lightSkin);

  // The photo 60 units wide over the avatar backing, in the frame.
  CircledAvatar::PhotoOptions po;
  po.fileURL = o.image.value(QStringLiteral("url")).toString();
  // An empty name is not passed on, which leaves photoName at its default.
  if (const QString n = o.image.value(QStringLiteral("name")).toString(); !n.isEmpty()) po.photoName = n;
  po.photoTag = o.photoTag;
  po.size = 118;
  po.scale = kRowAvatar / 118;
  po.backPicture = QStringLiteral("assets/images/avatarBack.png");
  po.backSize = 117;
  row->avatar = CircledAvatar::create(row, {}, po);
  row->avatar->setPosition(-width / 2 + 35, 0);

  const QString font = o.font.isEmpty() ? a.FONT1 : o.font;
  // The photo is 60 wide and centred 35 from the left edge, so it ends at 65; the text begins 5
  // units later.
  const double left = -width / 2 + 70;
  TextOptions to;
  to.text = o.text;
  to.font = font;
  to.fontSize = o.fontSize;
  to.width = 0.8 * a.W - 40;
  to.align = Align::Left;
  row->line = new Text(row, to);
  row->line->setAnchor(0, 0.5);
  row->line->setTextColor(COLORS.red);
  utils::stringFontSize(row->line, 80);
  // The line, the message and the age stand one under the other in the middle of the box.
  double y = o.message.isEmpty() ? -6 : -12;
  row->line->setPosition(left, y);
  // The height is read after the line's text and font size are settled, so a taller line pushes
  // the message and the age further down.
  y += row->line->height() / 2 + 5;

  if (!o.message.isEmpty()) {
    auto* icon = new Image(row, QStringLiteral("assets/images/Chatting/message-icon.png"), Folder::Resource, 9, 7);
    icon->setTint(COLORS.blue);
    icon->setPosition(left + 4.5, y);
    // One size below the line, but not under 1, so the font size stays positive.
    const double size = std::max(1.0, row->line->fontSize() - 1);
    // The text starts 14 units in, behind the icon, so the width it is cut to is 14 less as well.
    row->message = newLine(row, elided(o.message, a.FONT2, size, to.width - 14), a.FONT2, size, COLORS.red);
    row->message->name = QStringLiteral("messageLine");
    row->message->setAnchor(0, 0.5);
    row->message->setPosition(left + 14, y);
    y += 1.3 * 7;
  }
  row->age = newLine(row, utils::getDaysFormat(o.updatedAt), a.FONT1, 7, kAgeColour);
  row->age->setAnchor(0, 0.5);
  row->age->setPosition(left, y);

  auto* arrow = new Image(row, QStringLiteral("assets/images/arrow.png"), Folder::Resource, 10, 11);
  arrow->setTint(COLORS.red);
  arrow->setPosition(-width / 2 + 0.95 * width, 0);
  // Added after the photo, the texts and the arrow and as large as the box, so that the whole row
  // takes touches.
  row->touchArea = friendRows::newTouchArea(row, 0, 0, width, o.height);
  return row;
}

QString challengeText(const QJsonObject& record) {
  // The challenger is player1, so the name is read from there and not through
  // matchRecord::opponent; without a name it is "Guest".
  return QStringLiteral("%1 wants to challenge you in chapter %2.")
      .arg(utils::isolate(playerName(objectAt(record, "player1"), QStringLiteral("Guest"), kRowNameBytes)))
      .arg(chapterNumber(record));
}

QString theirTurnText(const QJsonObject& record) {
  return QStringLiteral("You have played chapter %1. Now Its %2's turn.")
      .arg(chapterNumber(record))
      .arg(utils::isolate(playerName(matchRecord::opponent(record), QStringLiteral("Guest"), kRowNameBytes)));
}

QString historyType(const QJsonObject& record) {
  // The flag is compared as a string: a JSON boolean false would give an empty string here and not
  // count as history.
  if (record.value(QStringLiteral("isCurrent")).toString() == QLatin1String("false")) return QStringLiteral("history");
  // The user is not player2 here, which makes the running match one of the user's own challenges;
  // a missing player2 counts the same. For player2 the type stays empty.
  if (objectAt(record, "player2").value(QStringLiteral("objectId")).toString() != app().parse->getUserId())
    return QStringLiteral("challenge");
  return {};
}

QString outcomeText(const QJsonObject& record, const QString& type) {
  // Comes before the test for a finished match, because a challenge has its text while it still
  // runs.
  if (type == QLatin1String("challenge")) return QStringLiteral("You challenged");
  // A match that still runs has no verdict yet.
  if (!matchRecord::isOver(record)) return {};
  // A decided match names one of its two player keys here. The opponent's key means a defeat and
  // the user's own a win; another value in a finished match is shown as a tie.
  const QString status = record.value(QStringLiteral("gameStatus")).toString();
  if (status == matchRecord::opponentKey(record)) return QStringLiteral("You lose!");
  if (status == matchRecord::ownKey(record)) return QStringLiteral("You win!");
  return QStringLiteral("Quiz tie!");
}

namespace {
// One side of a match row: the picture at 70%, its name and score lines towards the middle.
CircledAvatar* sideAvatar(Group* row, double x, bool left, const QString& name, std::optional<double> score,
                          const QJsonObject& image, std::optional<int> photoTag) {
  CircledAvatar::Options o;
  o.name = name;
  o.score = score;
  CircledAvatar::PhotoOptions po;
  po.fileURL = image.value(QStringLiteral("url")).toString();
  po.photoName = image.value(QStringLiteral("name")).toString();
  // A nameless picture becomes "guest" and a missing tag 1, so each side of the row has something
  // to show.
  if (po.photoName.isEmpty()) po.photoName = QStringLiteral("guest");
  po.photoTag = photoTag.value_or(1);
  po.size = 118;
  auto* a = CircledAvatar::create(row, o, po);
  a->setScales(0.7, 0.7);
  a->setPosition(x, 0);
  // Mirrors the texts: on the left their left edge stands at 48, on the right their right edge at
  // -48, so both grow towards the middle of the row.
  const double side = left ? 1 : -1;
  for (Text* t : {a->name, a->score}) {
    // The name or the score text can be missing, so both are tested here and again below.
    if (!t) continue;
    t->setAnchor(left ? 0 : 1, 0.5);
  }
  if (a->name) a->name->setPosition(side * 48, -9);
  if (a->score) a->score->setPosition(side * 48, 9);
  return a;
}
}  // namespace

Row* matchRow(Group* parent, const QJsonObject& record, const QString& type, bool unseen) {
  const AppState& a = app();
  auto* row = new Row(parent);
  row->DisplayObject::name = QStringLiteral("matchRow");
  row->id = type;
  row->matchId = record.value(QStringLiteral("objectId")).toString();
  TransparentButton::Options bo;
  bo.width = a.W;
  bo.height = kMatchBoxHeight;
  const Color fill = unseen ? COLORS.skin : COLORS.lightSkin;
  bo.gradient = Paint::solid(fill);
  row->box = TransparentButton::create(row, bo);
  row->box->setBackgroundColor(fill);

  // The user stands on the left whichever player slot the record gives them, because both sides
  // are read by these keys and not by "player1" and "player2".
  const QString ownKey = matchRecord::ownKey(record);
  const QString otherKey = matchRecord::opponentKey(record);
  const QJsonObject other = matchRecord::opponent(record);
  QJsonObject ownImage = app().parse->getUserImage();
  // Filled in only where the name is empty; otherwise sideAvatar would put the guest picture
  // beside "You".
  if (ownImage.value(QStringLiteral("name")).toString().isEmpty())
    ownImage.insert(QStringLiteral("name"), QStringLiteral("userPicture.png"));
  sideAvatar(row, -a.w + 30, true, QStringLiteral("You"), matchRecord::score(record, ownKey), ownImage,
             app().parse->getUserPhotoTag());
  // A tag that is no number is passed on as none, which sideAvatar turns into 1; toInt alone would
  // give 0.
  const QJsonValue tag = other.value(QStringLiteral("photoTag"));
  sideAvatar(row, a.w - 30, false, playerName(other, QString(), kMatchNameBytes), matchRecord::score(record, otherKey),
             other.value(QStringLiteral("image")).toObject(),
             tag.isDouble() ? std::optional<int>(tag.toInt()) : std::nullopt);

  row->line = newLine(row, outcomeText(record, type), a.FONT1, 12, COLORS.red, Align::Center);
  row->line->name = QStringLiteral("outcome");
  row->line->setPosition(0, -14);
  row->chapter =
      newLine(row, QStringLiteral("Chapter %1").arg(chapterNumber(record)), a.FONT2, 11, COLORS.red, Align::Center);
  row->chapter->setPosition(0, 1);
  row->age = newLine(row, utils::getDaysFormat(isoTime(record.value(QStringLiteral("updatedAt")))), a.FONT2, 10,
                     kAgeColour, Align::Center);
  row->age->setPosition(0, 15);
  row->touchArea = friendRows::newTouchArea(row, 0, 0, a.W, kMatchBoxHeight);
  return row;
}

// --- The lists ------------------------------------------------------------------------

List* challengeAndTheirTurnTableView(Group* parent, const ListOptions& options) {
  // Both makers build the same List; the kind in the options decides the request, the form of the
  // rows and what a tap does.
  return List::create(parent, options);
}
List* resultsAndHistoryTableView(Group* parent, const ListOptions& options) { return List::create(parent, options); }

List* List::create(Group* parent, const ListOptions& options) {
  const AppState& a = app();
  auto* list = new List(parent);
  list->DisplayObject::name = QStringLiteral("matchList");
  list->kind = options.kind;
  list->options_ = options;

  widget::ScrollViewOptions so;
  so.top = options.tableTop;
  so.width = options.tableWidth.value_or(a.W);
  so.height = std::max(1.0, options.tableHeight.value_or(a.H - options.tableTop));
  so.bottomPadding = options.kind == Kind::History ? kHistoryFreeSpace : 0;
  list->table = widget::newScrollView(list, so);
  list->table->name = QStringLiteral("matchTable");
  // An invisible box as high as all the rows together. It gives the table its full scrolling
  // height although only the rows near the view exist; layOut keeps it in step with the records.
  list->extent_ = new Rect(nullptr, 0, 0, 1, 1);
  list->extent_->setFill(Paint::none());
  list->extent_->setAnchor(0, 0);
  list->table->insert(list->extent_);
  QPointer<List> self(list);
  // Rows are brought up to date on each scroll event. The end of the list may be reported
  // repeatedly while a page loads; nextPage then sends no second request.
  list->table->addEventListener(QStringLiteral("scroll"), [self](Event& e) {
    if (!onStage(self)) return false;
    self->drawVisible();
    if (e.data.value(QStringLiteral("limitReached")).toBool()) self->nextPage();
    return true;
  });

  PagerOptions po;
  switch (options.kind) {
    case Kind::Challenge:
      po.runFunction = QStringLiteral("getChallengeReceived");
      break;
    case Kind::TheirTurn:
      po.runFunction = QStringLiteral("getTheirTurn");
      break;
    // With no function set, the pager queries the class instead, by default with
    // matchRecord::resultsQuery.
    case Kind::Results:
      break;
    case Kind::History:
      po.runFunction = QStringLiteral("getHistoryMatches");
      // The history's own small spinner, under its header.
      list->spinner = ActivityIndicator::newSmall(list);
      list->spinner->setPosition(a.w, options.tableTop + 15);
      // The pager keeps this callback, so the list and its spinner are tested before each use.
      po.busy = [self](bool loading) {
        if (!self || !self->spinner) return;
        if (loading)
          self->spinner->play(self->spinner->x(), self->spinner->y());
        else
          self->spinner->stop();
      };
      break;
  }
  list->pager = new LazyLoading(po, list);
  // Table and pager must exist by now: without a connection the failed page comes back within this
  // very call.
  list->nextPage();
  return list;
}

List::~List() = default;

bool List::alive() const { return !removed(); }

double List::pitch() const {
  return kind == Kind::Challenge || kind == Kind::TheirTurn ? kNewRowPitch : kMatchRowPitch;
}

void List::nextPage() {
  // Nothing is asked while a page is on its way or after the last one, however often the end of
  // the list is reached.
  if (!pager || pager->loading() || !pager->isMoreData()) return;
  // A locked table admits no second request: the reply, of any kind, unlocks it.
  if (table) table->setLocked(true);
  QPointer<List> self(this);
  pager->getData([self](const Page& page) {
    if (onStage(self)) self->onPage(page);
  });
}

void List::onPage(const Page& page) {
  // Unlocked before the failure is looked at, because a table left locked would keep the user from
  // asking for the page again.
  if (table) table->setLocked(false);
  more = pager->isMoreData();
  if (page.failure) {
    // A failed page is not an empty list: the user is told of a lost connection, the list
    // keeps what it holds, and the next scroll to the end asks the same page again.
    utils::showOffLineAndReqTimeOut(*page.failure);
    return;
  }
  for (const QJsonValue& v : page.records) {
    QJsonObject record = v.toObject();
    // A match left out here enters neither records nor rows_, so their indexes stay aligned.
    if (kind == Kind::Results && !playsIn(record)) {
      print(QStringLiteral("results: a match of other players was left out"));
      continue;
    }
    if (kind == Kind::History) {
      // Worked out once and kept in the record, because rows are rebuilt from it each time they
      // come back near the view.
      record.insert(QStringLiteral("type"), historyType(record));
      // From here on both players are objects, even where the reply left one out or sent another
      // kind of value.
      for (const char* key : {"player1", "player2"})
        if (!record.value(QLatin1String(key)).isObject()) record.insert(QLatin1String(key), QJsonObject());
    }
    // The field names the user who has yet to see the result. The ids gathered here give the row
    // its other colour and make a tap mark the match first.
    if (kind == Kind::Results && record.value(QStringLiteral("needToViewResult")).toString() == app().parse->getName())
      unseen << record.value(QStringLiteral("objectId")).toString();
    records.append(record);
    // An empty slot for the record just added; rowAt makes the row object when it comes near the
    // view.
    rows_.emplace_back();
  }
  layOut();
  // Both tests are needed: records can be empty although the page was not, when its matches were
  // all left out above, and then the message does not appear.
  if (records.isEmpty() && page.records.isEmpty())
    showEmpty();
  else if (emptyText && !records.isEmpty())
    emptyText->setVisible(false);
}

void List::showEmpty() {
  // The message is made once; onPage hides it when records arrive.
  if (emptyText) return;
  const QString text = kind == Kind::Results ? kEmptyResults : kind == Kind::History ? kEmptyHistory : kEmptyChallenges;
  emptyText = InformationText::create(this, {}, InformationText::message(text));
  emptyText->setPosition(0, (options_.tableTop + table->height() / 2) - app().h);
  emptyText->setAlpha(0);
  Tween t;
  t.alpha = 1;
  t.time = 250;
  transition::to(emptyText, t);
}

void List::layOut() {
  if (extent_) {
    // Ten match rows give 10 * 56 = 560; an empty list keeps a height of 1.
    extent_->setSize(1, std::max(1.0, records.size() * pitch()));
    extent_->setPosition(0, 0);
  }
  // Row k is centred at pitch / 2 + k * pitch, for match rows at 28, 84, 140. Existing rows are
  // moved too, since those after a rejected challenge shift up by one pitch.
  for (int k = 0; k < int(rows_.size()); ++k)
    if (rows_[k]) rows_[k]->setPosition(table->width() / 2, pitch() / 2 + k * pitch());
  drawVisible();
}

void List::drawVisible() {
  if (!table || records.isEmpty()) return;
  // Rows outside this span are removed first, then the missing ones inside it are built, so the
  // number of row objects follows the view and not the length of the list.
  const friendRows::Span near = friendRows::nearView(table, int(records.size()), pitch());
  for (int k = 0; k < int(rows_.size()); ++k)
    if (!near.contains(k) && rows_[k]) {
      rows_[k]->removeSelf();
      // The slot must be empty again, or rowAt would hand out the removed row.
      rows_[k] = nullptr;
    }
  for (int k = near.first; k <= near.last; ++k) rowAt(k);
}

// Returns the row at index k and builds it only when its slot is empty. A rebuilt row comes from
// the stored record, so scrolling back costs no request.
Row* List::rowAt(int k) {
  if (k < 0 || k >= int(rows_.size())) return nullptr;
  if (rows_[k]) return rows_[k];
  const QJsonObject record = records.at(k).toObject();
  Row* row = nullptr;
  if (kind == Kind::Challenge || kind == Kind::TheirTurn) {
    NewRowOptions o;
    o.width = table->width();
    o.objectId = record.value(QStringLiteral("objectId")).toString();
    o.updatedAt = isoTime(record.value(QStringLiteral("updatedAt")));
    if (kind == Kind::Challenge) {
      o.text = challengeText(record);
      o.image = objectAt(record, "player1").value(QStringLiteral("image")).toObject();
      o.message = objectAt(record, "matchMessage").value(QStringLiteral("challenge")).toString();
      o.id = QStringLiteral("challenge");
    } else {
      o.text = theirTurnText(record);
      o.image = matchRecord::opponent(record).value(QStringLiteral("image")).toObject();
      o.id = QStringLiteral("theirTurn");
    }
    row = NewRow(nullptr, o);
  } else {
    row = matchRow(nullptr, record, record.value(QStringLiteral("type")).toString(),
                   unseen.contains(record.value(QStringLiteral("objectId")).toString()));
  }
  table->insert(row);
  row->setPosition(table->width() / 2, pitch() / 2 + k * pitch());
  rows_[k] = row;
  QPointer<List> self(this);
  // Scrolling can remove the row before its gesture ends, so the callback holds guarded pointers
  // to both list and row.
  QPointer<Row> target(row);
  auto* scroll = table.data();
  // Only a tap acts; a swipe does nothing and a drag up or down scrolls the list.
  friendRows::onGesture(row, scroll, [self, target](friendRows::Gesture g) {
    if (g == friendRows::Gesture::Tap && onStage(self) && target) self->tapped(target);
  });
  return row;
}

// Indexes shift when a rejected match is taken out, so callers keep the id and look the index up
// when they need it; -1 means the match is no longer listed.
int List::indexOf(const QString& matchId) const {
  for (int k = 0; k < records.size(); ++k)
    if (records.at(k).toObject().value(QStringLiteral("objectId")).toString() == matchId) return k;
  return -1;
}

void List::tapped(Row* row) {
  const int k = indexOf(row->matchId);
  if (k < 0) return;
  const QJsonObject record = records.at(k).toObject();
  const QString matchId = row->matchId;
  switch (kind) {
    case Kind::Challenge: {
      // Stands before the dialog, so a challenge whose chapter fails this test is not offered for
      // acceptance.
      if (!utils::isChapterPresentAlert(chapterNumber(record))) return;
      QPointer<List> self(this);
      utils::showCustomAlert(QStringLiteral("Varnelle"), QStringLiteral("Do you want to accept challenge?"),
                             QStringList{QStringLiteral("Reject"), QStringLiteral("Accept"), QStringLiteral("Close")},
                             [self, matchId](const utils::AlertEvent& e) {
                               if (!onStage(self)) return;
                               // Buttons count from 1, so "Close" is 3 and does nothing. The id
                               // was captured instead of the index because the list can change
                               // while the dialog is open.
                               if (e.index == 1) self->reject(matchId);
                               if (e.index == 2) self->accept(matchId);
                             });
      return;
    }
    case Kind::TheirTurn:
    case Kind::History:
      openResult(matchId);
      return;
    case Kind::Results: {
      // A result already seen opens from the list's own record, without a request.
      if (!unseen.contains(matchId)) {
        openRecord(record);
        return;
      }
      app().activityIndicator->play(true, QStringLiteral("Loading"));
      QPointer<List> self(this);
      auto marked = [self, matchId, record](const ResponseEvent& e) {
        app().activityIndicator->stop();
        // On a failure the result stays closed and its id stays in unseen, so the next tap tries
        // the marking again.
        if (e.failed()) {
          print(QStringLiteral("the result of match %1 was not marked seen: %2").arg(matchId, *e.error));
          return;
        }
        if (!onStage(self)) return;
        // From now on a tap opens this result directly, and updateResultsStatus leaves it out.
        self->unseen.removeAll(matchId);
        self->openRecord(record);
      };
      // Without a connection the handler runs at once with the ready-made failure and stops the
      // indicator just as a reply would.
      if (const auto failure = offline())
        marked(*failure);
      else
        matchRecord::markResultViewed(matchId, marked);
      return;
    }
  }
}

void List::openRecord(const QJsonObject& record) {
  QJsonObject shown = record;
  // "type" is a key that onPage adds for the history rows and no part of the match record, so it
  // is kept from the result screen.
  shown.remove(QStringLiteral("type"));
  utils::goForward(screens::matchResult, shown.toVariantMap());
}

void List::reject(const QString& matchId) {
  app().activityIndicator->play(true, QStringLiteral("Rejecting quiz"));
  QPointer<List> self(this);
  cloud::rejectMatch(matchId, [self, matchId](const ResponseEvent& e) {
    app().activityIndicator->stop();
    // A reply after the screen was left, failed or not, is dropped.
    if (!onStage(self)) return;
    if (e.failed()) {
      utils::showOffLineAndReqTimeOut(e);
      return;
    }
    // Only a literal true takes the challenge off the list; another answer leaves everything as it
    // was.
    if (cloud::result(e) != QJsonValue(true)) return;
    // Looked up afresh, because the index may have moved between the tap and the reply.
    const int k = self->indexOf(matchId);
    if (k < 0) return;
    // The record, the row object and its slot go together; layOut then closes the gap and shortens
    // the scrolling height.
    self->records.removeAt(k);
    if (self->rows_[k]) self->rows_[k]->removeSelf();
    self->rows_.erase(self->rows_.begin() + k);
    self->layOut();
  });
}

void askMatch(const QString& busyText, const std::function<int(ResponseCallback)>& send, std::function<bool()> alive,
              std::function<void(const QJsonObject&)> onMatch, std::function<void()> onNone) {
  // Carries both accept and openResult. send starts the request with the handler it is given, and
  // the reply takes one of three ways: the failure notice, onMatch with a single record, or
  // onNone. Without an alive function a reply is accepted whenever it comes.
  app().activityIndicator->play(true, busyText);
  send([alive, onMatch, onNone](const ResponseEvent& e) {
    // Stopped before alive is asked: the indicator belongs to the app and would otherwise go on
    // after the screen was left.
    app().activityIndicator->stop();
    // A reply after the screen was left, failed or not, is dropped.
    if (alive && !alive()) return;
    if (e.failed()) {
      utils::showOffLineAndReqTimeOut(e);
      return;
    }
    if (const auto record = singleRecord(cloud::result(e))) {
      if (onMatch) onMatch(*record);
    } else if (onNone) {
      onNone();
    }
  });
}

void List::accept(const QString& matchId) {
  // The match screen opens with the record from the reply, not with the list's copy.
  QPointer<List> self(this);
  askMatch(
      QStringLiteral("Preparing quiz"),
      [matchId](ResponseCallback cb) { return cloud::joinChallengeMatch(matchId, cb); },
      [self] { return onStage(self); },
      [](const QJsonObject& record) { utils::goForward(screens::match, record.toVariantMap()); },
      [] { print(QStringLiteral("joinChallengeMatch: the reply holds no match")); });
}

void List::openResult(const QString& matchId) {
  // Fetches the match by its id and shows the reply, whereas openRecord shows the record the list
  // already holds.
  QPointer<List> self(this);
  askMatch(
      QStringLiteral("Preparing result"), [matchId](ResponseCallback cb) { return cloud::getMatch(matchId, cb); },
      [self] { return onStage(self); },
      [](const QJsonObject& record) {
        composer::Options o;
        o.effect = Effect::Fade;
        o.time = 250;
        o.params = record.toVariantMap();
        composer::gotoScene(screens::matchResult, o);
      },
      [] { utils::showCustomAlert(QStringLiteral("Varnelle"), kNoResult, QStringList{QStringLiteral("OK")}); });
}

// Marks all unseen results side by side and calls done once: immediately when there are none,
// otherwise with the last reply. onStage is not asked, so done also runs when the list has gone by
// then.
void List::updateResultsStatus(std::function<void()> done) {
  if (unseen.isEmpty()) {
    if (done) done();
    return;
  }
  const QStringList ids = unseen;
  // One counter shared by all the reply handlers and set to the full number before the first
  // request, so an early reply cannot bring it to 0. With three ids it goes to 2, 1 and 0, and the
  // third reply finishes.
  auto left = std::make_shared<int>(int(ids.size()));
  app().activityIndicator->play(true, QStringLiteral("Updating"));
  for (const QString& id : ids) {
    matchRecord::markResultViewed(id, [left, id, done](const ResponseEvent& e) {
      // Failures count like the others: the user goes home once every reply has come.
      if (e.failed()) print(QStringLiteral("the result of match %1 was not marked seen: %2").arg(id, *e.error));
      if (--*left > 0) return;
      app().activityIndicator->stop();
      if (done) done();
    });
  }
}

}  // namespace varnelle::matchLists
