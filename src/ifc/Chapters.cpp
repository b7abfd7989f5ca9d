/*
 * Shows ten chapter buttons for the stored lesson and sends a tap on to the screen that fits how
 * the picker was opened. create reads the overlay flag, the mode and the lesson once, and the tap
 * handler and goBack go by those kept values. A tap only starts the ring; the store keys are
 * written when its turn ends, just before the next screen opens. Leaving the screen in between
 * calls off that step.
 */
#include "ifc/Chapters.h"

#include "app.h"
#include "modules/chapterResult.h"
#include "modules/pickerGrid.h"
#include "platform/composer.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"
#include "utilities/updateData.h"
#include "utilities/wordNumbering.h"

namespace varnelle {
using namespace platform;

void Chapters::registerScreen() {
  composer::registerScene(QStringLiteral("Chapters"), [] { return new Chapters; });
}

void Chapters::create(const SceneEvent& e) {
  const AppState& a = app();
  UpdateData* store = a.updateData;
  params_ = e.params;
  chain_ = params_.value(QStringLiteral("isShowOverlay")).toBool();
  // Inside the chain the mode stays empty, so a "FromMenu" value left in the store cannot steer
  // the tap.
  mode_ = chain_ ? QString() : store->getValue(QStringLiteral("FromMenu")).toString();
  // A missing or non-numeric lesson_id counts as 1, and the clamp keeps a number out of range
  // usable: 0 becomes 1, too large a number becomes the last lesson.
  lesson_ = std::clamp(store->getValue(QStringLiteral("lesson_id")).toInt(1), 1, words::kLessons);
  const bool results = !chain_ && mode_ == QLatin1String("Results");

  // 1. and 2. The background in the challenge chain, the top bar and the scroll view.
  QPointer<Chapters> self(this);
  const pickerGrid::Frame frame = pickerGrid::newFrame(view, QStringLiteral("Chapters"), chain_, [self] {
    if (self) self->goBack();
  });
  scroll_ = frame.scroll;
  bar_ = frame.bar;

  // 3. and 4. The ten chapters, in "Results" mode with their stored results.
  const QString buttonFile = results ? QStringLiteral("assets/images/chapter_btn.png") : QStringLiteral("assets/images/lesson_btn.png");
  for (int c = 1; c <= 10; ++c) {
    const int absolute = words::absoluteChapter(lesson_, c);
    const pickerGrid::Cell cell = pickerGrid::newCell(scroll_, c - 1, buttonFile, true, QStringLiteral("Chapter %1").arg(absolute));
    // items_ is indexed by the chapter within the lesson, 1 to 10, while the grid cell counts from
    // 0 and the label shows the absolute number.
    Item& it = items_[c];
    it.button = cell.button;
    it.ring = cell.ring;
    it.label = cell.label;
    if (results) {
      const int best = chapterResult::read(absolute).value_or(chapterResult::Row{}).ChapResult;
      TextOptions to;
      to.font = a.FONT1;
      to.align = Align::Center;
      // Only a best score above 0 is shown as a percentage; a stored 0 gets the same text as no
      // row.
      if (best > 0) {
        to.text = QStringLiteral("%1%").arg(best);
        to.fontSize = 18;
        it.result = new Text(cell.group, to);
        it.result->setTextColor(COLORS.skin);
      } else {
        to.text = QStringLiteral("No Result");
        to.fontSize = 13;
        it.result = new Text(cell.group, to);
        Color faded = COLORS.skin;
        faded.a = 0.8;
        it.result->setTextColor(faded);
      }
    }
    // The handlers hold a QPointer, which turns null once the screen is destroyed, so a late call
    // does nothing.
    pickerGrid::onTap(cell.button, scroll_, [self, c] {
      if (self) self->onChapterTap(c);
    });
  }
}

void Chapters::onChapterTap(int chapter) {
  // 1. to 3. Nothing else is touched until the picker goes; the ring's turn, then the
  // mode's keys and the next screen.
  QPointer<Chapters> self(this);
  choice_.start(view, items_[chapter].ring, 500, [self, chapter] {
    if (!self) return;
    UpdateData* store = app().updateData;
    // Outside the chain a mode other than the three named here stores nothing and opens nothing.
    if (!self->chain_ && self->mode_ == QLatin1String("Practice")) {
      store->setValue(QStringLiteral("chp_id_learing"), chapter);
      pickerGrid::goForward(QStringLiteral("Learning"));
    } else if (!self->chain_ && self->mode_ == QLatin1String("Results")) {
      store->setValue(QStringLiteral("chp_id_result"), chapter);
      pickerGrid::goForward(QStringLiteral("Result"));
    } else if (!self->chain_ && self->mode_ == QLatin1String("Quiz")) {
      // A quiz opened from here begins a new series: first attempt, all words instead of the wrong
      // ones.
      store->setValue(QStringLiteral("Attempts"), 1);
      store->setValue(QStringLiteral("WrongQuestions"), 0);
      store->setValue(QStringLiteral("chp_id_test"), chapter);
      pickerGrid::goForward(QStringLiteral("Quiz"));
    } else if (self->chain_) {
      // The chain stores the absolute number, unlike the other branches, whose chapter of 1 to 10
      // has meaning only together with lesson_id.
      store->setValue(QStringLiteral("chp_id_challenge"), words::absoluteChapter(self->lesson_, chapter));
      pickerGrid::openInChain(QStringLiteral("BeforeChallenge"), self->params_);
    }
  });
}

void Chapters::hide(const SceneEvent& e) {
  // Left while a ring turns (the back key): the turn's end opens nothing.
  if (e.phase == ScenePhase::Will) choice_.leave();
}

// Covers a screen that is torn down without a Will hide before it.
void Chapters::destroy(const SceneEvent&) { choice_.leave(); }

void Chapters::goBack() {
  if (chain_) {
    // The parameters go back unchanged, so Lessons still finds isShowOverlay set.
    pickerGrid::openInChain(QStringLiteral("Lessons"), params_);
    return;
  }
  const AppState& a = app();
  composer::Options o;
  o.effect = a.TransitionEffectLeft;
  o.time = a.TransitionTime;
  composer::gotoScene(QStringLiteral("Lessons"), o);
}

}  // namespace varnelle
