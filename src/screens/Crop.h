#pragma once
#include <QImage>
#include <QPointer>

#include <map>

#include "modules/pictureCrop.h"
#include "platform/display.h"
#include "screens/AppScene.h"

namespace varnelle {

class NavBar;

// The crop overlay over the sign-up form: the picked photo inside the 320 × 320 frame,
// moved with one finger, zoomed and turned with two, turned by quarters with "Rotate", and
// saved as the form's next temporary picture with "Crop". Its parameter `img` is the
// decoded photo (a QImage).
class Crop : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void show(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;

  // The photo's place as it is shown, relative to the frame.
  pictureCrop::Placement placement() const;
  // The three endings: "Cross" or "back" write nothing; "Crop" saves the framed part.
  void finish(const QString& result);

  QPointer<platform::Group> cropGroup;
  QPointer<platform::PixmapObject> picture;
  QPointer<NavBar> bar;
  QImage photo;

 private:
  void buildFrame();
  void buildButtons();
  bool onTouch(platform::Event& e);
  void endGesture();

  struct Touch {
    double x = 0, y = 0;
  };
  bool focus_ = false;
  std::map<int, Touch> touches_;
  bool pinching_ = false;
  double startDistance_ = 0;
  double startXScale_ = 1, startYScale_ = 1;
  double startX_ = 0, startY_ = 0;
  bool closing_ = false;
};

}  // namespace varnelle
