/*
 * Plays one match from its data checks to the submitted score. The countdown leads to
 * startQuestion; a marked answer or the timeout leads to endQuestion, whose delayed step calls
 * next, until the tenth question leads to submit. Row 1 holds the right answer throughout and only
 * its place on the screen is shuffled, so touches, colours and points need no lookup. The flags
 * ended_, questionEnded_, submitting_ and asking_ decide which late callbacks still act, and a
 * step that falls due while the quit dialog is open waits in held_.
 */
#include "modules/match.h"

#include <cmath>

#include "app.h"
#include "modules/quiz.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/Counter.h"
#include "utilities/CustomPopUp.h"
#include "utilities/cloud.h"
#include "utilities/colors.h"
#include "utilities/killedMatch.h"
#include "utilities/timerDial.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"
#include "utilities/wordNumbering.h"

namespace varnelle::match {
using namespace platform;

namespace {
// Goes null by itself when the match object is destroyed, so current() returns no dangling
// pointer.
QPointer<Match> g_current;
using quiz::answerText;
using quiz::leftOff;
using quiz::rightOff;
}  // namespace

int bonusFor(int secondsLeft) { return int(std::lround(std::max(0, secondsLeft) / 2.5)); }
int pointsFor(int secondsLeft) { return 10 + bonusFor(secondsLeft); }

// Turns each position into a word's number in two steps, first local to the lesson and then
// global. The order is kept, so entry i is the picture of question i + 1.
QStringList picturesOf(int chapter, const QList<int>& positions) {
  QStringList out;
  const int lesson = words::lessonOfChapter(chapter), c = words::chapterInLesson(chapter);
  for (int w : positions)
    out << words::wordFile(words::globalNumber(lesson, words::localId(lesson, c, w)), QStringLiteral("png"));
  return out;
}

Match* current() { return g_current; }

QString Match::returnScreen() {
  return composer::getSceneName(QStringLiteral("previous")) == screens::friendList ? QString(screens::friendList)
                                                                                   : QString(screens::mainMenu);
}

// A failed build removes the half-made match and leaves current() as it was; only a complete match
// becomes the current one.
Match* Match::create(Group* parent, const Options& options) {
  auto* m = new Match(parent);
  m->name = QStringLiteral("match");
  if (!m->build(options)) {
    m->removeSelf();
    return nullptr;
  }
  g_current = m;
  return m;
}

// build stores the pictures and the lesson before its first check, so a match that failed to build
// forgets its pictures here too.
Match::~Match() {
  ended_ = true;
  timer::cancel(advance_);
  for (const QString& p : imageSet_) Image::forget(p, chapterWords::folderOf(lesson_));
}

// Everything that can fail comes before the first display object is made; past the checks the
// build runs through to the end.
bool Match::build(const Options& o) {
  const AppState& a = app();
  record_ = o.params;
  play_ = o.play;
  lesson_ = o.lsnID;
  imageSet_ = o.imageSet;
  chapter_ = chapterWords::read(lesson_, words::chapterInLesson(play_.chapter));
  // Each question is the chapter row at its position; a table short of rows plays nothing.
  for (int w : play_.positions) {
    // Positions count from 1: in a chapter of 12 rows, 1 to 12 are valid and position 12 reads
    // chapter_[11].
    if (w < 1 || w > chapter_.size()) {
      print(QStringLiteral("the words of chapter %1 cannot be read: no match is played").arg(play_.chapter));
      return false;
    }
    questions_.push_back(chapter_[w - 1]);
  }
  // Cards and questions are indexed by question number, and fill needs three wrong words besides
  // the asked one, hence exactly ten questions and pictures and at least four rows.
  if (questions_.size() != size_t(kQuestions) || imageSet_.size() != kQuestions || chapter_.size() < 4) return false;
  // 0 shows only Urdu, 1 only English and another number both; a value that is no integer counts
  // as 1.
  const int language = a.updateData->getValue(keys::testYourKnowledge).toInt(1);
  english_ = language != 0;
  urdu_ = language != 1;

  Image::preload({QStringLiteral("assets/images/card.png")});
  buildCards();
  buildRows();
  utils::reseedRandom();
  // places_[r] is the place, 1 to 4, of row r + 1: with {3, 1, 4, 2} the right answer stands at
  // kPlaces[2], 0.79 of the height.
  utils::shuffleTableOn(places_);
  moveRows();
  fill();

  timerDial::Options to;
  QPointer<Match> self(this);
  to.callBack = [self] {
    if (self) self->onTimeout();
  };
  timer = timerDial::create(this, to);
  timer->setPosition(a.w, o.timerY);

  TextOptions po;
  po.text = QStringLiteral("1/%1").arg(kQuestions);
  po.font = a.FONT1;
  po.fontSize = 16;
  po.align = Align::Center;
  progress = new Text(this, po);
  progress->name = QStringLiteral("progress");
  progress->setTextColor(COLORS.red);
  progress->setPosition(a.w, 0.945 * a.H);

  // The countdown covers the screen and takes every touch until "GO" has gone.
  CounterOptions co;
  co.back = true;
  // The first question's timer starts only from here. A quit dialog opened during the countdown
  // holds the start back until "No".
  co.onComplete = [self] {
    if (!self || self->ended_) return;
    self->whenNotAsking([self] {
      if (self && !self->ended_) self->startQuestion();
    });
  };
  counter = Counter::create(this, co);
  counter->setPosition(a.w, a.h);
  return true;
}

bool Match::counting() const { return counter && !counter->finished(); }

void Match::buildCards() {
  const Folder folder = chapterWords::folderOf(lesson_);
  // Only the first two pictures are loaded ahead; next() asks for one more at each step.
  Image::preload(imageSet_.mid(0, 2), folder);
  quiz::layCards(this, imageSet_, folder, cards, pictures);
}

void Match::buildRows() {
  const AppState& a = app();
  QPointer<Match> self(this);
  for (int r = 0; r < 4; ++r) {
    Row& row = rows_[size_t(r)];
    row.group = new Group(this);
    row.rect = new RoundedRect(row.group, 0, 0, 0.9 * a.W, 0.06 * a.H, 8);
    row.rect->name = r == 0 ? QStringLiteral("CorrectAnswer") : QStringLiteral("WrongAnswer");
    row.rect->setFill(COLORS.blue);
    // With two languages English moves up and Urdu down by 0.015 of the height, inside a row 0.06
    // high.
    const double shift = english_ && urdu_ ? 0.015 * a.H : 0;
    row.english = new Text(row.group, answerText(true));
    row.english->setTextColor(COLORS.skin);
    row.english->setVisible(english_);
    row.english->setPosition(0, -shift);
    row.urdu = new Text(row.group, answerText(false));
    row.urdu->setTextColor(COLORS.skin);
    row.urdu->setVisible(urdu_);
    row.urdu->setPosition(0, shift);
    row.rect->addEventListener(QStringLiteral("touch"),
                               [self, r](Event& e) { return self ? self->onRow(r + 1, e) : false; });
  }
}

void Match::moveRows() {
  const AppState& a = app();
  for (int r = 0; r < 4; ++r) {
    rows_[size_t(r)].group->setPosition(a.w, kPlaces[size_t(places_[r] - 1)] * a.H);
    // Wipes out the red and green that the last question left on the rows.
    rows_[size_t(r)].rect->setFill(COLORS.blue);
  }
}

void Match::fill() {
  const chapterWords::Word& word = asked();
  // Three different wrong rows, drawn anew for every question from the chapter without
  // the asked word, continuing the seeding that has just placed the rows.
  QList<int> others;
  for (int i = 0; i < chapter_.size(); ++i)
    if (chapter_[i].Id != word.Id) others << i;
  utils::shuffleTableOn(others);
  // Slot 0 belongs to row 1, the row onRow gives points for, so the asked word must go there.
  shown_[0] = word;
  for (int r = 1; r < 4; ++r) shown_[size_t(r)] = chapter_[others[r - 1]];
  // With both languages shown, each text has half of its row.
  const double both = english_ && urdu_ ? 0.5 : 1;
  for (int r = 0; r < 4; ++r) {
    Row& row = rows_[size_t(r)];
    quiz::fitAnswer(row.english, row.urdu, shown_[size_t(r)], both * row.rect->height() - 4);
  }
}

// The flags are reset before the timer starts, so that a touch or timeout of the new question is
// not taken for one of the old.
void Match::startQuestion() {
  answered_ = false;
  questionEnded_ = false;
  listening_ = true;
  startTimer();
}

void Match::startTimer() {
  timer->start();
  timerRunning_ = true;
}

void Match::stopTimer() {
  timer->stop();
  timerRunning_ = false;
}

// Before an answer, phases other than the touch-down are swallowed, so a finger lifted from an
// earlier touch marks nothing. After it, an event of whatever phase on whichever row ends the
// question.
bool Match::onRow(int row, Event& e) {
  if (!listening_ || ended_ || questionEnded_) return false;
  if (!answered_) {
    if (e.phase != TouchPhase::Began) return true;
    rows_[size_t(row - 1)].rect->setFill(COLORS.red);
    // Green is painted after red, so a right touch, which colours the same row twice, ends up
    // green.
    rows_[0].rect->setFill(COLORS.green);
    // The seconds are read at the touch-down, since the timer runs on until endQuestion.
    if (row == 1) total_ += pointsFor(timer->secondsLeft());
    answered_ = true;
    return true;
  }
  endQuestion();
  return true;
}

// An unanswered question shows row 2 as the wrong pick and earns nothing. An answered one gets
// here when no second touch event came, and then merely ends.
void Match::onTimeout() {
  if (ended_ || questionEnded_) return;
  timerRunning_ = false;
  if (!answered_) {
    rows_[1].rect->setFill(COLORS.red);
    rows_[0].rect->setFill(COLORS.green);
    answered_ = true;
  }
  endQuestion();
}

void Match::endQuestion() {
  if (questionEnded_) return;
  // Set first, so that a touch and a timeout close together schedule a single advance.
  questionEnded_ = true;
  listening_ = false;
  stopTimer();
  QPointer<Match> self(this);
  advance_ = timer::after(kAdvanceMs, [self] {
    if (!self || self->ended_) return;
    self->whenNotAsking([self] {
      if (self && !self->ended_) self->next();
    });
  });
}

// There is room for one step only: a second one held back would replace the first.
void Match::whenNotAsking(std::function<void()> step) {
  if (asking_) {
    held_ = std::move(step);
    return;
  }
  step();
}

void Match::next() {
  if (index_ >= kQuestions) {
    onLastQRelease();
    return;
  }
  const AppState& a = app();
  // index_ counts from 1, so i is the card on show and i + 1 the coming one. At index_ 10 no card
  // is left, and the match has been submitted above.
  const size_t i = size_t(index_ - 1);
  Tween out;
  out.x = leftOff();
  out.time = kSlideMs;
  out.easing = Easing::OutExpo;
  transition::to(cards[i], out);
  transition::to(pictures[i], out);
  Tween in = out;
  in.x = a.w;
  cards[i + 1]->setX(rightOff());
  pictures[i + 1]->setX(rightOff());
  cards[i + 1]->show();
  pictures[i + 1]->show();
  transition::to(cards[i + 1], in);
  transition::to(pictures[i + 1], in);
  // The card before the last one has long left the screen.
  if (i >= 1) {
    cards[i - 1]->hide();
    pictures[i - 1]->hide();
  }
  // Must come before fill, which finds the asked word through index_. It is then also the array
  // index of the picture after the new one: going to question 2 preloads imageSet_[2], the third.
  ++index_;
  if (index_ < kQuestions) Image::preload({imageSet_[index_]}, chapterWords::folderOf(lesson_));
  utils::reseedRandom();
  utils::shuffleTableOn(places_);
  moveRows();
  fill();
  progress->setText(QStringLiteral("%1/%2").arg(index_).arg(kQuestions));
  startQuestion();
}

void Match::pause() {
  // timerRunning_ stays set: it says that the question's time is not over, not that the dial is
  // moving.
  if (timerRunning_) timer->pause();
}

void Match::saveStateOnMatchKilled() {
  if (ended_ || play_.matchId.isEmpty() || app().parse->isGuestUser()) return;
  killedMatch::Entry e;
  e.userId = app().parse->getUserId();
  e.matchId = play_.matchId;
  e.score = total_;
  // The match goes on whether or not the file could be written.
  if (!killedMatch::write(e)) print(QStringLiteral("the killed-match file could not be written"));
}

void Match::onLastQRelease() { submit(false); }

void Match::onBckBtnRelease() {
  // Another dialog on show keeps the match as it is: the question would be dropped.
  if (ended_ || submitting_ || asking_ || CustomPopUp::isOpen()) return;
  // "No" may resume only a timer that ran when the dialog opened; during the countdown and the
  // second after a question none does.
  const bool wasRunning = timerRunning_ && !questionEnded_;
  if (wasRunning) timer->pause();
  resumeOnNo_ = wasRunning;
  asking_ = true;
  QPointer<Match> self(this);
  utils::showCustomAlert(QStringLiteral("Varnelle"),
                         QStringLiteral("Do you really want to quit this quiz? Your current score will be submitted"),
                         QStringList{QStringLiteral("Yes"), QStringLiteral("No")}, [self](const utils::AlertEvent& e) {
                           if (!self || self->ended_) return;
                           self->asking_ = false;
                           if (e.index == 1) {
                             // The waiting step would start another question during the
                             // submission, so it is dropped.
                             self->held_ = {};
                             self->submit(true);
                             return;
                           }
                           if (self->resumeOnNo_ && self->timerRunning_) self->timer->resume();
                           self->resumeOnNo_ = false;
                           // held_ is emptied before the step runs, so the step runs once and
                           // nothing it holds back itself is lost.
                           if (auto step = std::exchange(self->held_, {})) step();
                         });
}

// Reached after the last question and from "Yes". It does nothing while a submission runs or once
// the match has ended, so the total is not sent twice side by side.
void Match::submit(bool quitting) {
  if (submitting_ || ended_) return;
  stopTimer();
  listening_ = false;
  if (counter) counter->cancel();
  if (play_.matchId.isEmpty()) {
    // Without the match's id there is nothing to submit the score to.
    print(QStringLiteral("the match has no id: its score is not submitted"));
    ended_ = true;
    if (quitting)
      utils::goBack(returnScreen());
    else
      utils::gotoMenu();
    return;
  }
  submitting_ = true;
  const QString back = returnScreen();
  app().activityIndicator->play(true, QStringLiteral("Submitting score"));
  QPointer<Match> self(this);
  const QString id = play_.matchId;
  cloud::setMyScore(id, total_, [self, quitting, back, id](const ResponseEvent& e) {
    app().activityIndicator->stop();
    // Stands before the check of self: the backend has the score even when the match object is
    // gone, so the saved entry is dropped either way.
    if (!e.failed()) killedMatch::forgetMatch(id);
    if (!self || self->ended_) return;
    // With ended_ still false, a failure leaves the quit dialog able to open again and send the
    // same total.
    self->submitting_ = false;
    if (e.failed()) {
      // The user stays where the match stopped; the quit road submits again.
      utils::showOffLineAndReqTimeOut(e);
      return;
    }
    const QJsonValue result = cloud::result(e);
    // Tested before the quit branch, which would otherwise take a quitting player back without
    // this message.
    if (result.isString() && result.toString() == QLatin1String("rejected")) {
      self->ended_ = true;
      utils::showCustomAlert(QStringLiteral("Varnelle"),
                             QStringLiteral("Your opponet has rejected this quiz. You cannot complete this quiz."),
                             QStringList{QStringLiteral("OK")}, [](const utils::AlertEvent&) { utils::gotoMenu(); });
      return;
    }
    if (quitting) {
      self->ended_ = true;
      utils::goBack(back);
      return;
    }
    const auto record = matchRecord::fromResult(result);
    if (!record) {
      print(QStringLiteral("the score was taken, but the reply holds no match record"));
      self->ended_ = true;
      utils::gotoMenu();
      return;
    }
    self->ended_ = true;
    utils::goForward(screens::matchResult, record->toVariantMap());
  });
}

void Match::cleanUp() {
  ended_ = true;
  listening_ = false;
  held_ = {};
  timer::cancel(advance_);
  if (timer) timer->stop();
  timerRunning_ = false;
  if (counter) counter->cancel();
  // The card and picture of the current question stay visible; index_ - 1 is their array index.
  for (size_t j = 0; j < cards.size(); ++j) {
    if (int(j) == index_ - 1) continue;
    cards[j]->hide();
    pictures[j]->hide();
  }
}

}  // namespace varnelle::match
