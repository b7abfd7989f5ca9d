#pragma once
#include <QPointer>

#include "modules/chapterWords.h"
#include "screens/AppScene.h"
#include "utilities/utilsScreen.h"

namespace varnelle {

// One word found by the search (scene parameters `wordsLetter`, `chapter`, `id`): its card, sound, bookmark and share.
class SearchWord : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;
  void destroy(const platform::SceneEvent& e) override;
  void onBackGroundApp() override;
  utils::TouchButton* bookmarkButton() const { return bookmark_; }
  utils::TouchButton* soundButton() const { return sound_; }
  bool hasWord() const { return found_; }

 private:
  void buildCard();
  void playSound();
  void stopSound();
  void toggleBookmark();
  QString text_;
  int lesson_ = 1, number_ = 1;
  bool found_ = false;
  chapterWords::Word word_;
  QPointer<utils::TouchButton> bookmark_, sound_;
};

}  // namespace varnelle
