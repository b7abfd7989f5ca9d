#pragma once
#include <QPointer>
#include <QVariantMap>

#include "modules/pickerGrid.h"
#include "platform/display.h"
#include "platform/widget.h"
#include "screens/AppScene.h"

namespace varnelle {

class NavBar;

// The chapter picker: the ten chapters of `lesson_id`, sent on by the mode of `FromMenu`
// or, in the challenge chain, to the last step of challenging a friend.
class Chapters : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;
  void destroy(const platform::SceneEvent& e) override;

  struct Item {
    QPointer<platform::Image> button, ring;
    QPointer<platform::Text> label, result;
  };
  const Item& item(int chapter) const { return items_[chapter]; }

 private:
  void onChapterTap(int chapter);
  void goBack();

  QString mode_;
  bool chain_ = false;
  int lesson_ = 1;
  QVariantMap params_;
  Item items_[11];
  QPointer<NavBar> bar_;
  QPointer<platform::widget::ScrollView> scroll_;
  pickerGrid::Choice choice_;
};

}  // namespace varnelle
