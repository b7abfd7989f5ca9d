// The sound back end is a module of its own: the app starts without it and without the
// audio libraries it brings, the first sound loads it, and where it cannot be loaded the
// sounds keep their channels for their length unheard. The order of the cases matters:
// nothing may load the module before the first one looks.
#include <QtTest>

#include <QFile>

#include "platform/media.h"
#include "support/desktop.h"
#include "support/driver.h"
#include "support/modules.h"

using namespace testsupport;
using namespace platform;

class SoundModuleTest : public QObject {
  Q_OBJECT

 private slots:
  void theAppStartsWithoutTheAudioLibraries() {
    AppDriver d;
    d.start();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
    d.advance(1000);
    QVERIFY(!media::desktop::soundModuleLoaded());
    QVERIFY(!mapped("varnelle-sound"));
    QVERIFY(!mapped("libQt6Multimedia"));
    QVERIFY(!mapped("libpulse"));
  }

  void aModuleThatCannotLoadLeavesTheSoundsUnheard() {
    AppDriver d;
    d.start();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
    media::desktop::setSoundModuleFile(d.temporary() + "/no-such-module.so");
    int done = 0;
    media::play("assets/lesson1/5.mp3", Folder::Resource, 1, [&] { ++done; });
    QVERIFY(media::isChannelPlaying(1));
    QVERIFY(d.waitUntil([&] {
      d.advance(100);
      return done == 1;
    }));
    media::play("assets/lesson1/5.mp3", Folder::Resource, 1);
    QCOMPARE(logLinesWith(d, "sound is off"), 1);  // once, not at every sound
    QVERIFY(!media::desktop::soundModuleLoaded());
    media::desktop::setSoundModuleFile(QString());
  }

  void theFirstSoundLoadsTheModule() {
    AppDriver d;
    d.start();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
    media::play("assets/lesson1/1.mp3", Folder::Resource, 1);
    QVERIFY(media::desktop::soundModuleLoaded());
    QVERIFY(mapped("varnelle-sound"));
    QVERIFY(mapped("libQt6Multimedia"));
    QCOMPARE(logLinesWith(d, "sound is off"), 0);
  }
};

QTEST_MAIN(SoundModuleTest)
#include "test_soundModule.moc"
