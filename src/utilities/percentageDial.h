#pragma once
// The circular progress dial: two empty halves and two filled halves that turn about the
// dial's centre, so that the filled part grows clockwise from the top.
#include <QString>
#include <optional>

#include "platform/display.h"

namespace varnelle::percentageDial {

struct Options {
  double x = 0, y = 0;  // the dial's centre
  double size = 0;      // the diameter
  QString backFile;     // the empty left half, also turned into the right half
  QString leftDialFile, rightDialFile;
  std::optional<platform::Color> backColor, frontColor;  // tints of the empty and filled halves
};

class Dial : public platform::Group {
  Q_OBJECT
 public:
  explicit Dial(platform::Group* parent) : Group(parent) {}
  // Shows p percent, 0 to 100 (values outside are taken as the nearer end).
  void setPercent(double p);
  double percent() const { return percent_; }

  // Bottom to top.
  platform::Image* rightBack = nullptr;
  platform::Image* leftDial = nullptr;
  platform::Image* leftBack = nullptr;
  platform::Image* rightDial = nullptr;

 private:
  double percent_ = 0;
};

// The dial at 0 percent, in the parent (or on its own when there is none).
Dial* create(platform::Group* parent, const Options& options);

}  // namespace varnelle::percentageDial
