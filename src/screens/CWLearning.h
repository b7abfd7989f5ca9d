#pragma once
#include <QPointer>

#include "modules/learning.h"
#include "screens/AppScene.h"

namespace varnelle {

// The word cards of one common-word category (scene parameters `id`, `English`, `Urdu`).
class CWLearning : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;
  void destroy(const platform::SceneEvent& e) override;
  learning::Deck* deck() const { return deck_; }

 private:
  QPointer<learning::Deck> deck_;
};

}  // namespace varnelle
