// Word pictures and word sounds.
#pragma once

#include "tables.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <vector>

namespace varnelle {

constexpr int kWordPictureWidth = 880;  // shown at 440 x 230 units
constexpr int kWordPictureHeight = 460;

// The word, large and centred, in Noto Naskh Arabic, dark red on transparent,
// antialiased: a palette picture of the one colour at 256 levels of alpha.
QImage renderWordPicture(const QString& word);

// The outline that renderWordPicture fills, in the pixels of its 880 x 460
// picture: the word at the largest size (up to 320 pixels) that keeps a
// margin of 40 x 30 pixels, its ink centred.
QPainterPath wordPicturePath(const QString& word);

// A picture of one colour, each pixel's cover (its alpha) kept, as a palette
// picture of that colour at 256 levels of alpha.
QImage onePaletteColour(const QImage& image, const QColor& colour);

// PNG bytes of a picture; no time or text chunks, so the bytes follow from
// the pixels alone. `quality` is Qt's: 0 packs tightest, 100 not at all.
QByteArray encodePng(const QImage& image, int quality = 20);

// The word spoken by espeak-ng (voice "ar") and encoded by lame as a mono
// 48 kbit/s MP3 without a tag frame. `workDir` holds the intermediate files;
// `tag` keeps parallel calls apart.
QByteArray speakWord(const QString& word, const QString& workDir, const QString& tag);

// The picture and sound of each vocabulary entry, each made once per run.
class WordMedia {
 public:
  explicit WordMedia(const std::vector<VocabularyEntry>& vocabulary);

  // Renders the entries that the global word numbers use and that are not
  // rendered yet, on all cores.
  void prepareWords(const std::vector<int>& globalNumbers);

  const QByteArray& picture(int globalNumber) const;
  const QByteArray& sound(int globalNumber) const;

 private:
  struct Rendered {
    QByteArray png;
    QByteArray mp3;
  };
  const Rendered& rendered(int globalNumber) const;

  const std::vector<VocabularyEntry>& m_vocabulary;
  std::vector<Rendered> m_rendered;  // by vocabulary index; empty until made
};

}  // namespace varnelle
