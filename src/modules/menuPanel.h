#pragma once
// The home screen's side menu: a column of rows under the sliding foreground. A touched
// row is reported to the home screen, which acts on it by the row's id.
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <optional>

#include "platform/display.h"
#include "utilities/utilsScreen.h"

namespace varnelle::menuPanel {

struct Icon {
  QString path = QStringLiteral("Icon.png");
  double width = 15, height = 15;  // an icon of width 0 makes the row a header
  bool keepColours = false;        // the icons of other apps are not tinted
};

struct RowOptions {
  QString id = QStringLiteral("button");
  QString label = QStringLiteral("Panel Button");
  QString font;  // FONT1 when empty
  double fontSize = 14;
  std::optional<double> width;  // 0.9 × _W
  double height = 40;
  Icon icon;
  bool notification = false;     // a counter at the end of the label, for a signed-in user
  platform::Listener onRelease;  // logs "function not present" when not given
};

// One row: its normal and pressed looks, or a header that takes no touches.
class Row : public utils::TouchButton {
  Q_OBJECT
 public:
  explicit Row(platform::Group* parent) : TouchButton(parent) {}
  // Shows the count in the counter ("9+" above 9); 0 hides it. Rows without a counter
  // change nothing.
  void setCount(int count);
  bool isHeader() const { return header_; }

  platform::Rect* area = nullptr;
  platform::Text* label = nullptr;
  platform::Text* pressedLabel = nullptr;
  platform::Image* icon = nullptr;
  platform::Rect* separator = nullptr;
  platform::Group* counter = nullptr;  // none when the row has no counter
  platform::Text* counterText = nullptr;

 private:
  bool header_ = false;
  friend Row* newRow(platform::Group*, const RowOptions&);
};

Row* newRow(platform::Group* parent, const RowOptions& options);

struct Options {
  std::optional<double> width;    // _W
  platform::Listener onComplete;  // gets the touched row's button event
};

class SideMenu : public platform::Group {
  Q_OBJECT
 public:
  explicit SideMenu(platform::Group* parent) : Group(parent) {}
  // The counter of a row: a missing count is 0. An id the menu lacks, or a row without a
  // counter, changes nothing.
  void updateValue(const QString& id, const QJsonValue& count = QJsonValue());
  Row* row(const QString& id) const { return rows.value(id); }

  platform::Rect* background = nullptr;
  platform::Rect* shadow = nullptr;
  QMap<QString, Row*> rows;
  double menuWidth = 0;
};

// The menu, the content height high, its top left corner at (0, 0).
SideMenu* create(platform::Group* parent, const Options& options = {});

}  // namespace varnelle::menuPanel
