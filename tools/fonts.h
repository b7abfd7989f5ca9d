// The faces the generator draws with, loaded from the Debian font packages
// (fonts-noto-core, fonts-roboto). loadFonts() needs the QGuiApplication and
// throws when a face is missing.
#pragma once

#include <QString>

namespace varnelle::fonts {

void loadFonts();

QString naskh();            // Noto Naskh Arabic: the word pictures
QString roboto();           // Roboto: texts of the artwork
QString robotoCondensed();  // Roboto Condensed: titles of the artwork

}  // namespace varnelle::fonts
