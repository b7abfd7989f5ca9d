/*
 * Lays out the lesson grid and decides what a tap on a lesson leads to. `create` fixes the mode
 * once, from the scene's params or the stored menu choice, and the later handlers branch on it. In
 * practice mode a tap opens the chapters of a lesson that is present or offers its download, and
 * `lessonDownloads` reports back through the callbacks set in `create`. In the other modes a ring
 * turns first, and its completion stores the lesson and moves on. The chosen lesson travels
 * through the store, so it is written before the next screen opens.
 */
#include "screens/Lessons.h"

#include "app.h"
#include "config.h"
#include "modules/lessonDownloads.h"
#include "modules/pickerGrid.h"
#include "platform/composer.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"
#include "utilities/connection.h"
#include "utilities/percentageDial.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"
#include "utilities/wordNumbering.h"

namespace varnelle {
using namespace platform;

namespace {
// Text passes through unchanged and a number is formatted, so 42 becomes "42"; a value that is
// neither reads as 0.
QString valueText(const QJsonValue& v) {
  if (v.isString()) return v.toString();
  return QString::number(v.toDouble());
}
}  // namespace

void Lessons::registerScreen() {
  composer::registerScene(screens::lessons, [] { return new Lessons; });
}

bool Lessons::isCurrentPractice() const {
  return !chain_ && mode_ == keys::practiceMode && composer::currentScene() == this;
}

void Lessons::create(const SceneEvent& e) {
  const AppState& a = app();
  UpdateData* store = a.updateData;
  params_ = e.params;
  chain_ = params_.value(QStringLiteral("isShowOverlay")).toBool();
  // In the chain the stored menu mode is ignored and `mode_` stays empty, so a leftover practice
  // choice can't switch the downloads on.
  mode_ = chain_ ? QString() : store->getValue(keys::fromMenu).toString();
  const bool practice = !chain_ && mode_ == keys::practiceMode;

  QPointer<Lessons> self(this);
  const pickerGrid::Frame frame = pickerGrid::newFrame(view, QStringLiteral("Lessons"), chain_, [self] {
    if (self) self->goBack();
  });
  scroll_ = frame.scroll;
  bar_ = frame.bar;

  // In practice mode each lesson carries a dial of its download.
  for (int lesson = 1; lesson <= words::kLessons; ++lesson) {
    // Cells count from 0 and `items_` from 1: lesson 1 sits in cell 0 but in `items_[1]`, and
    // `items_[0]` stays unused.
    const pickerGrid::Cell cell =
        pickerGrid::newCell(scroll_, lesson - 1, QStringLiteral("assets/images/lesson_btn.png"), !practice,
                            QStringLiteral("Lesson %1").arg(lesson));
    Item& it = items_[lesson];
    it.button = cell.button;
    it.ring = cell.ring;
    it.label = cell.label;
    if (practice) {
      percentageDial::Options d;
      d.size = 74;
      d.backFile = QStringLiteral("assets/images/progressBar/back.png");
      d.rightDialFile = QStringLiteral("assets/images/progressBar/right.png");
      d.leftDialFile = QStringLiteral("assets/images/progressBar/left.png");
      it.dial = percentageDial::create(cell.group, d);
      // The dial goes behind what the cell already holds; the cover and percent text are created
      // after it and so draw above it.
      it.dial->toBack();
      if (utils::isLessonPresent(lesson)) it.dial->setPercent(100);
      it.cover = new Image(cell.group, QStringLiteral("assets/images/chapter_btn.png"), Folder::Resource, 66, 66);
      TextOptions to;
      to.text = QStringLiteral("0%");
      to.font = a.FONT1;
      to.fontSize = 20;
      to.align = Align::Center;
      it.percentText = new Text(cell.group, to);
      it.percentText->setTextColor(COLORS.skin);
      it.cover->hide();
      it.percentText->hide();
    }
    pickerGrid::onTap(cell.button, scroll_, [self, lesson] {
      if (self) self->onLessonTap(lesson);
    });
  }

  // The downloads report their progress to this picker from now on.
  if (practice) {
    lessonDownloads::Display d;
    d.owner = this;
    // The callbacks hold a guarded pointer, so a report that arrives after this picker is deleted
    // does nothing.
    d.isCurrent = [self] { return self && self->isCurrentPractice(); };
    d.setPercentofLesson = [self](int lesson, const QJsonValue& v) {
      if (self) self->setPercentofLesson(lesson, v);
    };
    d.clearLesson = [self](int lesson) {
      if (self) self->clearLesson(lesson);
    };
    lessonDownloads::setDisplay(d);
    // Back during the download of all lessons: the running lesson and those queued
    // behind it show at 0 until the next progress report.
    if (store->getValue(keys::allDownloadInProgress).toBool()) showQueueAgain();
  }
}

void Lessons::showQueueAgain() {
  const UpdateData* store = app().updateData;
  // With no queued lesson running (0), the first lesson from 2 up with progress above 0 marks the
  // start. If that is 5 and `downTable` holds 3, 5 and 6, then 5 and 6 show 0 unless already
  // present. If none is found, `from` stays 0 and no listed lesson is skipped for its number.
  int from = lessonDownloads::queuedLessonRunning();
  if (!from) {
    for (int lesson = 2; lesson <= words::kLessons && !from; ++lesson)
      if (store->getLessonsDownloadingProgress(lesson) > 0) from = lesson;
  }
  for (int lesson : app().downTable)
    if (lesson >= from && !utils::isLessonPresent(lesson)) setPercentofLesson(lesson, 0);
}

void Lessons::show(const SceneEvent& e) {
  if (e.phase != ScenePhase::Did) return;
  if (!params_.value(QStringLiteral("downloadAll")).toBool()) return;
  // Removed before the download starts, so showing this same scene again doesn't start it a second
  // time.
  params_.remove(QStringLiteral("downloadAll"));
  app().activityIndicator->play(true, lessonDownloads::kPreparingDownloading);
  DownloadAllLessons();
}

void Lessons::DownloadAllLessons() { lessonDownloads::DownloadAllLessons(); }

void Lessons::setPercentofLesson(int lesson, const QJsonValue& value) {
  if (lesson < 1 || lesson > words::kLessons) return;
  Item& it = items_[lesson];
  // Only practice mode builds covers and dials; in other modes a report ends here.
  if (!it.cover || !it.dial) return;
  it.cover->show();
  it.percentText->show();
  // The number 42.5 sets the dial to 42.5 and the text to "42.5%". Text that isn't a number puts
  // the dial at 0 but is still shown as it came.
  it.dial->setPercent(valueText(value).toDouble());
  it.percentText->setText(valueText(value) + QLatin1Char('%'));
  if (value.isDouble() && value.toDouble() == 100) {
    it.cover->hide();
    it.percentText->hide();
  }
}

void Lessons::clearLesson(int lesson) {
  if (lesson < 1 || lesson > words::kLessons) return;
  Item& it = items_[lesson];
  if (!it.cover || !it.dial) return;
  it.dial->setPercent(0);
  it.cover->hide();
  it.percentText->hide();
}

void Lessons::onLessonTap(int lesson) {
  UpdateData* store = app().updateData;
  // A tap while an earlier choice is still active is dropped.
  if (choice_.active()) return;

  if (!chain_ && mode_ == keys::practiceMode) {
    if (utils::isLessonPresent(lesson)) {
      store->setValue(keys::lessonId, lesson);
      utils::goForward(screens::chapters);
      return;
    }
    offerDownload(lesson);
    return;
  }

  // Every other mode: the ring turns, then the choice goes on.
  QPointer<Lessons> self(this);
  choice_.start(view, items_[lesson].ring, 600, [self, lesson] {
    if (!self) return;
    UpdateData* s = app().updateData;
    s->setValue(keys::lessonId, lesson);
    // Results mode opens the chapters without asking whether the lesson is downloaded; quiz mode
    // and the chain need it present.
    if (!self->chain_ && self->mode_ == keys::resultsMode) {
      utils::goForward(screens::chapters);
      return;
    }
    if (utils::isLessonPresent(lesson)) {
      if (self->chain_)
        pickerGrid::openInChain(screens::chapters, self->params_);
      else
        utils::goForward(screens::chapters);
      return;
    }
    utils::showCustomAlert(QStringLiteral("Alert"), QStringLiteral("Download this lesson first"));
    self->choice_.undo(self->items_[lesson].ring);
  });
}

void Lessons::hide(const SceneEvent& e) {
  // Left while a ring turns (the back key): the turn's end opens nothing.
  if (e.phase == ScenePhase::Will) choice_.leave();
}

void Lessons::destroy(const SceneEvent&) { choice_.leave(); }

// The checks run in order and each failure returns after its own alert, so the question comes only
// when no download is pending and both connection tests pass. A progress of -1 means none is
// pending; 0 already counts as pending.
void Lessons::offerDownload(int lesson) {
  const UpdateData* store = app().updateData;
  // A download counts as pending also before its first progress report.
  if (store->getLessonsDownloadingProgress(lesson) != -1 || lessonDownloads::isDownloading(lesson)) {
    utils::showCustomAlert(QStringLiteral("Download"),
                           QStringLiteral("Downloading of Lesson %1 is in Progress, Please wait.").arg(lesson));
    return;
  }
  if (!connection::test()) {
    utils::showCustomAlert(QStringLiteral("Oops!"),
                           QStringLiteral("Please check your internet connectivity as it seems to be down"));
    return;
  }
  if (!connection::link(config::contentHost())) {
    utils::showCustomAlert(QStringLiteral("Oops!"),
                           QStringLiteral("The server is temporarily down, Please contact the vender."));
    return;
  }
  utils::showCustomAlert(
      QStringLiteral("Download"), QStringLiteral("Do you want to download the Lesson %1").arg(lesson),
      QStringList{QStringLiteral("Yes"), QStringLiteral("No")}, [lesson](const utils::AlertEvent& e) {
        // Buttons count from 1, so 1 is "Yes" and any other answer does nothing. Only the lesson
        // number is captured, so the answer doesn't depend on this picker still existing.
        if (e.index != 1) return;
        app().activityIndicator->play(true, lessonDownloads::kPreparingDownloading);
        // A download that doesn't start must stop the indicator here, or it would keep playing.
        if (!lessonDownloads::downloadLesson(lesson)) app().activityIndicator->stop();
      });
}

void Lessons::goBack() {
  // The settings check comes first, so a picker reached from there returns there even when it is
  // in the chain.
  if (composer::getSceneName(QStringLiteral("previous")) == screens::setting) {
    utils::goBack(screens::setting);
  } else if (chain_) {
    composer::hideOverlay();
  } else {
    utils::gotoMenu();
  }
}

}  // namespace varnelle
