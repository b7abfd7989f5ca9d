#pragma once
// The share preview: the screen capture "Screen_Captured.png" fitted into 280 × 280 in
// a frame, saved at once as "share.png", the picture that is shared. It drops in from the
// top and goes back up.
#include <optional>

#include "platform/display.h"
#include "platform/transition.h"

namespace varnelle::sharing {

class Preview : public platform::Group {
  Q_OBJECT
 public:
  // Moves the preview from the start to the end position (its y) in 500 ms, in-out bounce.
  void showWithTrans(std::optional<double> start = std::nullopt, std::optional<double> end = std::nullopt);
  // Moves it back to the start position given to showWithTrans (-400 when none was given)
  // in 250 ms, removed at the end when asked.
  void hide(bool remove);

  platform::Image* picture = nullptr;  // the fitted capture; its top edge is the origin
  platform::Rect* stroke = nullptr;    // its 7 wide edge
  platform::Rect* frame = nullptr;     // 10 wider and higher, behind it

 private:
  using Group::Group;
  friend Preview* create(platform::Group* parent);
  std::optional<double> start_;
  platform::TweenHandle move_;
};

// Builds the preview in the parent from the capture and saves "share.png" beside it; nothing when there is no capture
// or it cannot be saved.
Preview* create(platform::Group* parent = nullptr);

}  // namespace varnelle::sharing
