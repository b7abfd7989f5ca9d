#pragma once
#include <QJsonValue>
#include <QPointer>
#include <QVariantMap>

#include "modules/pickerGrid.h"
#include "platform/display.h"
#include "platform/widget.h"
#include "screens/AppScene.h"

namespace varnelle {

class NavBar;
namespace percentageDial {
class Dial;
}

// The lesson picker: the 30 lessons in the mode of `FromMenu` ("Practice", "Quiz",
// "Results"), or as the challenge chain's overlay; in "Practice" mode also the lesson
// downloads and their progress.
class Lessons : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void show(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;
  void destroy(const platform::SceneEvent& e) override;

  // Shows a lesson's progress: the cover and its text become visible, the dial takes the
  // value, and the number 100 hides the cover again (the text "100" keeps it showing).
  void setPercentofLesson(int lesson, const QJsonValue& value);
  // The dial back at 0 and the cover hidden.
  void clearLesson(int lesson);
  void DownloadAllLessons();

  QString mode() const { return mode_; }
  bool inChallengeChain() const { return chain_; }
  // The current screen in "Practice" mode.
  bool isCurrentPractice() const;

  struct Item {
    QPointer<platform::Image> button, ring, cover;
    QPointer<percentageDial::Dial> dial;
    QPointer<platform::Text> label, percentText;
  };
  const Item& item(int lesson) const { return items_[lesson]; }
  platform::widget::ScrollView* scroll() const { return scroll_; }

 private:
  void onLessonTap(int lesson);
  void offerDownload(int lesson);
  void goBack();
  void showQueueAgain();

  QString mode_;
  bool chain_ = false;
  QVariantMap params_;
  Item items_[31];
  QPointer<NavBar> bar_;
  QPointer<platform::widget::ScrollView> scroll_;
  pickerGrid::Choice choice_;
};

}  // namespace varnelle
