#pragma once
#include <QPointer>

#include "platform/display.h"
#include "platform/timer.h"
#include "screens/AppScene.h"

namespace varnelle {

// The launch picture; it moves on to the home screen by itself.
class Splash : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void show(const platform::SceneEvent& e) override;
  void destroy(const platform::SceneEvent& e) override;

 private:
  void moveOn();
  QPointer<platform::Image> picture_;
  platform::TimerHandle timer_;
};

}  // namespace varnelle
