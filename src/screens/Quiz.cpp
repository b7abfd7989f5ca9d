/*
 * Starts a chapter quiz from the stored settings and leaves the running of it to `engine_`.
 * `create` turns the lesson, the chapter and the wrong-answers flag into question ids, the ids
 * into picture file names, and hands these to the engine. The back button only passes the press on
 * to the engine, and `hide` and `destroy` have it clean up.
 */
#include "screens/Quiz.h"

#include <algorithm>

#include "app.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/NavBar.h"
#include "utilities/updateData.h"
#include "utilities/wordNumbering.h"

namespace varnelle {
using namespace platform;

void Quiz::registerScreen() {
  composer::registerScene(screens::quiz, [] { return new Quiz; });
}

void Quiz::create(const SceneEvent&) {
  AppState& a = app();
  UpdateData* store = a.updateData;
  const int lesson = store->getValue(keys::lessonId).toInt(1);
  const int chapter = store->getValue(keys::chpIdTest).toInt(1);
  bool wrongOnly = store->getValue(keys::wrongQuestions).toInt(0) == 1;

  // The pictures of the asked words: the wrong answers in ascending order, or the chapter.
  if (wrongOnly) std::sort(a.wrongQ.begin(), a.wrongQ.end());
  QList<int> ids = quiz::questionIds(lesson, chapter, wrongOnly, a.wrongQ);
  if (wrongOnly && ids.isEmpty()) {
    // Nothing of this chapter was answered wrongly: an empty quiz is never started.
    print(QStringLiteral("no wrong answers of chapter %1 to ask: the whole chapter is asked").arg(chapter));
    // The stored flag is cleared along with the fallback, so code that reads the setting later
    // agrees with the quiz really asked.
    store->setValue(keys::wrongQuestions, 0);
    ids = quiz::questionIds(lesson, chapter, false, a.wrongQ);
  }
  QStringList pictures;
  for (int id : ids) pictures << chapterWords::wordFile(lesson, id, QStringLiteral("png"));
  engine_ = quiz::Quiz::create(view, pictures);

  QPointer<Quiz> self(this);
  NavBar::Options no;
  no.title = QStringLiteral("Chapter %1").arg(words::absoluteChapter(lesson, chapter));
  no.button.onRelease = [self](Event&) {
    if (self && self->engine_) self->engine_->onBckBtnRelease();
    return true;
  };
  NavBar::create(view, no);
}

void Quiz::hide(const SceneEvent& e) {
  if (e.phase == ScenePhase::Will && engine_) engine_->cleanUp();
}

// Covers a scene destroyed without being hidden first; after a hide, `cleanUp` can run a second
// time here.
void Quiz::destroy(const SceneEvent&) {
  if (engine_) engine_->cleanUp();
}

}  // namespace varnelle
