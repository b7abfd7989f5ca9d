#pragma once
// The match lists: the pager that fetches match records ten at a time (by a cloud function
// that pages by count, or by a query on the Match class), the two kinds of match row, and
// the list that shows rows of one kind, draws them as they come into view, asks for the
// next page at the end of its scroll, and acts on a row's tap.
//
// Every record is outside input: a missing player reads as an empty one, a missing field
// as its default, and a time may come as an ISO text or as a Date object.
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "modules/friendRows.h"
#include "platform/display.h"
#include "platform/widget.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CircledAvatar.h"
#include "utilities/TransparentButton.h"
#include "utilities/skylet.h"

namespace varnelle::matchLists {

// --- The pager ------------------------------------------------------------------

struct PagerOptions {
  int limit = 10;
  QString className = QStringLiteral("Match");
  std::optional<QJsonObject> queryTable;  // the results query (matchRecord) when not given
  QString runFunction;                    // the class query when empty
  // What shows while a page loads: the busy overlay with "Loading list" when not given.
  std::function<void(bool loading)> busy;
};

// One reply: its records, or the failed response.
struct Page {
  QJsonArray records;
  std::optional<ResponseEvent> failure;
};

class LazyLoading : public QObject {
  Q_OBJECT
 public:
  explicit LazyLoading(const PagerOptions& options, QObject* parent = nullptr);
  // Asks for the next page. A failure keeps the count, so the next call asks the same page.
  void getData(std::function<void(const Page&)> onPage);
  bool isMoreData() const { return more_; }
  int count() const { return count_; }
  bool loading() const { return loading_; }

 private:
  void onReply(const ResponseEvent& e, const std::function<void(const Page&)>& onPage);
  PagerOptions options_;
  int count_;
  bool more_ = true;
  bool loading_ = false;
};

// --- Record fields -----------------------------------------------------------------

// The ISO text of a time field, whether it came as a text or as {"__type": "Date", "iso"}.
QString isoTime(const QJsonValue& value);
// The record's `matchChapterNo` as a whole number, 0 when absent or not a number.
int chapterNumber(const QJsonObject& record);
// A player's name for a row: display name, else user name, else the fallback, cut to maxBytes.
QString playerName(const QJsonObject& player, const QString& fallback, int maxBytes);
// Whether the signed-in user is one of the record's players.
bool playsIn(const QJsonObject& record);
// The record of a reply's `result`: an object, or a list that holds exactly one object.
std::optional<QJsonObject> singleRecord(const QJsonValue& result);

// Sends a request about one match (`send` with its callback) under the busy overlay. A
// failure goes to the offline handler; a reply that holds a match goes to onMatch, any
// other to onNone; nothing happens once `alive` says the asker has gone.
void askMatch(const QString& busyText, const std::function<int(ResponseCallback)>& send, std::function<bool()> alive,
              std::function<void(const QJsonObject&)> onMatch, std::function<void()> onNone = {});

// --- Rows ---------------------------------------------------------------------------

// The options of a NewRow (the row of the challenge and their-turn lists).
struct NewRowOptions {
  QString text = QStringLiteral("text not found for this row");
  QString font;  // FONT1 when empty
  double fontSize = 10;
  std::optional<double> width;  // the content width
  double height = 54;
  QJsonObject image;
  int photoTag = 1;
  QString message;  // the message line; none when empty
  QString updatedAt;
  QString objectId;
  QString id = QStringLiteral("row");
};

// A row of the people lists (box, touch area) with the fields of a match row.
class Row : public friendRows::Row {
  Q_OBJECT
 public:
  explicit Row(platform::Group* parent) : friendRows::Row(parent) {}
  QString id, matchId;
  platform::Text* line = nullptr;     // the row's text (NewRow), or the outcome (match row)
  platform::Text* message = nullptr;  // NewRow: the message line
  platform::Text* chapter = nullptr;  // match row
  platform::Text* age = nullptr;
};

// The row is centred on (0, 0).
Row* NewRow(platform::Group* parent, const NewRowOptions& options);

// The texts of a challenge row and a their-turn row.
QString challengeText(const QJsonObject& record);
QString theirTurnText(const QJsonObject& record);

// The outcome line of a match row: "You challenged" for a match the user created that still
// runs, the verdict of a match that is over, and nothing for a running one.
QString outcomeText(const QJsonObject& record, const QString& type);
// The type the history gives a record: "history" (over), "challenge" (running, created by
// the user) or "" (otherwise).
QString historyType(const QJsonObject& record);

// The match row of the results and the history: the user and the opponent with their
// scores, and in the middle the outcome, the chapter and the age. `unseen` fills the box
// in `skin`, else in `lightSkin`.
Row* matchRow(platform::Group* parent, const QJsonObject& record, const QString& type, bool unseen);

// --- The lists ------------------------------------------------------------------------

enum class Kind { Challenge, TheirTurn, Results, History };

struct ListOptions {
  Kind kind = Kind::Challenge;
  double tableTop = 30;
  std::optional<double> tableWidth;   // the content width
  std::optional<double> tableHeight;  // the content height less the top
};

class List : public platform::Group {
  Q_OBJECT
 public:
  // The list; it asks for its first page at once.
  static List* create(platform::Group* parent, const ListOptions& options);
  ~List() override;

  // Asks the next page, unless one is loading or there is none.
  void nextPage();
  // Results: writes the seen marker on every unseen record loaded so far (the busy overlay
  // shows "Updating"), then calls done once every reply has come; at once without any.
  void updateResultsStatus(std::function<void()> done);

  // A reply of the pager: its records are appended, a failure goes to the offline handler.
  void onPage(const Page& page);
  // The row drawn for record k, drawing it first.
  Row* rowAt(int k);
  int rowCount() const { return int(records.size()); }

  Kind kind = Kind::Challenge;
  // Set when the list's screen is being left: replies that come later are dropped.
  bool left = false;
  QJsonArray records;
  QStringList unseen;  // objectIds of the unseen results
  bool more = false;
  QPointer<platform::widget::ScrollView> table;
  QPointer<InformationText> emptyText;
  QPointer<Spinner> spinner;  // the history's small spinner
  LazyLoading* pager = nullptr;

 private:
  explicit List(platform::Group* parent) : Group(parent) {}
  void drawVisible();
  void layOut();
  void showEmpty();
  void tapped(Row* row);
  void accept(const QString& matchId);
  void reject(const QString& matchId);
  void openResult(const QString& matchId);
  void openRecord(const QJsonObject& record);
  int indexOf(const QString& matchId) const;
  double pitch() const;
  bool alive() const;

  ListOptions options_;
  std::vector<QPointer<Row>> rows_;  // one slot per record; empty until drawn
  QPointer<platform::Rect> extent_;  // reaches down to the last record's row
};

List* challengeAndTheirTurnTableView(platform::Group* parent, const ListOptions& options = {});
List* resultsAndHistoryTableView(platform::Group* parent, const ListOptions& options = {});

}  // namespace varnelle::matchLists
