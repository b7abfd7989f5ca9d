#pragma once
// Small fixtures of the word-study tests: a lesson's files in the documents folder, the
// screens of other parts of the app stood in for when they are not there, and a screen
// opened straight from the settings keys that its opener would have written.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QtTest>

#include <functional>

#include "app.h"
#include "platform/composer.h"
#include "platform/display.h"
#include "support/driver.h"
#include "support/ink.h"
#include "support/standIn.h"
#include "utilities/CustomPopUp.h"
#include "utilities/updateData.h"
#include "utilities/wordNumbering.h"

namespace studyfixtures {

// Puts a picture and a sound for every word of the given chapters of a lesson into its
// folder, and the lesson's last word unless told not to (which makes the lesson present).
// The files are copies of lesson 1's first word.
inline void installLesson(const QString& documents, int lesson, const QList<int>& chapters, bool lastPicture = true,
                          bool lastSound = true) {
  namespace words = varnelle::words;
  const QString dir = documents + QStringLiteral("/lesson%1/").arg(lesson);
  QDir().mkpath(dir);
  const QString src = testsupport::resourcesDir() + QStringLiteral("/assets/lesson1/1.");
  auto put = [&](int n, bool png, bool mp3) {
    if (png) QFile::copy(src + "png", dir + QStringLiteral("%1.png").arg(n));
    if (mp3) QFile::copy(src + "mp3", dir + QStringLiteral("%1.mp3").arg(n));
  };
  for (int c : chapters)
    for (int w = 1; w <= words::wordsPerChapter(lesson); ++w)
      put(words::globalNumber(lesson, words::localId(lesson, c, w)), true, true);
  put(words::lastWord(lesson), lastPicture, lastSound);
}

inline void standInForNeighbours() { testsupport::standInWhereMissing({"Chapters", "Lessons", "MainMenu"}); }

// Starts the app and waits for the home screen; its first-launch offer to download every
// lesson is declined, and the screens of other parts are stood in for where missing.
inline void startAtHome(testsupport::AppDriver& d, const testsupport::Persona& persona = {}) {
  d.start(persona);
  d.advance(700);
  if (varnelle::CustomPopUp::isOpen() && d.findText(QStringLiteral("No"))) {
    d.tapText(QStringLiteral("No"));
    d.advance(400);
  }
  standInForNeighbours();
}

// Writes the keys, opens the screen at once and lets it settle.
inline void open(testsupport::AppDriver& d, const QString& screen, const QJsonObject& keys) {
  for (auto it = keys.begin(); it != keys.end(); ++it) varnelle::app().updateData->setValue(it.key(), it.value());
  platform::composer::gotoScene(screen, {});
  d.advance(20);
}

// Where a text's letters are on the stage: the bounds of what it paints on its own.
inline QRectF inkOnStage(const platform::DisplayObject* t) { return testsupport::paintedInk(t).onStage; }

inline testsupport::Persona personaOf(const QString& screen) {
  testsupport::Persona p;
  if (screen == "iPad") {
    p.model = "iPad";
    p.screen = QSize(1536, 2048);
  } else {
    const QStringList wh = screen.split('x');
    p.screen = QSize(wh[0].toInt(), wh[1].toInt());
  }
  return p;
}

inline void screens() {
  QTest::addColumn<QString>("screen");
  QTest::newRow("720x1280") << "720x1280";
  QTest::newRow("480x800") << "480x800";
  QTest::newRow("iPad") << "iPad";
}

template <class T>
T* scene(const QString& name) {
  return qobject_cast<T*>(platform::composer::getScene(name));
}

}  // namespace studyfixtures
