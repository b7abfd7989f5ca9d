#pragma once
// The card of the two chapter result screens: the score in its circle, the chapter, the
// correct choices and the attempts, with the share button and the buttons below it.
#include <QString>

#include "platform/display.h"
#include "utilities/newButton.h"
#include "utilities/utilsScreen.h"

namespace varnelle::resultCard {

struct Content {
  QString score;            // "80%", or "No Result"
  bool smallScore = false;  // "No Result" is drawn smaller
  int chapter = 0;          // absolute chapter
  int correct = 0;
  int outOf = 25;
  int attempts = 1;
  QString place;  // instead of "In Chapter <chapter>" when given
  bool showAttempts = true;
};

struct Card {
  platform::Image* back = nullptr;
  platform::Text* score = nullptr;
  // Shares the card and its texts, not the buttons.
  utils::TouchButton* share = nullptr;
};

Card build(platform::Group* view, const Content& content);
// The button on row 1, 2, … below the card.
newButton::Button* addButton(platform::Group* view, int row, const QString& label, platform::Listener onRelease);

}  // namespace varnelle::resultCard
