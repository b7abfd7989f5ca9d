// The floor of the app's cold start: a minimal Qt program that draws the app's first frame
// without the app. That frame is the home screen; the work it cannot do without is here:
// the pictures it shows (the variants the app picks for the screen, decoded on workers
// while Qt starts, as the app does), stretched over a window of the app's size, and its
// texts in Roboto Condensed where the app draws them: the top bar (the title "Home", its
// two buttons tinted in the app's red, the line below it) and the three round buttons of
// the practice (the circle, its ring and the label, the one that is too wide made smaller
// until it fits inside the rim).
//
// It reaches the marks the app reaches (platform/marks.h): main, picture, text, and paint
// at the end of its first paint; with VARNELLE_QUIT_AFTER_FIRST_FRAME set it ends there.
//
//   build/bench/first_frame [--resources DIR] [--shot FILE]
// bench/startup.sh runs it beside the app; --shot saves the frame it drew as a PNG picture,
// to hold beside the app's own (build/varnelle-shots).
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <future>
#include <vector>

#include "platform/marks.h"

namespace {
// The app's screen on a desktop: 720 x 1280 pixels shown in a window of half that, the
// content area 320 units wide; from a scale of 1.5 the app takes the "@2x" pictures.
constexpr int kWindowW = 360, kWindowH = 640;
constexpr double kContentW = 320;
constexpr double kBarH = 37;                 // the top bar
constexpr double kButtonArea = 1.5 * kBarH;  // the width of each of its buttons
constexpr double kCircle = 93, kRing = 103;  // a round button
constexpr double kLabelWidth = 74;           // inside the circle's rim
const QColor kRed(103, 29, 29), kLabel(250, 242, 224), kLine(210, 185, 100, 64);

// A picture as the app keeps it: opaque in RGB32, otherwise premultiplied.
QImage decode(const QString& path) {
  QImage img(path);
  img = img.hasAlphaChannel() ? img.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              : img.convertToFormat(QImage::Format_RGB32);
  platform::marks::reach("picture");
  return img;
}

// The picture in one colour, its coverage kept.
QImage tinted(QImage img, const QColor& colour) {
  QPainter p(&img);
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(img.rect(), colour);
  return img;
}

QFont font(int pixels) {
  QFont f(QStringLiteral("Roboto Condensed"));
  f.setPixelSize(pixels);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

struct Label {
  QString text;
  QFont font;
  double y;
};

enum Picture { Background, Circle, Ring, MenuIcon, SearchIcon, Pictures };

class Window : public QWidget {
 public:
  Window(std::vector<std::shared_future<QImage>> pictures, std::vector<Label> labels)
      : pictures_(std::move(pictures)), labels_(std::move(labels)) {}
  QString shot;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (pixmaps_.empty()) {
      for (int i = 0; i < Pictures; ++i) {
        QImage img = pictures_[i].get();
        if (i == MenuIcon || i == SearchIcon) img = tinted(std::move(img), kRed);
        pixmaps_.push_back(QPixmap::fromImage(std::move(img), Qt::NoOpaqueDetection));
      }
    }
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    const double scale = width() / kContentW;
    p.scale(scale, scale);
    const double contentH = height() / scale;
    auto picture = [&](Picture which, QPointF centre, QSizeF size) {
      const QRectF to(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
      p.drawPixmap(to, pixmaps_[which], QRectF(pixmaps_[which].rect()));
    };
    picture(Background, QPointF(kContentW / 2, contentH / 2), QSizeF(kContentW, contentH));
    // The top bar.
    p.fillRect(QRectF(0, kBarH - 0.5, kContentW, 1), kLine);
    picture(MenuIcon, QPointF(kButtonArea / 2, kBarH / 2), QSizeF(18, 4));
    picture(SearchIcon, QPointF(kContentW - kButtonArea / 2, kBarH / 2), QSizeF(17, 17));
    // The round buttons, the first label the title's.
    for (size_t i = 0; i < labels_.size(); ++i) {
      const Label& l = labels_[i];
      if (i > 0) {
        picture(Circle, QPointF(kContentW / 2, l.y), QSizeF(kCircle, kCircle));
        picture(Ring, QPointF(kContentW / 2, l.y), QSizeF(kRing, kRing));
      }
      p.setFont(l.font);
      p.setPen(i == 0 ? kRed : kLabel);
      p.drawText(QRectF(0, l.y - 50, kContentW, 100), Qt::AlignCenter, l.text);
    }
    p.end();
    if (done_) return;
    done_ = true;
    platform::marks::reach("paint");
    if (!shot.isEmpty()) QTimer::singleShot(0, this, [this] { grab().save(shot); });
    if (qEnvironmentVariableIsSet("VARNELLE_QUIT_AFTER_FIRST_FRAME")) QTimer::singleShot(0, qApp, &QApplication::quit);
  }

 private:
  std::vector<std::shared_future<QImage>> pictures_;
  std::vector<QPixmap> pixmaps_;
  std::vector<Label> labels_;
  bool done_ = false;
};
}  // namespace

int main(int argc, char** argv) {
  platform::marks::reach("main");
  QString resources = QStringLiteral(VARNELLE_DEFAULT_RESOURCES), shot;
  for (int i = 1; i + 1 < argc; ++i) {
    if (QByteArray(argv[i]) == "--resources") resources = QString::fromLocal8Bit(argv[i + 1]);
    if (QByteArray(argv[i]) == "--shot") shot = QString::fromLocal8Bit(argv[i + 1]);
  }
  const QString images = resources + QStringLiteral("/assets/images/");
  // The application object first, as the app has it before it decodes anything: decoding
  // on another thread while it is being made races with Qt's own set-up.
  QApplication app(argc, argv);
  std::vector<std::shared_future<QImage>> pictures;
  for (const char* file : {"bg@2x.png", "MainMenuScreen/menu-btn@2x.png", "MainMenuScreen/menu-btn-outline@2x.png",
                           "NavBar/menu-icon@2x.png", "NavBar/search-icon@2x.png"}) {
    const QString path = images + QLatin1String(file);
    pictures.push_back(std::async(std::launch::async, [path] { return decode(path); }).share());
  }
  // Three rows about the middle of the room below the bar.
  const double contentH = kContentW * kWindowH / kWindowW;
  const double pitch = std::min(125.0, (contentH - kBarH) / 3.6);
  const double middle = kBarH + (contentH - kBarH) / 2;
  std::vector<Label> labels{{QStringLiteral("Home"), font(16), kBarH / 2},
                            {QStringLiteral("Vocabulary"), font(17), middle - pitch},
                            {QStringLiteral("Common\nWords"), font(17), middle},
                            {QStringLiteral("Results"), font(17), middle + pitch}};
  // A single line wider than the rim is made smaller until it fits.
  for (Label& l : labels)
    while (!l.text.contains(QLatin1Char('\n')) && &l != &labels[0] && l.font.pixelSize() > 1 &&
           QFontMetricsF(l.font).horizontalAdvance(l.text) > kLabelWidth)
      l.font.setPixelSize(l.font.pixelSize() - 1);
  platform::marks::reach("text");
  Window w(pictures, labels);
  w.shot = shot;
  w.resize(kWindowW, kWindowH);
  w.show();
  return QApplication::exec();
}
