#include "modules/quiz.h"

#include <algorithm>
#include <memory>

#include "app.h"
#include "modules/iconButton.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/colors.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"
#include "utilities/wordNumbering.h"

namespace varnelle::quiz {
using namespace platform;

QList<int> questionIds(int lesson, int chapter, bool wrongAnswersOnly, const QList<int>& wrongList) {
  QList<int> ids;
  if (lesson < 1 || lesson > words::kLessons || chapter < 1 || chapter > 10) return ids;
  const int first = words::localId(lesson, chapter, 1),
            last = words::localId(lesson, chapter, words::wordsPerChapter(lesson));
  if (!wrongAnswersOnly) {
    for (int id = first; id <= last; ++id) ids << id;
    return ids;
  }
  for (int id : wrongList)
    if (id >= first && id <= last && !ids.contains(id)) ids << id;
  std::sort(ids.begin(), ids.end());
  return ids;
}

double rightOff() { return 1.5 * app().W + 20; }
double leftOff() { return -(app().W / 2 + 20); }

TextOptions answerText(bool english, const QString& text) {
  TextOptions o;
  o.text = text;
  o.font = english ? app().FONT1 : app().FONT_Urdu;
  o.fontSize = english ? 16 : 20;
  o.align = Align::Center;
  return o;
}

void layCards(Group* parent, const QStringList& pictureList, Folder folder, std::vector<Image*>& cards,
              std::vector<Image*>& pictures) {
  // A card and picture that wait off the screen are hidden until they slide in, so that
  // nothing draws them (nor decodes the picture) before its question. The pictures lie
  // above every card.
  const AppState& a = app();
  for (qsizetype j = 0; j < pictureList.size(); ++j) {
    auto* card = new Image(parent, QStringLiteral("assets/images/card.png"), Folder::Resource, 0.92 * a.W, 0.32 * a.H);
    card->name = QStringLiteral("card");
    card->setPosition(j == 0 ? a.w : rightOff(), 0.38 * a.H);
    card->setVisible(j == 0);
    cards.push_back(card);
  }
  for (qsizetype j = 0; j < pictureList.size(); ++j) {
    auto* picture = chapterWords::newWordPicture(parent, pictureList[j], folder);
    picture->name = QStringLiteral("arabicWord");
    picture->setPosition(j == 0 ? a.w : rightOff(), 0.38 * a.H);
    picture->setVisible(j == 0);
    pictures.push_back(picture);
  }
}

void fitAnswer(Text* english, Text* urdu, const chapterWords::Word& word, double urduHeight) {
  // Each text at the size it fits its row at, from 16 (English) or 20 points (Urdu) down;
  // an Urdu word with tall letters is also kept inside its row's height.
  const double width = 0.9 * app().W;
  const TextOptions eo = answerText(true, word.Meaning);
  TextOptions uo = answerText(false, word.UrduMeaning);
  uo.fontSize = utils::fitText(uo, utils::FitLimit::Width, width).fontSize;
  english->setText(eo.text);
  english->setFontSize(utils::fitText(eo, utils::FitLimit::Width, width).fontSize);
  urdu->setText(uo.text);
  urdu->setFontSize(utils::fitText(uo, utils::FitLimit::Height, urduHeight).fontSize);
}

Quiz* Quiz::create(Group* parent, const QStringList& pictures) {
  auto* q = new Quiz(parent);
  q->name = QStringLiteral("quiz");
  q->readSettings();
  q->folder_ = chapterWords::folderOf(q->lesson_);
  q->rows_ = chapterWords::read(q->lesson_, q->chapter_);
  const bool wrongOnly = app().updateData->getValue(keys::wrongQuestions).toInt(0) == 1;
  q->chooseQuestions(pictures, wrongOnly);
  q->build(pictures, wrongOnly);
  return q;
}

Quiz* Quiz::createCommonWords(Group* parent, const QList<chapterWords::Word>& words, const QVariantMap& params) {
  // The wrong answers of this quiz start from nothing, before anything else.
  app().wrongQ.clear();
  auto* q = new Quiz(parent);
  q->name = QStringLiteral("quiz_CW");
  q->commonWords_ = true;
  q->params_ = params;
  q->english_ = app().updateData->getValue(keys::testYourKnowledge).toInt(1) != 0;
  q->rows_ = q->questions_ = words;
  QStringList pictures;
  for (const chapterWords::Word& w : words) pictures << QStringLiteral("assets/images/CommonWords/%1.png").arg(w.Id);
  q->build(pictures, false);
  return q;
}

Quiz::~Quiz() {
  // The pictures are not kept for the next quiz: a chapter's take tens of megabytes.
  for (const QString& p : pictureList_) Image::forget(p, folder_);
  ended_ = true;
  timer::cancel(advance_);
}

void Quiz::build(const QStringList& pictureList, bool wrongOnly) {
  shuffleOrders(wrongOnly);
  // The first questions' pictures, the largest and the longest to decode (they are scaled
  // down as they are), decode on the pool first, while the rows and their texts are built;
  // then the quiz's own pictures, so that its first frame finds them all ready.
  for (int j = 1; j <= count(); ++j) pictureList_ << pictureList[order_[j - 1] - 1];
  keepNear();
  Image::preload({QStringLiteral("assets/images/card.png"), QStringLiteral("assets/images/lesson_btn_outline.png"),
                  QStringLiteral("assets/images/share-icon.png"), QStringLiteral("assets/images/NavBar/back-btn.png")});
  buildSlots();
  moveSlots();
  buildCounter();
  // The share shows the card and the counter, not the answers.
  shareButton = newShareButton(this, app().H - 24, 0.55 * app().H);
  if (count() > 0) fill();
  // This quiz's wrong answers start from nothing (a wrong-answers round has taken its ids).
  if (!commonWords_) app().wrongQ.clear();
  buildCards();
  for (Slot& s : slots_) s.group->toFront();
  listening_ = count() > 0;
}

void Quiz::readSettings() {
  UpdateData* store = app().updateData;
  lesson_ = store->getValue(keys::lessonId).toInt(1);
  chapter_ = store->getValue(keys::chpIdTest).toInt(1);
  english_ = store->getValue(keys::testYourKnowledge).toInt(1) != 0;
}

void Quiz::chooseQuestions(const QStringList& pictureList, bool wrongOnly) {
  // Each question needs its picture.
  const QList<int> ids = questionIds(lesson_, chapter_, wrongOnly, app().wrongQ);
  for (const chapterWords::Word& w : rows_)
    if (ids.contains(w.Id) && questions_.size() < pictureList.size()) questions_ << w;
}

void Quiz::shuffleOrders(bool wrongOnly) {
  // A round of wrong answers asks them in the order they were missed.
  for (int i = 1; i <= count(); ++i) order_ << i;
  for (int i = 1; i <= int(rows_.size()); ++i) distractors_ << i;
  places_ = {1, 2, 3, 4};
  // One seeding for every order of the quiz and the first question's distractors (fill):
  // reseeded within the same second, the question order and the distractor order of a
  // chapter would be one permutation.
  utils::reseedRandom();
  utils::shuffleTableOn(places_);
  if (!wrongOnly) utils::shuffleTableOn(order_);
  utils::shuffleTableOn(distractors_);
}

void Quiz::buildSlots() {
  // Four answer rows, in the language of `testYourKnowledge`; the first holds the answer.
  const AppState& a = app();
  QPointer<Quiz> self(this);
  for (int s = 0; s < 4; ++s) {
    Slot& slot = slots_[size_t(s)];
    slot.group = new Group(this);
    slot.row = new RoundedRect(slot.group, 0, 0, 0.9 * a.W, 0.06 * a.H, 8);
    slot.row->name = s == 0 ? QStringLiteral("CorrectAnswer") : QStringLiteral("WrongAnswer");
    slot.row->setFill(COLORS.blue);
    slot.english = new Text(slot.group, answerText(true));
    slot.english->setTextColor(COLORS.skin);
    slot.english->setVisible(english_);
    slot.urdu = new Text(slot.group, answerText(false));
    slot.urdu->setTextColor(COLORS.skin);
    slot.urdu->setVisible(!english_);
    slot.row->addEventListener(QStringLiteral("touch"),
                               [self, s](Event& e) { return self ? self->onRow(s + 1, e) : false; });
  }
}

void Quiz::buildCounter() {
  // The circle stands 40 units above the card's top edge, but never under the top bar: on
  // a short content area (an iPad's) it comes down onto the card's edge instead.
  const AppState& a = app();
  const double cardTop = 0.38 * a.H - 0.16 * a.H;
  constexpr double kCircle = 74, kBarHeight = 37;
  const double circleY = std::max(cardTop - 40, kBarHeight + kCircle / 2 + 1);
  auto* circle =
      new Image(this, QStringLiteral("assets/images/lesson_btn_outline.png"), Folder::Resource, kCircle, kCircle);
  circle->name = QStringLiteral("counterCircle");
  circle->setPosition(a.w, circleY);
  TextOptions lo;
  lo.text = QStringLiteral("Question");
  lo.font = a.FONT1;
  lo.fontSize = 11;
  auto* label = new Text(this, lo);
  label->setPosition(a.w, circleY - 8);
  label->setTextColor(COLORS.red);
  lo.text = QStringLiteral("%1/%2").arg(std::min(1, count())).arg(count());
  lo.fontSize = 13;
  counter = new Text(this, lo);
  counter->name = QStringLiteral("counter");
  counter->setPosition(a.w, circleY + 8);
  counter->setTextColor(COLORS.red);
}

void Quiz::buildCards() {
  // The cards and the pictures in question order, the first in the middle. A picture takes
  // its pixels when it is first drawn; the nearest are decoded ahead.
  const Folder folder = folder_;
  layCards(this, pictureList_, folder, cards, pictures);
  retired_.assign(pictures.size(), false);
  // The common words' pictures are drawn in white, to be tinted.
  if (commonWords_)
    for (auto* picture : pictures) picture->setTint(COLORS.red);
}

void Quiz::moveSlots() {
  const AppState& a = app();
  for (int s = 0; s < 4; ++s) {
    Slot& slot = slots_[size_t(s)];
    slot.group->setPosition(a.w, kPlaces[size_t(places_[s] - 1)] * a.H);
    slot.row->setFill(COLORS.blue);
  }
}

// The distractors, the right answer, and every text made to fit its row. The distractor
// order goes on from the seeding of the caller, which has just shuffled the places.
void Quiz::fill() {
  utils::shuffleTableOn(distractors_);
  const chapterWords::Word& word = asked();
  shown_[0] = word;
  auto rowAt = [&](int place) -> const chapterWords::Word* {
    return place >= 1 && place <= int(distractors_.size()) ? &rows_[distractors_[place - 1] - 1] : nullptr;
  };
  for (int s = 0; s < 3; ++s) {
    const chapterWords::Word* w = rowAt(kDistractorPlaces[size_t(s)]);
    if (!w || w->Id == word.Id) w = rowAt(kDistractorPlaces[size_t(s)] + 1);
    shown_[size_t(s + 1)] = w ? *w : chapterWords::Word{};
  }
  for (int s = 0; s < 4; ++s) {
    Slot& slot = slots_[size_t(s)];
    fitAnswer(slot.english, slot.urdu, shown_[size_t(s)], slot.row->height() - 4);
  }
}

void Quiz::show() {
  if (index_ > count()) {
    ended_ = true;
    listening_ = false;
    if (commonWords_)
      utils::goForward(screens::commonWordsQuizResult, params_);
    else
      utils::goForward(screens::quizResult);
    return;
  }
  utils::reseedRandom();
  utils::shuffleTableOn(places_);
  moveSlots();
  fill();
  counter->setText(QStringLiteral("%1/%2").arg(index_).arg(count()));
  // The next card waits to the right; the last one is on its way out to the left.
  const size_t i = size_t(index_ - 1);
  if (i + 1 < cards.size()) {
    cards[i + 1]->setX(rightOff());
    pictures[i + 1]->setX(rightOff());
  }
  answered_ = false;
  listening_ = true;
}

bool Quiz::onRow(int slot, Event& e) {
  if (!listening_ || ended_) return false;
  if (!answered_) {
    if (e.phase != TouchPhase::Began) return true;
    slots_[size_t(slot - 1)].row->setFill(COLORS.red);
    slots_[0].row->setFill(COLORS.green);
    if (slot != 1) app().wrongQ << asked().Id;
    answered_ = true;
    return true;
  }
  // The touch after the answer locks the rows; the next question comes a second later.
  listening_ = false;
  QPointer<Quiz> self(this);
  advance_ = timer::after(kAdvanceMs, [self] {
    if (self && !self->ended_) self->advance();
  });
  return true;
}

void Quiz::advance() {
  const AppState& a = app();
  const size_t i = size_t(index_ - 1);
  Tween out;
  out.x = leftOff();
  out.time = kSlideMs;
  out.easing = Easing::OutExpo;
  transition::to(cards[i], out);
  // Once off the screen, the question's picture is let go at once: it never comes back,
  // and its pixels and its copy at the device size would otherwise stay through the next
  // question and its slide. The picture after the new question decodes then, not during
  // the slide, where the pictures of both questions and their moving copies are held.
  QPointer<Quiz> self(this);
  Tween gone = out;
  gone.onComplete = [self, i](DisplayObject*) {
    if (!self) return;
    self->retire(i);
    // A quiz that has ended (left by the back key, or past its last question) decodes nothing more.
    if (!self->ended_) self->keepNear();
  };
  transition::to(pictures[i], gone);
  if (i + 1 < cards.size()) {
    Tween in = out;
    in.x = a.w;
    cards[i + 1]->show();
    pictures[i + 1]->show();
    transition::to(cards[i + 1], in);
    transition::to(pictures[i + 1], in);
  }
  ++index_;
  show();
}

void Quiz::keepNear() {
  const Folder folder = folder_;
  // The question on show and the next one decoded ahead, each at no more pixels than it is
  // drawn at: the files hold more.
  for (int j = index_; j <= std::min(index_ + 1, count()); ++j)
    Image::preload({pictureList_[j - 1]}, folder, drawnPixels(j));
  // The picture of the question before the last one has left the screen: let go, if its
  // slide did not end (a slide cut short ends nothing).
  if (index_ - 2 >= 1) retire(size_t(index_ - 3));
}

QSize Quiz::drawnPixels(int j) const {
  if (size_t(j - 1) < pictures.size()) return pictures[size_t(j - 1)]->devicePixels();
  // Before the cards are laid (the first pictures decode while the rows are built), a
  // picture laid as its card will lay it tells the size.
  const std::unique_ptr<Image> probe(chapterWords::newWordPicture(nullptr, pictureList_[j - 1], folder_));
  return probe->devicePixels();
}

void Quiz::retire(size_t j) {
  // A picture whose question is past never comes back: a fresh copy stands in its place,
  // hidden and without its pixels, with its card hidden too.
  if (j >= pictures.size() || j >= retired_.size() || retired_[j]) return;
  retired_[j] = true;
  const Folder folder = folder_;
  cards[j]->hide();
  Image*& old = pictures[j];
  auto* fresh = new Image(this, old->path(), folder, old->width(), old->height());
  fresh->name = old->name;
  if (commonWords_) fresh->setTint(COLORS.red);
  fresh->setScales(old->xScale(), old->yScale());
  fresh->setPosition(old->x(), old->y());
  fresh->hide();
  old->removeSelf();
  old = fresh;
  Image::forget(pictureList_[qsizetype(j)], folder);
}

void Quiz::onBckBtnRelease() {
  stop();
  utils::goBack(screens::chapters);
}

void Quiz::stop() {
  listening_ = false;
  ended_ = true;
  timer::cancel(advance_);
}

void Quiz::cleanUp() {
  stop();
  for (size_t j = 0; j < cards.size(); ++j) {
    if (int(j) == index_ - 1) continue;
    cards[j]->hide();
    pictures[j]->hide();
  }
}

}  // namespace varnelle::quiz
