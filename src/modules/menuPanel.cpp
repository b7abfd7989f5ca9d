/*
 * Builds the menu from the top down: background and edge shadow first, then a column of rows made
 * by newRow from a fixed table and filed by id in `rows`. A row is either a header or two faces
 * laid on the same spot, normal and pressed, over an invisible touch area. A release travels from
 * the row through its own logging wrapper to the one listener given to create; counts go the other
 * way, from updateValue by id to the row's setCount.
 */
#include "modules/menuPanel.h"

#include <QPointer>

#include "app.h"
#include "platform/log.h"
#include "utilities/colors.h"
#include "utilities/skylet.h"

namespace varnelle::menuPanel {
using namespace platform;

namespace {
constexpr double kIconLeft = 12;   // the icon's left edge, from the row's left edge
constexpr double kLabelLeft = 40;  // the label's left edge
constexpr double kCounterRadius = 7;

// The anchor (0, 0.5) makes x the text's left edge and centres it on the row's middle line, so a
// longer label grows to the right only.
Text* rowText(Group* parent, const RowOptions& o, const QString& font, const Color& colour, double x) {
  TextOptions to;
  to.text = o.label;
  to.font = font;
  to.fontSize = o.fontSize;
  auto* t = new Text(parent, to);
  t->setAnchor(0, 0.5);
  t->setPosition(x, 0);
  t->setTextColor(colour);
  return t;
}
}  // namespace

// Everything in a row is placed from the row's centre, so the left edge is -w / 2 and the caller
// must position the row by its centre.
Row* newRow(Group* parent, const RowOptions& o) {
  const AppState& a = app();
  const double w = o.width.value_or(0.9 * a.W), h = o.height;
  auto* row = new Row(parent);
  row->id = o.id;
  row->name = QStringLiteral("menuPanel:") + o.id;
  row->header_ = o.icon.width <= 0;
  const QString font = o.font.isEmpty() ? a.FONT1 : o.font;
  const double left = -w / 2;

  row->area = new Rect(row, 0, 0, w, h);
  if (row->header_) {
    // The header: filled, white bold label, no touches.
    row->area->setFill(COLORS.red);
    row->label = rowText(row, o, QStringLiteral("Helvetica-Bold"), Color(1, 1, 1), left + kIconLeft);
  } else {
    // Transparent but hit-testable: the touch is taken over the row's full width and height, not
    // just on the icon and the text.
    row->area->setFill(Color(0, 0, 0));
    row->area->setAlpha(0);
    row->area->setHitTestable(true);

    auto* normal = new Group(row);
    row->icon = new Image(normal, o.icon.path, Folder::Resource, o.icon.width, o.icon.height);
    row->icon->setPosition(left + kIconLeft + o.icon.width / 2, 0);
    if (!o.icon.keepColours) row->icon->setTint(COLORS.red);
    // The label starts at 40 unless the icon needs more room: an icon 14 wide ends its space at 12
    // + 14 + 8 = 34, so 40 holds, while one 22 wide gives 42.
    const double labelX = std::max(left + kLabelLeft, left + kIconLeft + o.icon.width + 8);
    row->label = rowText(normal, o, font, COLORS.red, labelX);

    // The pressed face repeats the normal one's positions, so that nothing shifts when one
    // replaces the other.
    auto* pressed = new Group(row);
    auto* fill = new Rect(pressed, 0, 0, w, h);
    fill->setFill(COLORS.red);
    auto* pressedIcon = new Image(pressed, o.icon.path, Folder::Resource, o.icon.width, o.icon.height);
    pressedIcon->setPosition(row->icon->x(), 0);
    row->pressedLabel = rowText(pressed, o, font, Color(1, 1, 1), labelX);
    pressed->hide();
    row->defaultFace = normal;
    row->overFace = pressed;

    // The sign-in is checked once, while the row is built: a later sign-in adds no counter to it.
    if (o.notification && a.parse && a.parse->isUserLogin()) {
      row->counter = new Group(row);
      auto* dot = new Circle(row->counter, 0, 0, kCounterRadius);
      dot->setFill(COLORS.red);
      TextOptions to;
      to.font = a.FONT1;
      to.fontSize = 10;
      to.align = Align::Center;
      row->counterText = new Text(row->counter, to);
      row->counterText->setTextColor(Color(1, 1, 1));
      row->counter->setPosition(labelX + row->label->width() + kCounterRadius + 6, 0);
      row->counter->hide();
    }

    const QString id = o.id;
    Listener release = o.onRelease;
    if (!release)
      release = [](Event&) {
        print(QStringLiteral("function not present"));
        return true;
      };
    // The id and the listener are captured by value, since the row outlives the options it was
    // made from.
    row->onRelease = [id, release](Event& e) {
      print(QStringLiteral("side menu: %1").arg(id));
      return release(e);
    };
    row->listenToTouches();
  }
  // For a height of 40 the line is centred at 19.5 and fills 19 to 20, the last unit inside the
  // row. It is added last, to lie over the pressed fill.
  row->separator = new Rect(row, 0, h / 2 - 0.5, w, 1);
  row->separator->setFill(COLORS.graySkin);
  return row;
}

// A negative count hides the counter as 0 does; 9 still shows as a digit and 10 is the first to
// read "9+".
void Row::setCount(int count) {
  if (!counter) return;
  if (count <= 0) {
    counter->hide();
    return;
  }
  counterText->setText(count > 9 ? QStringLiteral("9+") : QString::number(count));
  counter->show();
}

SideMenu* create(Group* parent, const Options& o) {
  const AppState& a = app();
  const double w = o.width.value_or(a.W);
  auto* menu = new SideMenu(parent);
  menu->name = QStringLiteral("menuPanel");
  menu->menuWidth = w;

  menu->background = new Rect(menu, w / 2, a.h, w, a.H);
  menu->background->setFill(COLORS.lightSkin);
  // Along the right edge, under the foreground's edge: black at 30% fading out.
  menu->shadow = new Rect(menu, w - 2.5, a.h, 5, a.H);
  menu->shadow->setFill(Paint::gradient(Color(0, 0, 0, 0.3), Color(0, 0, 0, 0), Direction::Right));

  struct Entry {
    const char* id;
    const char* label;
    Icon icon;
  };
  // The ids are the keys of `rows`, so updateValue and row() must be given exactly these. The
  // entry with icon width 0 becomes a header.
  const Entry entries[] = {
      {"bookmark", "Bookmarks", {QStringLiteral("assets/images/MenuPanel/leftPanel_bookmark.png"), 14, 15, false}},
      {"setting", "Settings", {QStringLiteral("assets/images/MenuPanel/leftPanel_setting.png"), 17, 17, false}},
      {"OtherApps", "Other Apps", {QString(), 0, 0, false}},
      {"Brisvane", "Brisvane", {QStringLiteral("assets/images/brisvane.png"), 22, 22, true}},
  };
  double y = 0;
  QPointer<SideMenu> self(menu);
  const Listener onComplete = o.onComplete;
  for (const Entry& e : entries) {
    RowOptions ro;
    ro.id = QString::fromLatin1(e.id);
    ro.label = QString::fromLatin1(e.label);
    ro.width = w;
    ro.icon = e.icon;
    // Without a listener the release still counts as handled, and newRow's "function not present"
    // fallback is not reached.
    ro.onRelease = [onComplete](Event& ev) { return onComplete ? onComplete(ev) : true; };
    Row* row = newRow(menu, ro);
    // y is the row's top edge and the position its centre: rows 40 high stand at 20, 60, 100 and
    // 140.
    row->setPosition(w / 2, y + ro.height / 2);
    menu->rows.insert(ro.id, row);
    y += ro.height;
  }
  return menu;
}

// A value that is no number, or not a whole one, counts as 0 and hides the counter.
void SideMenu::updateValue(const QString& id, const QJsonValue& count) {
  Row* r = rows.value(id);
  if (!r) return;
  r->setCount(count.isDouble() ? count.toInt() : 0);
}

}  // namespace varnelle::menuPanel
