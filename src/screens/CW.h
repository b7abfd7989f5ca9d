#pragma once
#include <QPointer>

#include "screens/AppScene.h"

namespace varnelle {

// The common-word categories, one row each, by the practice keys' titles.
class CW : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
};

}  // namespace varnelle
