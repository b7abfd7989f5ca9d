#pragma once
#include <QPointer>

#include "modules/quiz.h"
#include "screens/AppScene.h"

namespace varnelle {

// The quiz of chapter `chp_id_test` of lesson `lesson_id`: the whole chapter, or with
// `WrongQuestions` 1 the words answered wrongly in the quiz before.
class Quiz : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;
  void destroy(const platform::SceneEvent& e) override;
  quiz::Quiz* engine() const { return engine_; }

 private:
  QPointer<quiz::Quiz> engine_;
};

}  // namespace varnelle
