// One crop as the crop screen makes it: a photo from the library decoded (scaled as it is
// read), its centred square framed at 720 × 720 pixels with the crop mask, and saved as the
// form's PNG. One run per process, so that the process's peak memory is the crop's own;
// prints {"ms": decode + crop + save, "decode_ms", "crop_ms", "save_ms"} as one JSON line.
//
//   crop_save PHOTO OUT.png [MASK.png]
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

#include "modules/pictureCrop.h"
#include "platform/display.h"
#include "platform/photos.h"
#include "platform/storage.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: crop_save PHOTO OUT.png [MASK.png]\n");
    return 2;
  }
  const double pixelsPerUnit = 720.0 / varnelle::pictureCrop::frameSize;  // a 720 × 1280 screen
  QElapsedTimer t;
  t.start();
  const platform::photos::Decoded d = platform::photos::decode(QString::fromLocal8Bit(argv[1]), 2048);
  if (d.image.isNull()) {
    std::fprintf(stderr, "%s\n", qPrintable(d.error));
    return 1;
  }
  const qint64 decoded = t.nsecsElapsed();
  const QImage mask = argc > 3 ? platform::decodePicture(QString::fromLocal8Bit(argv[3])) : QImage();
  const auto placement = varnelle::pictureCrop::initialPlacement(d.image.width(), d.image.height());
  const QImage framed = varnelle::pictureCrop::crop(d.image, placement, mask, pixelsPerUnit);
  const qint64 cropped = t.nsecsElapsed();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!framed.save(&buffer, "PNG") || !platform::storage::writeFileAtomically(QString::fromLocal8Bit(argv[2]), png))
    return 1;
  const qint64 saved = t.nsecsElapsed();
  std::printf("{\"ms\": %.2f, \"decode_ms\": %.2f, \"crop_ms\": %.2f, \"save_ms\": %.2f}\n", saved / 1e6, decoded / 1e6,
              (cropped - decoded) / 1e6, (saved - cropped) / 1e6);
  return 0;
}
