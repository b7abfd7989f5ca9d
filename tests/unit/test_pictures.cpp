// Pictures: the formats they are kept in, the threads that decode them ahead, their pixels
// taken at the first drawing, the copies of still pictures at the device's size, and the
// masked drawings kept from one frame to the next.
#include <QtTest>

#include <QDir>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

#include "platform/display.h"
#include "platform/runtime.h"
#include "platform/storage.h"

using namespace platform;

namespace {
// Threads of this process.
int threadCount() {
  return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A picture of noise, which compresses badly and so takes a while to decode.
QImage noise(int w, int h, quint32 seed) {
  QImage img(w, h, QImage::Format_RGB32);
  QRandomGenerator gen(seed);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) line[x] = 0xff000000u | (gen.generate() & 0xffffffu);
  }
  return img;
}

// A mask of a square picture that lets through a disc within it.
QImage discMask(int side, const QRectF& disc) {
  QImage mask(side, side, QImage::Format_ARGB32);
  mask.fill(Qt::transparent);
  QPainter p(&mask);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawEllipse(disc);
  return mask;
}

// The largest difference of one colour channel between two pictures of one size.
int worstOff(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max(
          {worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
    }
  return worst;
}
}  // namespace

class PicturesTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  int threadsAtStart = 0;  // before any picture was decoded ahead

 private slots:
  void initTestCase() { threadsAtStart = threadCount(); }
  void init() {
    RuntimeOptions o;
    o.manualClock = true;
    o.showWindow = false;
    Runtime::create(o);
    storage::setFolder(Folder::Temporary, dir.path());
  }
  void cleanup() { Runtime::destroy(); }

  void formats_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("format");
    QImage rgb(8, 8, QImage::Format_RGB32);
    rgb.fill(QColor(10, 20, 30));
    QImage opaqueArgb(8, 8, QImage::Format_ARGB32);
    opaqueArgb.fill(QColor(10, 20, 30));
    QImage onePixelSeeThrough = opaqueArgb;
    onePixelSeeThrough.setPixelColor(7, 7, QColor(10, 20, 30, 254));
    QImage clear(8, 8, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QImage palette(8, 8, QImage::Format_Indexed8);
    palette.setColorTable({qRgba(0, 0, 0, 0), qRgb(200, 0, 0)});
    palette.fill(1);
    palette.setPixel(0, 0, 0);
    QImage opaquePalette = palette;
    opaquePalette.setColorTable({qRgb(0, 0, 0), qRgb(200, 0, 0)});
    QTest::newRow("no alpha channel") << rgb << int(QImage::Format_RGB32);
    QTest::newRow("alpha channel, all opaque") << opaqueArgb << int(QImage::Format_RGB32);
    QTest::newRow("one pixel not quite opaque") << onePixelSeeThrough << int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("transparent") << clear << int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("palette with a clear entry") << palette << int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("opaque palette") << opaquePalette << int(QImage::Format_RGB32);
  }
  // Decoded pictures come in the format they are drawn from, on the worker and here alike,
  // with the pixels of the file.
  void formats() {
    QFETCH(QImage, picture);
    QFETCH(int, format);
    const QString file = dir.filePath(QStringLiteral("%1.png").arg(QTest::currentDataTag()));
    QVERIFY(picture.save(file));
    const QImage decoded = decodePicture(file);
    QCOMPARE(int(decoded.format()), format);
    QCOMPARE(decoded.convertToFormat(QImage::Format_ARGB32), QImage(file).convertToFormat(QImage::Format_ARGB32));
    Image::preload({QFileInfo(file).fileName()}, Folder::Temporary);
    QCOMPARE(int(Image::load(file).toImage().format()), format);
  }

  // A deck asks for all its pictures at once: a few threads decode them, not one each, and
  // a picture whose size is known from its file is not waited for when it is placed. Its
  // pixels come at its first drawing.
  void decodingAhead() {
    QStringList names;
    for (int i = 0; i < 25; ++i) {
      names << QStringLiteral("noise%1.png").arg(i);
      QVERIFY(noise(700, 500, quint32(i + 1)).save(dir.filePath(names.last())));
    }
    Image::preload(names, Folder::Temporary);
    const int more = threadCount() - threadsAtStart;
    QVERIFY2(more <= 3, qPrintable(QStringLiteral("%1 threads more").arg(more)));

    // The last of the queue: its workers are busy with the others.
    auto* last = new Image(Runtime::instance().stage(), names.last(), Folder::Temporary);
    QVERIFY(!Image::hasPixels(names.last(), Folder::Temporary));
    QCOMPARE(last->width(), 700.0);
    QCOMPARE(last->height(), 500.0);
    last->setPosition(350, 250);
    const QImage drawn = renderObject(last, 1);
    QVERIFY(Image::hasPixels(names.last(), Folder::Temporary));
    const QImage file(dir.filePath(names.last()));
    for (const QPoint at : {QPoint(0, 0), QPoint(350, 250), QPoint(699, 499)})
      QCOMPARE(drawn.pixel(at), file.pixel(at));
    for (const QString& n : names) QVERIFY(!Image::load(storage::pathForFile(n, Folder::Temporary)).isNull());
  }

  // A picture asked for at no more than a size it is drawn at is decoded down to fit it, its
  // proportions kept, on a worker or here when its job had not started; one that fits
  // already keeps its pixels. Another object of that file still takes the file's size, and
  // the picture drawn over a rect covers it whole. The smaller copy serves only a drawing
  // at no more than its size: a larger one, or one of no known size, decodes it again.
  void decodedDownToTheDrawnSize() {
    QStringList names;
    for (int i = 0; i < 8; ++i) {
      names << QStringLiteral("wide%1.png").arg(i);
      QVERIFY(noise(880, 460, quint32(200 + i)).save(dir.filePath(names.last())));
    }
    names << QStringLiteral("small.png");
    QVERIFY(noise(300, 100, 300).save(dir.filePath(names.last())));
    // Queued behind the others, the last pictures are taken off the queue and decoded here.
    Image::preload(names, Folder::Temporary, QSize(360, 360));
    for (const QString& n : names.mid(0, 8))
      QCOMPARE(Image::load(storage::pathForFile(n, Folder::Temporary), nullptr, QSize(360, 360)).size(),
               QSize(360, 188));
    QCOMPARE(Image::load(storage::pathForFile(names.last(), Folder::Temporary), nullptr, QSize(360, 360)).size(),
             QSize(300, 100));
    const QPixmap kept = Image::load(storage::pathForFile(names[1], Folder::Temporary), nullptr, QSize(360, 188));
    QCOMPARE(kept.size(), QSize(360, 188));
    QCOMPARE(Image::load(storage::pathForFile(names[1], Folder::Temporary), nullptr, QSize(360, 188)).cacheKey(),
             kept.cacheKey());
    QCOMPARE(Image::load(storage::pathForFile(names[1], Folder::Temporary), nullptr, QSize(720, 720)).size(),
             QSize(720, 376));
    QCOMPARE(Image::load(storage::pathForFile(names[2], Folder::Temporary)).size(), QSize(880, 460));

    auto* natural = new Image(Runtime::instance().stage(), names.first(), Folder::Temporary);
    QCOMPARE(natural->width(), 880.0);
    QCOMPARE(natural->height(), 460.0);
    auto* drawn = new Image(Runtime::instance().stage(), names.first(), Folder::Temporary, 36, 18.8);
    drawn->setPosition(18, 9.4);
    const QImage shot = renderObject(drawn, 10);
    QCOMPARE(shot.size(), QSize(360, 188));
    for (const QPoint at : {QPoint(0, 0), QPoint(359, 0), QPoint(0, 187), QPoint(359, 187)})
      QCOMPARE(qAlpha(shot.pixel(at)), 255);
    // Forgotten, it is read whole again.
    Image::forget(names.first(), Folder::Temporary);
    QCOMPARE(Image::load(storage::pathForFile(names.first(), Folder::Temporary)).size(), QSize(880, 460));
  }

  // A picture forgotten while it still waits for a worker is not decoded for nothing, and a
  // later look at it reads the file as it is then.
  void forgottenWhileQueued() {
    QStringList names;
    for (int i = 0; i < 12; ++i) {
      names << QStringLiteral("q%1.png").arg(i);
      QVERIFY(noise(600, 400, quint32(100 + i)).save(dir.filePath(names.last())));
    }
    Image::preload(names, Folder::Temporary);
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(dir.filePath(names.last())));
    Image::forget(names.last(), Folder::Temporary);
    const QPixmap p = Image::load(storage::pathForFile(names.last(), Folder::Temporary));
    QCOMPARE(p.size(), QSize(10, 10));
    QCOMPARE(p.toImage().pixelColor(5, 5), QColor(Qt::red));
  }

  // A caller that waits for a picture to be decoded ahead hears of it on this thread once
  // the pixels are there, also when the picture was in hand already or was forgotten while
  // queued (else its spinner would turn for ever); one whose context has gone hears nothing.
  void decodedThen() {
    QStringList names;
    for (int i = 0; i < 10; ++i) {
      names << QStringLiteral("then%1.png").arg(i);
      QVERIFY(noise(600, 400, quint32(400 + i)).save(dir.filePath(names.last())));
    }
    QThread* const here = QThread::currentThread();
    QStringList heard;
    QObject context;
    auto listen = [&](const QString& name, QObject* c) {
      Image::decodeThen(name, Folder::Temporary, c, [&heard, here, name] {
        QCOMPARE(QThread::currentThread(), here);
        heard << name;
      });
    };
    for (const QString& n : names.mid(0, 8)) listen(n, &context);
    {
      QObject gone;
      listen(names[8], &gone);
    }
    // The last one is still queued behind the others when it is forgotten.
    listen(names[9], &context);
    Image::forget(names[9], Folder::Temporary);
    QTRY_COMPARE(heard.size(), 9);
    QVERIFY(!heard.contains(names[8]));
    for (const QString& n : names.mid(0, 8)) QVERIFY(Image::isDecoded(n, Folder::Temporary));

    QVERIFY(!Image::load(storage::pathForFile(names[0], Folder::Temporary)).isNull());
    heard.clear();
    listen(names[0], &context);
    QVERIFY(heard.isEmpty());  // never from inside the call
    QTRY_COMPARE(heard, QStringList{names[0]});
  }

  void deviceCopy_data() {
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("2.25 scale, whole pixels")
        << QTransform::fromScale(2.25, 2.25) << QRectF(0, 0, 320, 568.8888888888889);
    QTest::newRow("1.5 scale, part pixels") << QTransform::fromScale(1.5, 1.5) << QRectF(3.3, 7.1, 101.7, 45.2);
    QTest::newRow("moved by a fraction") << QTransform::fromTranslate(0.37, 0.61) * QTransform::fromScale(3.375, 3.375)
                                         << QRectF(-10, 5, 50, 50);
    QTest::newRow("shrunk") << QTransform::fromScale(0.4, 0.4) << QRectF(0, 0, 300, 200);
  }
  // A picture drawn from its copy at device size looks as it did drawn scaled, in a frame
  // after the first; the copy is shared by objects that draw the same picture the same way.
  void deviceCopy() {
    QFETCH(QTransform, transform);
    QFETCH(QRectF, rect);
    QImage source = noise(160, 120, 7).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
      QPainter p(&source);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.fillRect(QRect(0, 0, 40, 40), QColor(0, 120, 0, 100));
    }
    const QPixmap picture = QPixmap::fromImage(source);
    auto frame = [&](DeviceCopy& state, double opacity) {
      QImage out(800, 1300, QImage::Format_ARGB32_Premultiplied);
      out.fill(QColor(30, 40, 50));
      QPainter p(&out);
      p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
      p.setTransform(transform);
      p.setOpacity(opacity);
      drawAtDeviceSize(&p, rect, picture, state);
      return out;
    };
    DeviceCopy direct, first, second;
    QImage expected;
    {
      QImage out(800, 1300, QImage::Format_ARGB32_Premultiplied);
      out.fill(QColor(30, 40, 50));
      QPainter p(&out);
      p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
      p.setTransform(transform);
      p.setOpacity(0.8);
      p.drawPixmap(rect, picture, QRectF(picture.rect()));
      expected = out;
    }
    QCOMPARE(frame(first, 0.8), expected);
    QVERIFY(first.copy.isNull());
    const QImage fromCopy = frame(first, 0.8);
    QVERIFY(!first.copy.isNull());
    const int worst = worstOff(expected, fromCopy);
    QVERIFY2(worst <= 2, qPrintable(QStringLiteral("a pixel off by %1").arg(worst)));
    frame(second, 0.8);
    frame(second, 0.8);
    QVERIFY(second.copy.cacheKey() == first.copy.cacheKey());
  }

  // A picture that slides at one size (a screen change, a card coming in) is drawn from one
  // copy over the whole move, at the whole device pixel nearest its place, looking as the
  // scaled drawing there; once it stands still it is drawn at its exact place again. A step
  // of whole device pixels brings it to the same part of a pixel as the frame before, which
  // is still a move.
  void slidingCopy_data() {
    QTest::addColumn<QList<double>>("steps");  // in content units, at 2.25 device pixels each
    QTest::newRow("steady steps") << QList<double>{3.7, 3.7, 3.7, 3.7};
    QTest::newRow("steps of whole pixels among them") << QList<double>{3.7, 4.0, 3.7, 4.0, 8.0, 3.7};
  }
  void slidingCopy() {
    QFETCH(QList<double>, steps);
    const QTransform scale = QTransform::fromScale(2.25, 2.25);
    const QPixmap picture = QPixmap::fromImage(noise(160, 120, 3).convertToFormat(QImage::Format_RGB32));
    auto draw = [&](const QTransform& t, const QRectF& rect, DeviceCopy* state) {
      QImage out(900, 600, QImage::Format_ARGB32_Premultiplied);
      out.fill(QColor(30, 40, 50));
      QPainter p(&out);
      p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
      p.setTransform(t);
      if (state)
        drawAtDeviceSize(&p, rect, picture, *state);
      else
        p.drawPixmap(rect, picture, QRectF(picture.rect()));
      return out;
    };
    DeviceCopy state;
    qint64 copyOfTheMove = 0;
    QRectF rect(10.1, 20.3, 101.7, 76.3);
    for (int f = 0; f <= steps.size(); ++f) {
      if (f > 0) rect.translate(steps[f - 1], 0);
      const QImage drawn = draw(scale, rect, &state);
      if (f == 0) {
        QCOMPARE(drawn, draw(scale, rect, nullptr));
        continue;
      }
      QVERIFY2(!state.copy.isNull(), qPrintable(QStringLiteral("frame %1 of the move has no copy").arg(f)));
      if (f == 1) copyOfTheMove = state.copy.cacheKey();
      QCOMPARE(state.copy.cacheKey(), copyOfTheMove);
      const QRectF dev = scale.mapRect(rect);
      const QTransform snapped =
          scale * QTransform::fromTranslate(std::round(dev.left()) - dev.left(), std::round(dev.top()) - dev.top());
      const int off = worstOff(drawn, draw(snapped, rect, nullptr));
      QVERIFY2(off <= 2, qPrintable(QStringLiteral("frame %1 of the move: a pixel off by %2").arg(f).arg(off)));
    }
    // At rest (again where the move's last frame was): drawn at its exact place.
    const QImage still = draw(scale, rect, &state);
    QVERIFY(state.copy.cacheKey() != copyOfTheMove);
    const int off = worstOff(still, draw(scale, rect, nullptr));
    QVERIFY2(off <= 2, qPrintable(QStringLiteral("at rest: a pixel off by %1").arg(off)));
  }

  void maskedDrawing_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("60 units at 1.5") << 1.5 << QSizeF(60, 60);
    QTest::newRow("118 units at 2.25") << 2.25 << QSizeF(118, 118);
    QTest::newRow("part pixels at 1.875") << 1.875 << QSizeF(47.3, 51.9);
  }
  // A masked picture drawn again from its kept drawing paints what it painted drawn afresh;
  // another picture, another size or a new tint through the same mask is not drawn from a
  // drawing kept for the first.
  void maskedDrawing() {
    QFETCH(double, scale);
    QFETCH(QSizeF, size);
    QVERIFY(discMask(90, QRectF(3, 3, 84, 84)).save(dir.filePath(QStringLiteral("mask.png"))));
    QVERIFY(noise(100, 100, 1).save(dir.filePath(QStringLiteral("a.png"))));
    QVERIFY(noise(100, 100, 2).save(dir.filePath(QStringLiteral("b.png"))));

    const QSizeF larger = size * 1.5;
    const Color tint(0.9, 0.4, 0.2);
    auto make = [&](const QString& file, const QSizeF& s) {
      auto image = std::make_unique<Image>(nullptr, file, Folder::Temporary, s.width(), s.height());
      image->setMaskImage(QStringLiteral("mask.png"), Folder::Temporary);
      return image;
    };
    auto render = [&](DisplayObject* object) {
      QImage out(480, 480, QImage::Format_ARGB32_Premultiplied);
      out.fill(QColor(30, 40, 50));
      QPainter p(&out);
      p.setTransform(QTransform::fromTranslate(230.3, 240.7).scale(scale, scale));
      object->paint(&p, nullptr, nullptr);
      return out;
    };
    // Each drawn once by an object of its own, with nothing kept.
    auto fresh = [&](const QString& file, const QSizeF& s, bool tinted) {
      Image::clearCache();
      auto image = make(file, s);
      if (tinted) image->setTint(tint);
      return render(image.get());
    };
    const QImage a = fresh(QStringLiteral("a.png"), size, false);
    const QImage b = fresh(QStringLiteral("b.png"), size, false);
    const QImage aLarger = fresh(QStringLiteral("a.png"), larger, false);
    const QImage aTinted = fresh(QStringLiteral("a.png"), size, true);
    QVERIFY(a != b && a != aLarger && a != aTinted);
    Image::clearCache();

    auto first = make(QStringLiteral("a.png"), size);
    QCOMPARE(render(first.get()), a);
    QCOMPARE(render(first.get()), a);
    auto second = make(QStringLiteral("a.png"), size);
    QCOMPARE(render(second.get()), a);
    auto other = make(QStringLiteral("b.png"), size);
    QCOMPARE(render(other.get()), b);
    auto bigger = make(QStringLiteral("a.png"), larger);
    QCOMPARE(render(bigger.get()), aLarger);
    first->setTint(tint);
    QCOMPARE(render(first.get()), aTinted);
  }

  void maskedDrawingStaysInsideItsMask_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QPointF>("at");
    QTest::newRow("118 units at 4.267, the iPad's") << 4.2667 << QSizeF(118, 118) << QPointF(300.4, 290.6);
    QTest::newRow("70.8 units at 2.25") << 2.25 << QSizeF(70.8, 70.8) << QPointF(240, 240);
    QTest::newRow("60 units at 1.5, whole pixels") << 1.5 << QSizeF(60, 60) << QPointF(240, 240);
    QTest::newRow("35.4 units at 3.2") << 3.2 << QSizeF(35.4, 35.4) << QPointF(239.7, 241.2);
  }
  // A picture cut round by a mask paints nothing outside the mask's disc: no trace along the
  // edges of its square bounds, where a layer larger than the bounds by a part of a pixel
  // kept some of the picture the mask did not reach.
  void maskedDrawingStaysInsideItsMask() {
    QFETCH(double, scale);
    QFETCH(QSizeF, size);
    QFETCH(QPointF, at);
    QVERIFY(discMask(118, QRectF(10, 10, 98, 98)).save(dir.filePath(QStringLiteral("disc.png"))));
    QImage white(100, 100, QImage::Format_RGB32);
    white.fill(Qt::white);
    QVERIFY(white.save(dir.filePath(QStringLiteral("white.png"))));
    Image image(nullptr, QStringLiteral("white.png"), Folder::Temporary, size.width(), size.height());
    image.setMaskImage(QStringLiteral("disc.png"), Folder::Temporary);
    const QColor ground(0, 0, 0);
    QImage out(600, 600, QImage::Format_ARGB32_Premultiplied);
    // Drawn twice: afresh, then from the drawing kept for the next frames.
    for (int pass = 0; pass < 2; ++pass) {
      out.fill(ground);
      QPainter p(&out);
      p.setTransform(QTransform::fromTranslate(at.x(), at.y()).scale(scale, scale));
      image.paint(&p, nullptr, nullptr);
      p.end();
      // The disc's radius in device pixels, with two pixels of the mask for its
      // smoothed rim.
      const double k = scale * size.width() / 118;
      const double radius = 49 * k + 2 * std::max(1.0, k);
      int outside = 0, lit = 0;
      QPoint worst;
      for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
          if (std::hypot(x + 0.5 - at.x(), y + 0.5 - at.y()) <= radius) continue;
          ++outside;
          if (out.pixel(x, y) != ground.rgb()) {
            if (!lit) worst = QPoint(x, y);
            ++lit;
          }
        }
      QVERIFY(outside > 0);
      QVERIFY2(lit == 0, qPrintable(QStringLiteral("pass %1: %2 pixels painted outside the mask, the first at %3,%4 "
                                                   "(the picture's centre at %5,%6)")
                                        .arg(pass)
                                        .arg(lit)
                                        .arg(worst.x())
                                        .arg(worst.y())
                                        .arg(at.x())
                                        .arg(at.y())));
    }
  }
};

QTEST_MAIN(PicturesTest)
#include "test_pictures.moc"
