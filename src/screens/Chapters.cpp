/*
 * Offers the ten chapters of the stored lesson and sends the chosen one on to the screen the
 * current mode asks for. create() fixes the mode, the lesson and whether the screen is a step of
 * the challenge chain; a tap reads them again only when the ring has finished turning. Settings
 * are written before the next screen is opened. Leaving early drops the pending choice.
 */
#include "screens/Chapters.h"

#include "app.h"
#include "modules/chapterResult.h"
#include "modules/pickerGrid.h"
#include "platform/composer.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"
#include "utilities/wordNumbering.h"

namespace varnelle {
using namespace platform;

void Chapters::registerScreen() {
  composer::registerScene(screens::chapters, [] { return new Chapters; });
}

void Chapters::create(const SceneEvent& e) {
  const AppState& a = app();
  UpdateData* store = a.updateData;
  params_ = e.params;
  chain_ = params_.value(QStringLiteral("isShowOverlay")).toBool();
  // In the chain the mode stays empty, so one left in the settings by an earlier visit has no
  // effect.
  mode_ = chain_ ? QString() : store->getValue(keys::fromMenu).toString();
  // A stored lesson out of range is pulled to the nearest valid one: 0 becomes 1.
  lesson_ = std::clamp(store->getValue(keys::lessonId).toInt(1), 1, words::kLessons);
  const bool results = !chain_ && mode_ == keys::resultsMode;

  QPointer<Chapters> self(this);
  const pickerGrid::Frame frame = pickerGrid::newFrame(view, QStringLiteral("Chapters"), chain_, [self] {
    if (self) self->goBack();
  });
  scroll_ = frame.scroll;
  bar_ = frame.bar;

  // In "Results" mode each chapter shows its stored result.
  const QString buttonFile =
      results ? QStringLiteral("assets/images/chapter_btn.png") : QStringLiteral("assets/images/lesson_btn.png");
  // `c` counts from 1 and the grid cells from 0. items_ has 11 slots so that it can be indexed by
  // chapter; slot 0 stays empty.
  for (int c = 1; c <= 10; ++c) {
    const int absolute = words::absoluteChapter(lesson_, c);
    const pickerGrid::Cell cell =
        pickerGrid::newCell(scroll_, c - 1, buttonFile, true, QStringLiteral("Chapter %1").arg(absolute));
    Item& it = items_[c];
    it.button = cell.button;
    it.ring = cell.ring;
    it.label = cell.label;
    if (results) {
      const int best = chapterResult::read(absolute).value_or(chapterResult::Row{}).ChapResult;
      TextOptions to;
      to.font = a.FONT1;
      to.align = Align::Center;
      // A stored result of 0 reads "No Result", not "0%".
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
    pickerGrid::onTap(cell.button, scroll_, [self, c] {
      if (self) self->onChapterTap(c);
    });
  }
}

void Chapters::onChapterTap(int chapter) {
  // Nothing else may be touched until the picker goes: the ring turns first, then the
  // mode's keys are written and the next screen opens.
  QPointer<Chapters> self(this);
  // The screen may be gone when the turn ends, hence the check of `self` before anything is
  // written.
  choice_.start(view, items_[chapter].ring, 500, [self, chapter] {
    if (!self) return;
    UpdateData* store = app().updateData;
    if (!self->chain_ && self->mode_ == keys::practiceMode) {
      // The learning, result and quiz keys take the chapter's place within the lesson, 1 to 10;
      // only the challenge key takes the absolute number shown on the button.
      store->setValue(keys::chpIdLearing, chapter);
      utils::goForward(screens::learning);
    } else if (!self->chain_ && self->mode_ == keys::resultsMode) {
      store->setValue(keys::chpIdResult, chapter);
      utils::goForward(screens::result);
    } else if (!self->chain_ && self->mode_ == keys::quizMode) {
      // A quiz chosen here starts afresh: first attempt, no wrong-answers round. These are set
      // before goForward so that the quiz screen finds them.
      store->setValue(keys::attempts, 1);
      store->setValue(keys::wrongQuestions, 0);
      store->setValue(keys::chpIdTest, chapter);
      utils::goForward(screens::quiz);
    } else if (self->chain_) {
      store->setValue(keys::chpIdChallenge, words::absoluteChapter(self->lesson_, chapter));
      pickerGrid::openInChain(screens::beforeChallenge, self->params_);
    }
  });
}

void Chapters::hide(const SceneEvent& e) {
  // Left while a ring turns (the back key): the turn's end opens nothing.
  if (e.phase == ScenePhase::Will) choice_.leave();
}

// Covers a scene destroyed while a ring still turns.
void Chapters::destroy(const SceneEvent&) { choice_.leave(); }

void Chapters::goBack() {
  if (chain_) {
    // The parameters go back too, so the lesson picker still knows it belongs to the chain.
    pickerGrid::openInChain(screens::lessons, params_);
    return;
  }
  utils::goBack(screens::lessons);
}

}  // namespace varnelle
