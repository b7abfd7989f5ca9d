#pragma once
// A user's photo in a round frame, with a name line and a score line.
#include <QVariant>
#include <optional>

#include "platform/display.h"
#include "utilities/downloadUserPhotos.h"

namespace varnelle {

struct CircledAvatarOptions {
  std::optional<QString> name;  // no name line without it
  double nameFontSize = 12;
  double nameX = 0, nameY = 80;  // from the avatar's centre; nameY is scaled with the photo
  double anchorX = 0.5, anchorY = 0.5;
  std::optional<double> score;  // the line "Score: <score>"; empty without it
};

struct CircledAvatarPhotoOptions {
  double scale = 0.6;  // of the photo and its frame
  // Behind the photo, cut round like it; its size before the scale.
  QString backPicture = QStringLiteral("assets/images/lesson_btn.png");
  double backSize = 118;
  QString fileURL;
  std::optional<int> photoTag;
  QString photoName = QStringLiteral("guest");
  std::optional<double> size;
  std::function<void(const downloadUserPhotos::Location&)> onComplete;
};

class CircledAvatar : public platform::Group {
  Q_OBJECT
 public:
  using Options = CircledAvatarOptions;
  using PhotoOptions = CircledAvatarPhotoOptions;
  static CircledAvatar* create(platform::Group* parent, const Options& options = {}, const PhotoOptions& photo = {});

  // A text becomes the name, when there is a name line; anything else is ignored.
  void setText(const QVariant& text);
  void setFillColorText(const platform::Color& color);

  platform::Group* frameGroup = nullptr;  // the back, the photo and the frame, at the photo scale
  platform::Image* back = nullptr;
  downloadUserPhotos::PhotoGroup* photo = nullptr;
  platform::Image* frame = nullptr;
  platform::Text* score = nullptr;
  // The two lines (they hide the display name `name` of DisplayObject on purpose: these
  // are the names other screens use).
  platform::Text* name = nullptr;  // none without a name

 private:
  using Group::Group;
};

}  // namespace varnelle
