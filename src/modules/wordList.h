#pragma once
// The lists of the study screens: full-width rows in a scroll view under a top bar (and a
// search field), each with its background, an arrow at the right and a tint while it is
// pressed; a tap opens the row, a vertical move scrolls the list instead.
#include <QPointer>
#include <QString>

#include <functional>

#include "platform/display.h"
#include "platform/widget.h"
#include "utilities/textField.h"

namespace varnelle::wordList {

// The search field below the top bar, placeholder "Search": onSubmit hears the text when
// the keyboard's submit key is pressed; losing focus only puts the keyboard away.
AppTextField* newSearchField(platform::Group* view, std::function<void(const QString& text)> onSubmit);
// Its height, from the top bar's bottom; the list starts below it.
inline constexpr double kSearchFieldBottom = 37 + 35;

// From top down to the bottom, full width, no background.
platform::widget::ScrollView* newList(platform::Group* view, double top);

struct Row {
  platform::Group* group = nullptr;  // its top-left corner in the list
  platform::Rect* touch = nullptr;   // the whole row
};
// A row of the given height at y in the list; its background lies `backgroundDrop` lower.
Row addRow(platform::widget::ScrollView* list, double y, double height, std::function<void()> onTap,
           double backgroundDrop = 0);
// "Word <w> Chapter <C>" at the left of a row.
void addWordLabel(const Row& row, int position, int chapter);

}  // namespace varnelle::wordList
