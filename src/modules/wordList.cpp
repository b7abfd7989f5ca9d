/*
 * Builds the parts of a scrolling list screen: a search field, the list, and rows that show a tint
 * while held and call back when tapped. A caller passes the list from newList to addRow with a y
 * it works out itself, and may hand the returned Row on to addWordLabel. No state is kept here;
 * the objects hang in the group or list given, and the event callbacks watch them through
 * QPointer.
 */
#include "modules/wordList.h"

#include "app.h"
#include "modules/pickerGrid.h"
#include "utilities/colors.h"

namespace varnelle::wordList {
using namespace platform;

AppTextField* newSearchField(Group* view, std::function<void(const QString&)> onSubmit) {
  TextFieldBackground bo;
  bo.isSearch = true;
  // The middle of a strip 35 high that starts at 37: 54.5, so the field ends at 72, which is
  // kSearchFieldBottom.
  bo.y = 37 + 35.0 / 2;
  // The text starts after the search icon at the left.
  TextFieldSettings fs;
  fs.width = app().W - 40;
  fs.x = app().w + 14;
  AppTextField* field = newTextField(view, bo, fs);
  field->setPlaceholder(QStringLiteral("Search"));
  field->setReturnKey(QStringLiteral("search"));
  QPointer<AppTextField> f(field);
  field->addEventListener(QStringLiteral("userInput"), [f, onSubmit](Event& e) {
    if (!f) return true;
    if (e.inputPhase == InputPhase::Submitted) {
      f->setKeyboardFocus(false);
      if (onSubmit) onSubmit(f->text());
    } else if (e.inputPhase == InputPhase::Ended) {
      f->setKeyboardFocus(false);
    }
    return true;
  });
  return field;
}

widget::ScrollView* newList(Group* view, double top) {
  widget::ScrollViewOptions o;
  o.top = top;
  o.width = app().W;
  o.height = app().H - top;
  o.horizontalScrollDisabled = true;
  o.hideBackground = true;
  auto* list = widget::newScrollView(view, o);
  list->name = QStringLiteral("list");
  return list;
}

Row addRow(widget::ScrollView* list, double y, double height, std::function<void()> onTap, double backgroundDrop) {
  const AppState& a = app();
  Row r;
  r.group = new Group(list->content());
  r.group->name = QStringLiteral("row");
  r.group->setPosition(0, y);
  // Only the background takes the drop: with height 40 and drop 2 it is centred at 22 and covers 2
  // to 42, while tint and touch stay at 0 to 40.
  auto* back = new Rect(r.group, a.w, height / 2 + backgroundDrop, a.W, height);
  back->setFill(COLORS.barBack);
  auto* shade = new Rect(r.group, a.w, height / 2, a.W, height);
  Color pressed = COLORS.skin;
  pressed.a = 0.2;
  shade->setFill(pressed);
  shade->hide();
  auto* arrow = new Image(r.group, QStringLiteral("assets/images/arrow.png"), Folder::Resource, 10, 11);
  arrow->setTint(COLORS.red);
  arrow->setPosition(0.925 * a.W, height / 2);
  // The touch takes the whole row, across its full width.
  r.touch = new Rect(r.group, a.w, height / 2, a.W, height);
  r.touch->name = QStringLiteral("rowTouch");
  r.touch->setFill(Color(1, 1, 1));
  r.touch->setAlpha(0.01);
  QPointer<Rect> s(shade);
  pickerGrid::onTap(r.touch, list, std::move(onTap), [s](bool held) {
    if (s) s->setVisible(held);
  });
  return r;
}

void addWordLabel(const Row& row, int position, int chapter) {
  TextOptions to;
  to.text = QStringLiteral("Word %1 Chapter %2").arg(position).arg(chapter);
  to.font = app().FONT1;
  to.fontSize = 13;
  auto* t = new Text(row.group, to);
  t->setAnchor(0, 0.5);
  t->setPosition(10, row.touch->height() / 2);
  t->setTextColor(COLORS.red);
  // The label was added after the touch and so lies over it; the touch goes back on top to keep
  // covering the whole row.
  row.touch->toFront();
}

}  // namespace varnelle::wordList
