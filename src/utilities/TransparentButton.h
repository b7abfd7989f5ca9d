#pragma once
// The row background: a translucent box with a thin line above and below it, put behind
// list rows and panels. It takes no touches.
#include <optional>

#include "platform/display.h"

namespace varnelle {

struct TransparentButtonOptions {
  std::optional<double> width;  // _W when not given
  double height = 33;
  double borderWidth = 1;
  // Both lines; white at 80% opacity when not given.
  std::optional<platform::Paint> gradient;
};

class TransparentButton : public platform::Group {
  Q_OBJECT
 public:
  using Options = TransparentButtonOptions;
  // The group is centred on the box and is height + 2 × borderWidth high.
  static TransparentButton* create(platform::Group* parent, const Options& options = {});

  void setBackgroundColor(const platform::Color& color);
  void setBorderColor(const platform::Paint& paint);

  platform::Rect* rect = nullptr;
  platform::Rect* upperLine = nullptr;
  platform::Rect* bottomLine = nullptr;

 private:
  using Group::Group;
};

}  // namespace varnelle
