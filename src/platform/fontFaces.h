#pragma once
// Font faces the app names and the engine serves from font files of its choosing.
#include <QByteArray>
#include <QString>

namespace platform::fonts {

// Serves `family` from a copy of the font file `file`, registered with the font database at
// the first text in that family (reading and registering a large font costs a few
// milliseconds, which a start without such a text need not pay). The copy's anchors place
// its marks and joined letters by their coordinates alone (see anchoredByCoordinates). When
// the file cannot be read, the family stays what the font database makes of it.
void serveFromFile(const QString& family, const QString& file);
// Registers the copy for the family now, when it is waiting for its first text; called by
// every font made for a text.
void ensureServed(const QString& family);

// A copy of an OpenType font (TrueType outlines) named `family`, whose glyph-positioning
// anchors that name an outline point (anchor format 2) are taken at their coordinates, as
// the common shaping engines take them. A shaper that is told the pixel size, as Qt's is,
// moves such an anchor to that point of the hinted outline; fonts made and checked on the
// other engines (Noto Nastaliq Urdu among them) have points there that do not match, and
// their joined letters climb and overlap. Empty when the data is not such a font.
QByteArray anchoredByCoordinates(const QByteArray& font, const QString& family);

}  // namespace platform::fonts
