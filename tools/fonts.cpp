/*
 * Registers font files with Qt and keeps the family names that Qt reports for three of the faces.
 * loadFonts has to run before the getters, which return empty strings until then.
 */
#include "fonts.h"

#include "tables.h"

#include <QFontDatabase>
#include <QStringList>

namespace varnelle::fonts {

namespace {

QString g_naskh, g_roboto, g_robotoCondensed;

// Tries the files in order and returns the first family name of the first one that loads; it
// throws when none does.
QString addFont(const QStringList& files) {
  for (const QString& file : files) {
    const int id = QFontDatabase::addApplicationFont(file);
    if (id >= 0) {
      const QStringList families = QFontDatabase::applicationFontFamilies(id);
      if (!families.isEmpty()) return families.first();
    }
  }
  throw ContentError(QStringLiteral("font not found: %1").arg(files.join(QStringLiteral(", "))).toStdString());
}

}  // namespace

void loadFonts() {
  // The stored name doubles as the mark that loading has begun, so repeated calls do not register
  // the fonts again.
  if (!g_naskh.isEmpty()) return;
  const QString noto = QStringLiteral("/usr/share/fonts/truetype/noto/");
  const QString roboto = QStringLiteral("/usr/share/fonts/truetype/roboto/unhinted/");
  g_naskh = addFont({noto + QStringLiteral("NotoNaskhArabic-Regular.ttf")});
  // The name is not kept: this call registers another weight and throws if the file cannot be
  // loaded.
  addFont({noto + QStringLiteral("NotoNaskhArabic-Bold.ttf")});
  g_roboto = addFont({roboto + QStringLiteral("RobotoTTF/Roboto-Regular.ttf")});
  addFont({roboto + QStringLiteral("RobotoTTF/Roboto-Light.ttf")});
  addFont({roboto + QStringLiteral("RobotoTTF/Roboto-Medium.ttf")});
  g_robotoCondensed = addFont({roboto + QStringLiteral("RobotoCondensed-Regular.ttf")});
  addFont({roboto + QStringLiteral("RobotoCondensed-Bold.ttf")});
}

QString naskh() { return g_naskh; }
QString roboto() { return g_roboto; }
QString robotoCondensed() { return g_robotoCondensed; }

}  // namespace varnelle::fonts
