#pragma once
// The rows of the people lists (friends, the user search, the ranking): the row box, the
// person's round picture and name, and the touch handling of a row inside a scroll view
// (a tap, a left or right swipe, a vertical drag that scrolls the list).
#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "platform/display.h"
#include "platform/widget.h"
#include "utilities/CircledAvatar.h"
#include "utilities/TransparentButton.h"

namespace varnelle::friendRows {

// Rows stand this far apart; their boxes are a little lower.
inline constexpr double kRowPitch = 58;
inline constexpr double kBoxHeight = 55;
// A row box's fill and border.
inline const platform::Color kRowColour = platform::Color(244 / 255.0, 237 / 255.0, 218 / 255.0);

struct Picture {
  QString url;
  QString name = QStringLiteral("guest");  // the file the photo cache keeps it under
  std::optional<int> photoTag;             // none counts as 1
};
// The picture of an app user's record: its image record's `url` and `name`, its `photoTag`.
Picture userPicture(const QJsonObject& record);
// The signed-in user's own picture, from the session.
Picture ownPicture();

// The first of the record's fields that holds a text, cut to maxBytes; `fallback` when none does.
QString nameOf(const QJsonObject& record, std::initializer_list<const char*> fields, const QString& fallback,
               int maxBytes);

// A row background as wide as the content, 55 units high, centred on (0, 0).
TransparentButton* newBox(platform::Group* parent, const platform::Color& fill);
// The round picture at 45% (53.1 units), centred on (0, 0).
CircledAvatar* newAvatar(platform::Group* parent, const Picture& picture);

// A row of a people list: the box, the picture at the left, the name right of it.
class Row : public platform::Group {
  Q_OBJECT
 public:
  explicit Row(platform::Group* parent) : Group(parent) {}
  TransparentButton* box = nullptr;
  CircledAvatar* avatar = nullptr;
  platform::Text* label = nullptr;
  platform::Rect* touchArea = nullptr;  // the whole box, invisible
};
// The row is centred on (0, 0); the name is in FONT2 16 points, made smaller until it is
// at most 50 units high.
Row* newRow(platform::Group* parent, const QString& name, const Picture& picture);

enum class Gesture { Tap, SwipeLeft, SwipeRight };
// Sends the row's touches to `handler` as gestures; a touch that moves mostly up or down
// is handed to the scroll view.
void onGesture(Row* row, platform::widget::ScrollView* scroll, std::function<void(Gesture)> handler);

// An invisible rectangle that takes touches, centred on (x, y).
platform::Rect* newTouchArea(platform::Group* parent, double x, double y, double w, double h);
// A touch that begins on the object and ends on it calls `fn`.
void onTap(platform::DisplayObject* object, std::function<void()> fn);

// A scroll view under `top` down to `bottom` (content units), as wide as the content.
platform::widget::ScrollView* newList(platform::Group* parent, double top, double bottom, const QString& name);
// The position of row `index` (from 0) in a list.
QPointF rowPosition(int index);
// The rows of a list that stand in its view or near it: rows `pitch` apart from the top of
// the content, a few above and below the view drawn ahead of the finger. A list builds
// these and lets the others go: every row the content holds costs each frame of a scroll,
// drawn or not, and a row is built again from its record when it comes near.
struct Span {
  int first = 0, last = -1;  // both in; none when first > last
  bool contains(int k) const { return k >= first && k <= last; }
};
Span nearView(const platform::widget::ScrollView* table, int count, double pitch);

// Puts each row (a record with a `row` pointer) at the position of its index.
template <class Rows>
void layOut(const Rows& rows) {
  for (int i = 0; i < int(rows.size()); ++i)
    if (rows[i]->row) rows[i]->row->setPosition(rowPosition(i).x(), rowPosition(i).y());
}

}  // namespace varnelle::friendRows
