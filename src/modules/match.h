#pragma once
// The match engine: the ten words of a match record asked one after another as word
// pictures with four answer rows, each under the 10-second question timer. A right answer
// earns 10 points and a speed bonus; at the end the total goes to the backend, and the
// updated record opens the result screen. The rows keep the chapter quiz's touch protocol:
// a touch-down marks the answer, the next touch event ends the question, and the next one
// follows a second later.
#include <QJsonObject>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

#include "modules/chapterWords.h"
#include "modules/matchRecord.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "platform/transition.h"

namespace varnelle {
class Counter;
namespace timerDial {
class TimerDial;
}
}  // namespace varnelle

namespace varnelle::match {

inline constexpr int kQuestions = 10;
inline constexpr double kAdvanceMs = 1000;
inline constexpr double kSlideMs = 400;
inline constexpr std::array<double, 4> kPlaces{0.63, 0.71, 0.79, 0.87};

// The bonus for the seconds the timer shows at the touch: seconds / 2.5, rounded.
int bonusFor(int secondsLeft);
// 10 points and the bonus.
int pointsFor(int secondsLeft);

// Picture paths of the ten positions of a chapter, in question order, and their folder.
QStringList picturesOf(int chapter, const QList<int>& positions);

struct Options {
  QStringList imageSet;  // the ten pictures in question order
  QJsonObject params;    // the match record
  int lsnID = 1;         // the lesson
  matchRecord::Play play;
  double timerY = 0;  // where the question timer stands
};

class Match : public platform::Group {
  Q_OBJECT
 public:
  struct Row {
    platform::Group* group = nullptr;
    platform::RoundedRect* rect = nullptr;  // "CorrectAnswer" (row 1) or "WrongAnswer"
    platform::Text* english = nullptr;
    platform::Text* urdu = nullptr;
  };

  // Nothing for a chapter whose words cannot be read.
  static Match* create(platform::Group* parent, const Options& options);
  ~Match() override;

  // The running total for the killed-match file.
  void saveStateOnMatchKilled();
  // The quit question (top bar's back, back key).
  void onBckBtnRelease();
  // Pauses the question timer.
  void pause();
  // Submits the total.
  void onLastQRelease();
  // The screen is left: nothing of the match runs any more.
  void cleanUp();

  int index() const { return index_; }
  int total() const { return total_; }
  bool answered() const { return answered_; }
  bool listening() const { return listening_; }
  bool submitting() const { return submitting_; }
  bool counting() const;  // the 3-2-1-GO countdown runs
  const QString& matchId() const { return play_.matchId; }
  const std::array<Row, 4>& rows() const { return rows_; }
  int placeOf(int row) const { return places_.value(row - 1); }  // 1..4
  const chapterWords::Word& asked() const { return questions_[size_t(index_ - 1)]; }
  const chapterWords::Word& shownIn(int row) const { return shown_[size_t(row - 1)]; }

  platform::Text* progress = nullptr;
  timerDial::TimerDial* timer = nullptr;
  QPointer<Counter> counter;
  std::vector<platform::Image*> cards, pictures;

  // Where the user goes after a quit: the friend list when the match came from there.
  static QString returnScreen();

 private:
  explicit Match(platform::Group* parent) : Group(parent) {}
  bool build(const Options& options);
  void buildRows();
  void buildCards();
  void fill();
  void moveRows();
  void startQuestion();
  bool onRow(int row, platform::Event& e);
  void onTimeout();
  void endQuestion();
  void next();
  void startTimer();
  void stopTimer();
  void submit(bool quitting);
  // Runs a step now, or when the quit question has been answered "No".
  void whenNotAsking(std::function<void()> step);

  QJsonObject record_;
  matchRecord::Play play_;
  int lesson_ = 1;
  bool english_ = true, urdu_ = false;
  QStringList imageSet_;
  QList<chapterWords::Word> chapter_;
  std::vector<chapterWords::Word> questions_;
  std::array<Row, 4> rows_;
  std::array<chapterWords::Word, 4> shown_;
  QList<int> places_{1, 2, 3, 4};
  int index_ = 1, total_ = 0;
  bool answered_ = false, listening_ = false, questionEnded_ = false, ended_ = false;
  bool submitting_ = false, asking_ = false, timerRunning_ = false, resumeOnNo_ = false;
  std::function<void()> held_;
  platform::TimerHandle advance_;
};

// The engine on show; none between matches.
Match* current();

}  // namespace varnelle::match
