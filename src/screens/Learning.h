/*
 * Builds a card deck, a test button and a title bar in `create`, then passes leaving, destruction
 * and backgrounding on to the deck.
 */
#pragma once
#include <QPointer>

#include "modules/learning.h"
#include "screens/AppScene.h"
#include "utilities/newButton.h"

namespace varnelle {

class NavBar;

// The word cards of the chapter that `lesson_id` and `chp_id_learing` name.
class Learning : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;
  void destroy(const platform::SceneEvent& e) override;
  void onBackGroundApp() override;

  learning::Deck* deck() const { return deck_; }
  newButton::Button* takeTest() const { return takeTest_; }

 private:
  // A QPointer reads null once its object is deleted, so `deck()` and `takeTest()` can return
  // null.
  QPointer<learning::Deck> deck_;
  QPointer<newButton::Button> takeTest_;
  QPointer<NavBar> bar_;
};

}  // namespace varnelle
