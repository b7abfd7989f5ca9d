#pragma once
#include <QPointer>

#include "screens/AppScene.h"

namespace varnelle {

// The score of the common-words quiz just taken; never stored.
class CWQuizResult : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  int score() const { return score_; }

 private:
  int score_ = 0;
};

}  // namespace varnelle
