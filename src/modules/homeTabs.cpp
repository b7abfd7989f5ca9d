/*
 * Draws three equal tabs with a marker line and reports the chosen one through onSelect. The
 * constructor builds a label and a touch area for each tab, and a tap there runs select, the same
 * path a caller uses. Counts are kept apart from the labels, so setCount changes a text without
 * changing the selection.
 */
#include "modules/homeTabs.h"

#include "app.h"
#include "modules/friendRows.h"
#include "utilities/colors.h"

namespace varnelle::homeTabs {
using namespace platform;

namespace {
// The order has to match the Tab enum, whose values index this array.
const char* const kTitles[] = {"Your Turn", "Challenge", "Result"};
}  // namespace

Bar* create(Group* parent, const Options& options) { return new Bar(parent, options); }

Bar::Bar(Group* parent, const Options& o) : Group(parent), options_(o) {
  const AppState& a = app();
  DisplayObject::name = QStringLiteral("homeTabs");
  const double w = a.W / 3;
  auto* back = new Rect(this, a.w, o.top + o.height / 2, a.W, o.height);
  back->setFill(COLORS.red);
  marker = new Rect(this, w / 2, o.top + o.height - 1.5, w, 3);
  marker->setFill(COLORS.lightSkin);
  for (int i = 0; i < 3; ++i) {
    const double x = w / 2 + i * w;
    TextOptions to;
    to.font = a.FONT1;
    to.fontSize = 12;
    to.align = Align::Center;
    labels[size_t(i)] = new Text(this, to);
    labels[size_t(i)]->setTextColor(COLORS.lightSkin);
    labels[size_t(i)]->setPosition(x, o.top + o.height / 2);
    labels[size_t(i)]->setText(label(Tab(i)));
    Rect* area = friendRows::newTouchArea(this, x, o.top + o.height / 2, w, o.height);
    area->name = QStringLiteral("tab:") + QString::fromLatin1(kTitles[i]);
    const Tab tab = Tab(i);
    friendRows::onTap(area, [this, tab] { select(tab); });
  }
}

QString Bar::label(Tab tab) const {
  return QStringLiteral("%1 %2").arg(QString::fromLatin1(kTitles[int(tab)])).arg(counts_[size_t(tab)]);
}

void Bar::setCount(Tab tab, int count) {
  // A negative count is shown as 0.
  counts_[size_t(tab)] = std::max(0, count);
  if (labels[size_t(tab)]) labels[size_t(tab)]->setText(label(tab));
}

void Bar::select(Tab tab) {
  selected_ = tab;
  // The marker is placed by its centre: with a width of 300 the tabs give 50, 150 and 250.
  if (marker) marker->setX(app().W / 6 + int(tab) * app().W / 3);
  // Called even when the tab was already selected.
  if (options_.onSelect) options_.onSelect(tab);
}

}  // namespace varnelle::homeTabs
