#pragma once
// The palette `COLORS`: red, green and blue as exact multiples of 1/255, with an optional alpha.
#include "platform/display.h"

namespace varnelle {

struct Palette {
  static constexpr platform::Color of(int r, int g, int b, double a = 1) {
    return {r / 255.0, g / 255.0, b / 255.0, a};
  }
  platform::Color red = of(103, 29, 29);
  platform::Color blue = of(63, 70, 89);
  platform::Color green = of(45, 103, 29);
  platform::Color skin = of(216, 206, 185);
  platform::Color lightSkin = of(245, 237, 219);
  platform::Color brightSkin = of(250, 242, 224);
  platform::Color graySkin = of(139, 130, 106);
  platform::Color barBack = of(230, 222, 200, 0.9);
};

inline const Palette COLORS{};

}  // namespace varnelle
