#pragma once
// The chapter quiz: for every asked word of a chapter, which of four meanings belongs to
// its picture. Four answer slots, slot 1 the right one, stand on four places that are
// shuffled for every question; a touch-down marks the answer, the next touch event locks
// the rows and the next question follows a second later.
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <vector>

#include "modules/chapterWords.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "platform/transition.h"
#include "utilities/utilsScreen.h"

namespace varnelle::quiz {

inline constexpr double kAdvanceMs = 1000;
inline constexpr double kSlideMs = 400;
// The heights of the four places, from the top, in parts of the content height.
inline constexpr std::array<double, 4> kPlaces{0.63, 0.71, 0.79, 0.87};
// Where slots 2, 3 and 4 take their distractor in the distractor order; a slot whose
// row is the asked word takes the next place.
inline constexpr std::array<int, 3> kDistractorPlaces{9, 17, 13};

// Where a card waits off the screen, to the right and to the left.
double rightOff();
double leftOff();
// An answer text before it is fitted to its row: English in FONT1 at 16, Urdu in FONT_Urdu at 20.
platform::TextOptions answerText(bool english, const QString& text = {});
// The cards and the word pictures of the questions in order, the first in the middle and
// the others waiting, hidden, off the right edge.
void layCards(platform::Group* parent, const QStringList& pictureList, platform::Folder folder,
              std::vector<platform::Image*>& cards, std::vector<platform::Image*>& pictures);
// Puts a word's meanings into a row's two texts, each at the size it fits the row at.
void fitAnswer(platform::Text* english, platform::Text* urdu, const chapterWords::Word& word, double urduHeight);

// The lesson-local ids that a quiz of chapter 1..10 asks, ascending: the whole chapter, or
// those ids of the wrong-answer list that belong to it.
QList<int> questionIds(int lesson, int chapter, bool wrongAnswersOnly, const QList<int>& wrongList);

class Quiz : public platform::Group {
  Q_OBJECT
 public:
  struct Slot {
    platform::Group* group = nullptr;
    platform::RoundedRect* row = nullptr;  // tagged "CorrectAnswer" (slot 1) or "WrongAnswer"
    platform::Text* english = nullptr;
    platform::Text* urdu = nullptr;
  };

  // Reads `lesson_id`, `chp_id_test`, `WrongQuestions` and `testYourKnowledge`, and
  // builds the quiz with one picture per asked word, in ascending id order.
  static Quiz* create(platform::Group* parent, const QStringList& pictures);
  // The common-words quiz: one word of each category, which are also the distractors;
  // their pictures tinted. After the last question the result opens with the parameters.
  static Quiz* createCommonWords(platform::Group* parent, const QList<chapterWords::Word>& words,
                                 const QVariantMap& params);
  ~Quiz() override;

  // Ends the quiz and goes back to the chapter picker.
  void onBckBtnRelease();
  // The screen is left: only the current question stays and nothing more follows.
  void cleanUp();
  // The rows answer nothing more and the pending advance is dropped.
  void stop();

  int index() const { return index_; }  // the question on show, from 1
  int count() const { return int(questions_.size()); }
  bool answered() const { return answered_; }
  bool listening() const { return listening_; }
  const std::array<Slot, 4>& answerSlots() const { return slots_; }
  // Slot s (1..4) stands on place placeOf(s) (1..4).
  int placeOf(int slot) const { return places_.value(slot - 1); }
  const chapterWords::Word& asked() const { return questions_[order_[index_ - 1] - 1]; }
  const chapterWords::Word& shownIn(int slot) const { return shown_[size_t(slot - 1)]; }
  platform::Text* counter = nullptr;
  utils::TouchButton* shareButton = nullptr;
  std::vector<platform::Image*> cards, pictures;

 private:
  explicit Quiz(platform::Group* parent) : Group(parent) {}
  void build(const QStringList& pictures, bool wrongOnly);
  void readSettings();
  void chooseQuestions(const QStringList& pictures, bool wrongOnly);
  void shuffleOrders(bool wrongOnly);
  void buildSlots();
  void buildCounter();
  void buildCards();
  void fill();
  void show();
  bool onRow(int slot, platform::Event& e);
  void advance();
  void moveSlots();
  // Decodes the pictures of the question on show and the next one ahead (when the quiz is
  // built and once each slide has ended), and lets the picture of a question long passed go.
  void keepNear();
  // The device pixels the picture of question j (from 1) is drawn at.
  QSize drawnPixels(int j) const;
  // Lets the picture of question j + 1, past and off the screen, go (once).
  void retire(size_t j);

  int lesson_ = 1, chapter_ = 1;
  bool english_ = true;
  bool commonWords_ = false;
  QVariantMap params_;
  platform::Folder folder_ = platform::Folder::Resource;
  QList<chapterWords::Word> rows_;       // the chapter: the pool of distractors
  QList<chapterWords::Word> questions_;  // the asked words, ascending id
  QList<int> order_, distractors_, places_;
  QStringList pictureList_;    // in question order
  std::vector<bool> retired_;  // per question: its picture let go
  std::array<Slot, 4> slots_;
  std::array<chapterWords::Word, 4> shown_;
  int index_ = 1;
  bool answered_ = false, listening_ = false, ended_ = false;
  platform::TimerHandle advance_;
};

}  // namespace varnelle::quiz
