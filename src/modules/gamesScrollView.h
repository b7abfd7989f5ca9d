#pragma once
// The home game list: the user's matches sorted into four lists by their state (my turn,
// their turn, challenges received, challenges sent), and a view that shows one of them as
// a table of match rows. No screen shows it; it keeps its lists for the run.
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <array>

#include "modules/matchLists.h"
#include "platform/display.h"
#include "platform/widget.h"

namespace varnelle::gamesScrollView {

// The four lists, by their keys.
inline const QString myTurn = QStringLiteral("myTurn");
inline const QString their = QStringLiteral("their");
inline const QString recieved = QStringLiteral("recieved");
inline const QString sent = QStringLiteral("sent");

struct Options {
  QString id = QStringLiteral("scrollView");
  QString type = myTurn;  // which list
  double top = 320;
  std::optional<double> height;  // the content height less 320
};

class View : public platform::Group {
  Q_OBJECT
 public:
  explicit View(platform::Group* parent, const Options& options);
  // Builds the view again from its list.
  void reload();

  Options options;
  QPointer<platform::Group> titleBar;
  QPointer<platform::widget::ScrollView> table;
  std::vector<QPointer<matchLists::Row>> rows;

 private:
  void tapped(int k);
};

// Sorts the records into the four lists (the lists are emptied first); each record kept gets
// the fields its row shows.
void updateData(const QJsonArray& records);
// updateData, then the view built last is built again.
void update(const QJsonArray& records);
View* create(platform::Group* parent, const Options& options = {});

// The list of a key; empty for an unknown key.
QJsonArray list(const QString& type);
// The section title of a list.
QString text(const QString& type);
int getChapterIdOfReceivedList(int index);
void updateReceivedList(int index);
int getMatchsCount();
int getNotificationCount();
void reset();

struct TitleBarOptions {
  QString text = QStringLiteral("No text");
};
// A bar 20 units high with the text in FONT1 14.
platform::Group* NewTitleBar(platform::Group* parent, const TitleBarOptions& options = {});

}  // namespace varnelle::gamesScrollView
