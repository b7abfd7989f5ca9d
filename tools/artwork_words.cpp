// The pictures of the common words' word cards: each word of the table in its
// Arabic, drawn as the lesson word pictures draw theirs.

#include "artwork.h"

#include "fonts.h"
#include "media.h"
#include "tables.h"

#include <QDir>
#include <QPainter>

namespace varnelle::artwork {

QImage renderCommonWordPicture(const QString& arabic, int scale) {
  const QSize pixels = (kWordCardPictureSize * scale).toSize();
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The lesson word picture's outline is in its own 880 x 460 pixels.
  painter.scale(qreal(pixels.width()) / kWordPictureWidth, qreal(pixels.height()) / kWordPictureHeight);
  painter.fillPath(wordPicturePath(arabic), Qt::white);
  painter.end();
  return onePaletteColour(image, Qt::white);
}

void writeCommonWordPictures(const QString& resourcesDir, const QString& commonWordsTable) {
  fonts::loadFonts();
  const std::vector<CommonWord> words = readCommonWords(commonWordsTable);
  const QDir folder(QDir(resourcesDir).filePath(QStringLiteral("assets/images/CommonWords")));
  std::vector<PictureFile> files;
  for (std::size_t i = 0; i < words.size(); ++i)
    for (const Variant& variant : kVariants)
      files.push_back(
          {folder.filePath(QStringLiteral("%1%2.png").arg(i + 1).arg(QString::fromUtf8(variant.suffix))),
           [arabic = words[i].arabic, scale = variant.scale] { return renderCommonWordPicture(arabic, scale); }});
  writePictureFiles(std::move(files));
}

}  // namespace varnelle::artwork
