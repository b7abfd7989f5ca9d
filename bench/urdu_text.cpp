// The first Urdu text in the app's body font: what it costs the frame that first shows one
// (a challenger's Urdu name in a list row), and the memory it brings. `--fallback app` sets
// the app's one Arabic-script font behind its Latin fonts, as the start routine does;
// `--fallback system` leaves the letters to the system's fallback, as before. Run by
// bench/urdu-text.sh, which starts the two in turn.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstdio>

#include "platform/display.h"

namespace {
// Resident memory of the process, in KiB.
long residentKiB() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = f.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * 4 : -1;
}

// One text laid out, measured and painted at a phone's scale, as a row's line is.
void paintOnce(const QString& text) {
  const QFont font = platform::Text::makeFont(QStringLiteral("Roboto Regular"), 10);
  QImage img(720, 60, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  p.scale(2.25, 2.25);
  p.setFont(font);
  p.drawText(QRectF(0, 0, 300, 24), Qt::AlignLeft | Qt::AlignTop, text);
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool appFallback = argc > 2 && QByteArray(argv[2]) == "app";
  QFont::insertSubstitution(QStringLiteral("Roboto Regular"), QStringLiteral("Roboto"));
  if (appFallback) QFont::insertSubstitution(QStringLiteral("Roboto Regular"), QStringLiteral("Noto Naskh Arabic"));
  // The Latin text the screen showed before: the body font is loaded and warm.
  paintOnce(QStringLiteral("Bilal wants to challenge you in chapter 5."));
  const long before = residentKiB();
  QElapsedTimer t;
  t.start();
  paintOnce(QStringLiteral("\u2068\u0639\u0644\u06CC \u062E\u0627\u0646\u2069 wants to challenge you in chapter 5."));
  const double firstMs = t.nsecsElapsed() / 1e6;
  t.restart();
  paintOnce(QStringLiteral("\u2068\u0645\u0642\u0627\u0628\u0644\u06C1\u2069 wants to challenge you in chapter 6."));
  const double nextMs = t.nsecsElapsed() / 1e6;
  std::printf("%s first-urdu-ms %.2f next-urdu-ms %.2f resident-kib +%ld\n", appFallback ? "app" : "system", firstMs,
              nextMs, residentKiB() - before);
  return 0;
}
