#pragma once
// The ranking list: the players' totals of a category, best first, ten at a time with a
// "Load More" row at the end, and the "My Ranking" bar with the user's own total.
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

#include "platform/display.h"
#include "platform/widget.h"
#include "utilities/skylet.h"

namespace varnelle::rankingList {

// The ranked field and class of a category; none for a category that has none.
struct Category {
  QString field, className;
};
std::optional<Category> categoryOf(const QString& name);

// What a ranked record shows: its own name fields before its user's, and its total.
QString rankedName(const QJsonObject& record);  // cut to 15 bytes; "UserName" when none
QJsonObject rankedImage(const QJsonObject& record);
double rankedTotal(const QJsonObject& record, const QString& field);  // 0 when absent

struct Options {
  QString categoryName = QStringLiteral("Vocabulary");
  double top = 0;
  std::optional<double> w;  // half the content width when not given
  double rowHeight = 55;
};

class List : public platform::Group {
  Q_OBJECT
 public:
  // The list; it asks for its first page at once.
  static List* create(platform::Group* parent, const Options& options = {});

  // Asks the page that ends at `count` and refreshes the "My Ranking" bar.
  void getDataFromParse(int count, const QString& category);
  // The "Load More" row's action: the next page.
  void loadMore();

  int count = 10;
  bool furtherPage = false;
  QJsonArray records;
  QPointer<platform::widget::ScrollView> table;
  QPointer<platform::Group> loadMoreRow;
  QPointer<platform::Group> myRanking;
  QPointer<platform::Text> myTotal;

 private:
  explicit List(platform::Group* parent) : Group(parent) {}
  void onPage(const ResponseEvent& e, bool further);
  void addRows(const QJsonArray& page);
  platform::Group* newRankedRow(const QJsonObject& record, int rank);
  void showNearRows();
  void placeLoadMore();
  void buildMyRanking();

  Options options_;
  Category category_;
  std::vector<QPointer<platform::Group>> rows_;  // one slot per record; empty while far from the view
};

}  // namespace varnelle::rankingList
