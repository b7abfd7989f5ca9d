#pragma once
#include "screens/AppScene.h"

namespace varnelle {

// The best stored result of chapter `chp_id_result` of lesson `lesson_id`, with a re-test.
class Result : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;

 private:
  void reTest();
};

}  // namespace varnelle
