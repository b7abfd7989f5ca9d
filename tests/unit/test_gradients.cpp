// Gradient fills as the display paints them frame after frame: standing still, moved and
// recoloured, pixel for pixel what filling the rectangle with the gradient paints.
#include <QtTest>

#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include "platform/display.h"
#include "platform/runtime.h"
#include "support/engine.h"

using namespace platform;

namespace {

struct Frame {
  QPointF at;  // in device pixels
  double opacity = 1;
};

QImage ground() {
  QImage img(300, 700, QImage::Format_ARGB32_Premultiplied);
  img.fill(QColor(236, 226, 200));
  return img;
}

void begin(QPainter& p, const Frame& f) {
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  p.setOpacity(f.opacity);
  p.setTransform(QTransform::fromTranslate(f.at.x(), f.at.y()).scale(2.25, 2.25));
}

QImage painted(Rect& rect, const Frame& f) {
  QImage img = ground();
  QPainter p(&img);
  begin(p, f);
  QStyleOptionGraphicsItem option;
  rect.paint(&p, &option, nullptr);
  return img;
}

QImage filled(const QRectF& r, const Paint& paint, const Frame& f) {
  QImage img = ground();
  QPainter p(&img);
  begin(p, f);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.fillRect(r, paint.brush(r));
  return img;
}

int worstOff(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      for (int shift : {0, 8, 16, 24})
        worst = std::max(worst, std::abs(int((a.pixel(x, y) >> shift) & 0xff) - int((b.pixel(x, y) >> shift) & 0xff)));
  return worst;
}

}  // namespace

class GradientsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { testsupport::startEngine(); }
  void cleanup() { Runtime::destroy(); }

  void drawsWhatTheFillDraws_data() {
    QTest::addColumn<int>("direction");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<double>("opacity");
    QTest::newRow("a shadow, to the right") << int(Direction::Right) << QPointF(10.3, 0) << 1.0;
    QTest::newRow("down, between pixels") << int(Direction::Down) << QPointF(7.6, 3.2) << 1.0;
    QTest::newRow("up, fading") << int(Direction::Up) << QPointF(7.6, 3.2) << 0.4;
    QTest::newRow("to the left, on whole pixels") << int(Direction::Left) << QPointF(8, 4) << 1.0;
  }
  void drawsWhatTheFillDraws() {
    QFETCH(int, direction);
    QFETCH(QPointF, at);
    QFETCH(double, opacity);
    Rect rect(nullptr, 0, 0, 40, 280);
    rect.setAnchor(0, 0);
    Paint paint = Paint::gradient(Color(0, 0, 0, 0.3), Color(0.5, 0.1, 0.1, 0.9), Direction(direction));
    rect.setFill(paint);
    Frame f{at, opacity};
    // The first frame, then frames standing still, then moved, then recoloured.
    for (int i = 0; i < 3; ++i) {
      const int off = worstOff(painted(rect, f), filled(QRectF(0, 0, 40, 280), paint, f));
      QVERIFY2(off <= 2, qPrintable(QStringLiteral("standing, frame %1: a pixel off by %2").arg(i).arg(off)));
    }
    f.at += QPointF(3.4, 1);
    for (int i = 0; i < 2; ++i) {
      const int off = worstOff(painted(rect, f), filled(QRectF(0, 0, 40, 280), paint, f));
      QVERIFY2(off <= 2, qPrintable(QStringLiteral("moved, frame %1: a pixel off by %2").arg(i).arg(off)));
    }
    paint = Paint::gradient(Color(0.1, 0.6, 0.2, 1), Color(0, 0, 0, 0), Direction(direction));
    rect.setFill(paint);
    const int off = worstOff(painted(rect, f), filled(QRectF(0, 0, 40, 280), paint, f));
    QVERIFY2(off <= 2, qPrintable(QStringLiteral("recoloured: a pixel off by %1").arg(off)));
    // Resized where it stands.
    rect.setSize(30, 200);
    painted(rect, f);
    const int resized = worstOff(painted(rect, f), filled(QRectF(0, 0, 30, 200), paint, f));
    QVERIFY2(resized <= 2, qPrintable(QStringLiteral("resized: a pixel off by %1").arg(resized)));
  }
};

QTEST_MAIN(GradientsTest)
#include "test_gradients.moc"
