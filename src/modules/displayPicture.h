#pragma once
// The picture control of the sign-up and profile form: the round picture with its frame
// and caption; a touch opens the bottom panel with "Choose Avatar", "Choose From Gallery"
// and "Cancel", which lead to the avatar chooser and, through the photo library, to the
// crop overlay.
#include <QPointer>
#include <QString>

#include <functional>

#include "platform/display.h"
#include "platform/timer.h"
#include "utilities/utilsScreen.h"

namespace varnelle {

struct DisplayPictureOptions {
  QString fromScene = QStringLiteral("Signup");
  std::function<void(bool show)> callHideShow;  // the form's native fields
};

class displayPicture : public platform::Group {
  Q_OBJECT
 public:
  using Options = DisplayPictureOptions;
  // The photo library's answer is decoded at most this many pixels on its longer side:
  // enough to zoom into the framed part on any screen, small enough for a phone's memory.
  static constexpr int maxPhotoSide = 2048;

  static displayPicture* create(platform::Group* parent, const Options& options = {});

  // 0: the user's stored picture, 1: a picture made in this form, 2: the default avatar.
  int checkForImageNumber() const { return imageNumber_; }
  // After a crop or an avatar pick: the newest temporary picture takes the picture's place.
  void renewSlideView();
  void cleanUp();

  void openPanel();
  void closePanel();
  // A panel button by its id: "chooseAvatar", "Gallery" or "cancel".
  void choose(const QString& id);
  // The photo library's answer: a path, or empty when cancelled.
  void photoPicked(const QString& path);

  QPointer<platform::Group> picGrp;
  QPointer<platform::DisplayObject> picture;  // inside picGrp, under the frame
  QPointer<platform::Image> frame;
  QPointer<platform::Text> caption;
  QPointer<utils::Panel> panel;

 private:
  using Group::Group;
  void buildPicture();
  void buildPanel();
  Options options_;
  int imageNumber_ = 2;
  platform::TimerHandle pickTimer_;
};

}  // namespace varnelle
