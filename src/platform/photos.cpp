#include "platform/photos.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace platform::photos {

Decoded decode(const QString& path, int maxSide, int limitMiB) {
  Decoded out;
  QImageReader reader(path);
  reader.setAutoTransform(true);
  // The limit is the reader's own and applies to every image read on this thread at once;
  // it is put back afterwards, so other pictures keep the limit they had.
  const int previous = QImageReader::allocationLimit();
  QImageReader::setAllocationLimit(limitMiB);
  const QSize size = reader.size();
  if (!reader.canRead() || !size.isValid() || size.isEmpty()) {
    QImageReader::setAllocationLimit(previous);
    out.error = QStringLiteral("not a picture that can be read: %1").arg(reader.errorString());
    return out;
  }
  const int longest = std::max(size.width(), size.height());
  if (maxSide > 0 && longest > maxSide) {
    const double k = double(maxSide) / longest;
    reader.setScaledSize(
        QSize(std::max(1, int(std::lround(size.width() * k))), std::max(1, int(std::lround(size.height() * k)))));
  }
  QImage image;
  const bool read = reader.read(&image);
  QImageReader::setAllocationLimit(previous);
  if (!read || image.isNull()) {
    out.error = QStringLiteral("the picture cannot be decoded: %1").arg(reader.errorString());
    return out;
  }
  // A format that cannot scale while it decodes gives the whole picture: scale it here.
  if (maxSide > 0 && std::max(image.width(), image.height()) > maxSide)
    image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  out.image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return out;
}

}  // namespace platform::photos
