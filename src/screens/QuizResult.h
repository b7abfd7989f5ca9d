#pragma once
#include "screens/AppScene.h"

namespace varnelle {

// The score of the chapter quiz just taken, kept as the chapter's best when it beats the
// stored one; a re-test, a quiz of the wrong answers, another lesson or the home screen.
class QuizResult : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  int score() const { return score_; }

 private:
  int score_ = 0;
};

}  // namespace varnelle
