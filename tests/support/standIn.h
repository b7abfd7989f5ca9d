#pragma once
// Screens that stand in for the ones a test does not exercise: other parts of the app, or a
// screen whose only job is to carry what the test builds on it.
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <initializer_list>

#include "platform/composer.h"
#include "platform/display.h"
#include "screens/AppScene.h"

namespace testsupport {

class AppDriver;

// Builds on its view what openStandIn hands it; nothing otherwise. Subclass it for a screen
// that must answer one of the app's screen calls.
class StandIn : public varnelle::AppScene {
 public:
  void create(const platform::SceneEvent& e) override;
};

// A stand-in that keeps the params of each of its creations, for a test that checks what
// the screen was opened with; `Tag` gives each use a list of its own.
template <class Tag>
class KeepingStandIn : public StandIn {
 public:
  static inline QList<QVariantMap> opened;
  void create(const platform::SceneEvent& e) override {
    opened << e.params;
    StandIn::create(e);
  }
};

// Registers T under each name, over a screen of the app of that name when there is one.
template <class T = StandIn>
void standIn(std::initializer_list<const char*> names) {
  for (const char* n : names) platform::composer::registerScene(QString::fromLatin1(n), [] { return new T; });
}

// Registers T under each name that no screen has yet.
template <class T = StandIn>
void standInWhereMissing(std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (!platform::composer::isRegistered(QString::fromLatin1(n)))
      platform::composer::registerScene(QString::fromLatin1(n), [] { return new T; });
}

// Goes to the stand-in `name` at once, lets it build `build` on its view, and lets the
// screen settle.
void openStandIn(AppDriver& d, const QString& name, std::function<void(platform::Group*)> build = {});

}  // namespace testsupport
