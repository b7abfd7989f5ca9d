#pragma once
#include <QPointer>

#include "modules/learning.h"
#include "screens/AppScene.h"
#include "utilities/NavBar.h"

namespace varnelle {

// The bookmarked words as cards to swipe through, from the bookmark chosen in the list.
class BookmarkWord : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;
  void destroy(const platform::SceneEvent& e) override;
  void onBackGroundApp() override;
  learning::Deck* deck() const { return deck_; }
  NavBar* bar() const { return bar_; }

 private:
  QPointer<learning::Deck> deck_;
  QPointer<NavBar> bar_;
};

}  // namespace varnelle
