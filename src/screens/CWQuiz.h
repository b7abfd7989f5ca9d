#pragma once
#include <QPointer>

#include "modules/quiz.h"
#include "screens/AppScene.h"

namespace varnelle {

// The common-words quiz: one word of each category (scene parameter `isFromMenu`: back leads home).
class CWQuiz : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;
  void destroy(const platform::SceneEvent& e) override;
  quiz::Quiz* engine() const { return engine_; }

 private:
  void back();
  QPointer<quiz::Quiz> engine_;
  QVariantMap params_;
};

}  // namespace varnelle
