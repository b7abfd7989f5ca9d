// The floor of the app's cold start: a minimal Qt program that draws the app's first frame
// without the app. That frame is the home screen; the work it cannot do without is here:
// its background picture (the variant the app picks for the screen, decoded on a worker
// while Qt starts, as the app does) stretched over a window of the app's size, and the
// first text of the screen, the top bar's "Home" in Roboto Condensed at 16 content units,
// where the app draws it.
//
// It reaches the marks the app reaches (platform/marks.h): main, picture, text, and paint
// at the end of its first paint; with VARNELLE_QUIT_AFTER_FIRST_FRAME set it ends there.
//
//   build/bench/first_frame [--resources DIR]      bench/startup.sh runs it beside the app
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <future>

#include "platform/marks.h"

namespace {
// The app's screen on a desktop: 720 x 1280 pixels shown in a window of half that, the
// content area 320 units wide; from a scale of 1.5 the app takes the "@2x" pictures.
constexpr int kWindowW = 360, kWindowH = 640;
constexpr double kContentW = 320;
constexpr double kTitleY = 22;  // the top bar's title line, in content units

class Window : public QWidget {
 public:
  Window(std::shared_future<QImage> picture, QFont font) : picture_(std::move(picture)), font_(std::move(font)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (pixmap_.isNull()) pixmap_ = QPixmap::fromImage(picture_.get());
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    const double scale = width() / kContentW;
    p.scale(scale, scale);
    const QRectF content(0, 0, kContentW, height() / scale);
    p.drawPixmap(content, pixmap_, QRectF(pixmap_.rect()));
    p.setFont(font_);
    p.setPen(QColor(103, 29, 29));
    const QFontMetricsF fm(font_);
    p.drawText(QRectF(0, kTitleY - fm.height() / 2, kContentW, fm.height()), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Home"));
    p.end();
    if (done_) return;
    done_ = true;
    platform::marks::reach("paint");
    if (qEnvironmentVariableIsSet("VARNELLE_QUIT_AFTER_FIRST_FRAME")) QTimer::singleShot(0, qApp, &QApplication::quit);
  }

 private:
  std::shared_future<QImage> picture_;
  QPixmap pixmap_;
  QFont font_;
  bool done_ = false;
};
}  // namespace

int main(int argc, char** argv) {
  platform::marks::reach("main");
  QString resources = QStringLiteral(VARNELLE_DEFAULT_RESOURCES);
  for (int i = 1; i + 1 < argc; ++i)
    if (QByteArray(argv[i]) == "--resources") resources = QString::fromLocal8Bit(argv[i + 1]);
  const QString path = resources + QStringLiteral("/assets/images/bg@2x.png");
  // The application object first, as the app has it before it decodes anything: decoding
  // on another thread while it is being made races with Qt's own set-up.
  QApplication app(argc, argv);
  std::shared_future<QImage> picture = std::async(std::launch::async, [path] {
                                         // Opaque, kept as the app keeps opaque pictures.
                                         QImage img = QImage(path).convertToFormat(QImage::Format_RGB32);
                                         platform::marks::reach("picture");
                                         return img;
                                       }).share();
  QFont font(QStringLiteral("Roboto Condensed"));
  font.setPixelSize(16);
  font.setHintingPreference(QFont::PreferNoHinting);
  (void)QFontMetricsF(font).horizontalAdvance(QStringLiteral("Home"));
  platform::marks::reach("text");
  Window w(picture, font);
  w.resize(kWindowW, kWindowH);
  w.show();
  return QApplication::exec();
}
