// Sound channels: what was asked of them, and completions that come once or not at all.
#include <QtTest>

#include "platform/log.h"
#include "platform/media.h"
#include "platform/runtime.h"
#include "platform/storage.h"
#include "support/desktop.h"
#include "support/driver.h"
#include "support/engine.h"

using namespace platform;

// Asks for sounds on numbered channels and checks the state of the channel, the completion
// callbacks and the list of requests that the desktop media layer records. The tests move engine
// time with rt->advance, and waitFor mixes that with short real waits until a callback has come.
// init and cleanup both reset the media layer, so the request list starts empty and no sound
// outlives its runtime.
class MediaTest : public QObject {
  Q_OBJECT
  Runtime* rt = nullptr;

 private slots:
  void init() {
    rt = testsupport::startEngine();
    storage::setFolder(Folder::Resource, testsupport::resourcesDir());
    media::reset();
  }
  void cleanup() {
    media::reset();
    Runtime::destroy();
  }

  void aNewPlayReplacesTheOldOne() {
    int first = 0, second = 0;
    media::play("assets/lesson1/1.mp3", Folder::Resource, 1, [&] { ++first; });
    QVERIFY(media::isChannelPlaying(1));
    rt->advance(100);
    media::play("assets/lesson1/2.mp3", Folder::Resource, 1, [&] { ++second; });
    QVERIFY(waitFor([&] { return second == 1; }));
    QCOMPARE(first, 0);  // a replaced sound never reports its end
    QVERIFY(!media::isChannelPlaying(1));
    const auto& r = media::desktop::requests();
    QCOMPARE(int(r.size()), 2);
    QCOMPARE(r[0].path, QString("assets/lesson1/1.mp3"));
    QCOMPARE(r[1].path, QString("assets/lesson1/2.mp3"));
    // The requests carry engine time, which moved on by 100 ms between the two calls; 99.9 leaves
    // room for rounding.
    QVERIFY(r[1].time - r[0].time > 99.9);
  }

  void stoppedSoundNeverCompletes() {
    int done = 0;
    media::play("assets/lesson1/3.mp3", Folder::Resource, 1, [&] { ++done; });
    media::stop(1);
    QVERIFY(!media::isChannelPlaying(1));
    rt->advance(3000);
    QCOMPARE(done, 0);
    QCOMPARE(media::desktop::requests().back().action, QString("stop"));
  }

  void soundLastsAsLongAsItsRecording() {
    int done = 0;
    media::play("assets/lesson1/5.mp3", Folder::Resource, 1, [&] { ++done; });
    rt->advance(200);
    QVERIFY(media::isChannelPlaying(1));
    QVERIFY(waitFor([&] { return done == 1; }));
    // Time goes on well past the end, so a second report would be counted.
    rt->advance(5000);
    QCOMPARE(done, 1);
  }

  void pauseHoldsTheChannel() {
    media::play("assets/lesson1/4.mp3", Folder::Resource, 2);
    media::pause(2);
    QVERIFY(media::isChannelPaused(2));
    QVERIFY(!media::isChannelPlaying(2));
    media::resume(2);
    QVERIFY(!media::isChannelPaused(2));
  }

  void missingFileIsLoggedAndPlaysNothing() {
    QStringList lines;
    log::desktop::setSink([&](const QString& l) { lines << l; });
    int done = 0;
    media::play("assets/lesson1/none.mp3", Folder::Resource, 1, [&] { ++done; });
    rt->advance(100);
    log::desktop::setSink(nullptr);
    QVERIFY(!media::isChannelPlaying(1));
    // A sound that never started has no end to report.
    QCOMPARE(done, 0);
    QVERIFY(lines.join(' ').contains("none.mp3"));
  }

 private:
  bool waitFor(const std::function<bool()>& cond) {
    QElapsedTimer t;
    t.start();
    // Each pass moves the engine by 16 ms and lets the event loop run for 1 ms; after 10 seconds
    // of real time the last cond() decides the result.
    while (!cond() && t.elapsed() < 10000) {
      rt->advance(16);
      QTest::qWait(1);
    }
    return cond();
  }
};

QTEST_MAIN(MediaTest)
#include "test_media.moc"
