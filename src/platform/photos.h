#pragma once
// The photo library: the picker, and the decoding of a picked photo. A photo is outside
// input: any file may come back from the picker, so it is decoded under a size limit,
// turned upright by its orientation tag and scaled down as it is read.
#include <QImage>
#include <QString>

#include <functional>

namespace platform::photos {

// Opens the photo library. `done` gets the full path of the picked photo, or an empty
// text when the user cancelled; it is called once, on the app's thread, never before
// pick returns.
void pick(std::function<void(const QString& path)> done);
// Whether a pick is waiting for the user.
bool picking();

struct Decoded {
  QImage image;   // null when the file could not be read
  QString error;  // why, for the log; empty on success
};
// Reads a picture file with Qt's image allocation limit (`limitMiB`), turned upright by
// its EXIF orientation and scaled so that neither side exceeds `maxSide` pixels (scaled
// while it is decoded where the format allows it, so a huge photo never lies in memory
// whole).
Decoded decode(const QString& path, int maxSide, int limitMiB = 256);

}  // namespace platform::photos
