#pragma once
// The crop of a picked photo: the part of the photo that stands inside the crop frame, as
// the crop screen shows it (moved, zoomed and turned over a white ground), clipped by the
// crop mask, and the names of the pictures a form makes.
#include <QImage>
#include <QString>

namespace varnelle::pictureCrop {

// The crop frame, in content units.
inline constexpr double frameSize = 320;

// Where the photo stands relative to the frame: its centre's offset from the frame's
// centre, its size at scale 1, its scale and its turn (degrees, clockwise), in content units.
struct Placement {
  double dx = 0, dy = 0;
  double width = 0, height = 0;
  double scale = 1;
  double rotation = 0;
};

// The size at which a photo of w × h pixels is first shown: its shorter side fills the frame.
Placement initialPlacement(int w, int h);

// The framed part at `pixelsPerUnit` (a square of frameSize × pixelsPerUnit pixels), the
// mask's alpha applied (a null mask keeps the whole square).
QImage crop(const QImage& photo, const Placement& placement, const QImage& mask, double pixelsPerUnit);

// The temporary picture of the picture counter's value n: "temporaryPicture.png" for 1 or
// less, "temporaryPicture<n>.png" from 2.
QString temporaryPictureName(int n);

}  // namespace varnelle::pictureCrop
