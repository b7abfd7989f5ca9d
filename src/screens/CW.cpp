/*
 * Builds a scrolling list of word categories, one row each, and opens the cards of the category
 * that is tapped. Two practice settings decide whether a row shows its English title, its Urdu
 * title or both. All the work happens in create(), and the screen keeps no state of its own.
 */
#include "screens/CW.h"

#include "app.h"
#include "modules/commonWords.h"
#include "modules/wordList.h"
#include "platform/composer.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

void CW::registerScreen() {
  composer::registerScene(screens::commonWords, [] { return new CW; });
}

void CW::create(const SceneEvent&) {
  const AppState& a = app();
  UpdateData* store = a.updateData;
  const bool english = store->getValue(keys::practiceEnglish).toInt(1) == 1;
  const bool urdu = store->getValue(keys::practiceUrdu).toInt(1) == 1;

  NavBar::Options no;
  no.title = QStringLiteral("Common Words");
  no.button.onRelease = [](Event&) {
    utils::gotoMenu();
    return true;
  };
  constexpr double kRow = 55;
  widget::ScrollView* list = wordList::newList(view, 1.5 * no.height);
  const QList<commonWords::Category> categories = commonWords::categories();
  for (int i = 0; i < int(categories.size()); ++i) {
    const commonWords::Category c = categories[i];
    // Categories are numbered from 1 while the loop counts from 0: the first row sends id 1 and
    // sits at y 0, the third sends id 3 and sits at y 110.
    const int number = i + 1;
    const wordList::Row row = wordList::addRow(
        list, i * kRow, kRow,
        [number, c] {
          // The three keys must stay spelled as CWLearning::create reads them, or it falls back to
          // its defaults.
          utils::goForward(screens::commonWordsLearning, {{QStringLiteral("id"), number},
                                                          {QStringLiteral("English"), c.English},
                                                          {QStringLiteral("Urdu"), c.Urdu}});
        },
        2);
    TextOptions eo;
    eo.text = c.English;
    eo.font = a.FONT1;
    eo.fontSize = 14;
    // The Urdu title at the size of a word card's Urdu meaning, fitted as it is: Nastaliq at
    // the English title's size runs its dots together.
    TextOptions uo;
    uo.text = c.Urdu;
    uo.font = a.FONT_Urdu;
    uo.fontSize = 20;
    if (english && urdu) {
      // Two columns that do not meet: with W = 320 the English title spans 10 to 138 and the Urdu
      // one 144 to 272.
      eo.width = uo.width = 0.4 * a.W;
      eo.align = Align::Left;
      uo.align = Align::Right;
      // Fitted only after width and alignment are set, since fitText is handed the whole of `uo`.
      uo.fontSize = utils::urduFontSize(uo, utils::fitText(uo, utils::FitLimit::Height, 40));
      auto* e = new Text(row.group, eo);
      e->setAnchor(0, 0.5);
      e->setPosition(10, kRow / 2);
      e->setTextColor(COLORS.red);
      auto* u = new Text(row.group, uo);
      u->setAnchor(1, 0.5);
      u->setPosition(0.85 * a.W, kRow / 2);
      u->setTextColor(COLORS.red);
    } else {
      // Reached with one setting on or none: Urdu alone picks the Urdu title, anything else the
      // English one, so a row is never left without text.
      TextOptions& o = urdu ? uo : eo;
      o.align = Align::Center;
      auto* t = new Text(row.group, o);
      t->setPosition(a.w, kRow / 2);
      t->setTextColor(COLORS.red);
    }
    // The texts were added to the row after its touch area, so the area is raised above them
    // again.
    row.touch->toFront();
  }
  NavBar::create(view, no);
}

}  // namespace varnelle
