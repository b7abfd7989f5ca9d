/*
 * Declares the bookmark list screen: a search field, a scrolling list and an info text, with the
 * row count readable from outside.
 */
#pragma once
#include <QPointer>

#include "platform/widget.h"
#include "screens/AppScene.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/textField.h"

namespace varnelle {

// The bookmarked words, narrowed by the whole-word filter of the search field.
class BookMark : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;
  int rowCount() const { return rows_; }
  AppTextField* field() const { return field_; }
  InformationText* info() const { return info_; }

 private:
  void fill();
  void leave();
  // Qt clears a QPointer when its object is deleted, so field(), list_ and info() can turn null.
  QPointer<AppTextField> field_;
  QPointer<platform::widget::ScrollView> list_;
  QPointer<InformationText> info_;
  int rows_ = 0;
  bool left_ = false;
};

}  // namespace varnelle
