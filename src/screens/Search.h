#pragma once
#include <QPointer>

#include "modules/wordLookup.h"
#include "platform/widget.h"
#include "screens/AppScene.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/textField.h"

namespace varnelle {

// The search over the English meanings of lesson 1 and the lessons on the device (scene parameter `wordsLetter`: a text
// to search at once).
class Search : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;
  const QList<wordLookup::Hit>& hits() const { return hits_; }
  AppTextField* field() const { return field_; }
  InformationText* info() const { return info_; }
  void search(const QString& text);

 private:
  void open(const wordLookup::Hit& hit);
  void leave();
  QPointer<AppTextField> field_;
  QPointer<platform::widget::ScrollView> list_;
  QPointer<InformationText> info_;
  QList<wordLookup::Hit> hits_;
  QString text_;
  bool left_ = false;
};

}  // namespace varnelle
