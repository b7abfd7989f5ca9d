#pragma once
// The scene manager: screens by name with their lifecycle events, slide and fade
// transitions, modal overlays, and the current and previous screen names.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

#include "platform/values.h"

namespace platform {

class Group;
class Scene;

struct SceneEvent {
  SceneEventName name = SceneEventName::Create;
  ScenePhase phase = ScenePhase::None;  // show and hide only
  QVariantMap params;
  Scene* parent = nullptr;  // for an overlay: the screen below it
  QString sceneName;        // for overlay events on the parent: the overlay's name
};

class Scene : public QObject {
  Q_OBJECT
 public:
  ~Scene() override = default;
  Group* view = nullptr;  // the screen's display group; made before create()
  QString sceneName;
  virtual void create(const SceneEvent&) {}
  virtual void show(const SceneEvent&) {}
  virtual void hide(const SceneEvent&) {}
  virtual void destroy(const SceneEvent&) {}
  virtual void overlayBegin(const SceneEvent&) {}
  virtual void overlayEnded(const SceneEvent&) {}
};

namespace composer {

using Factory = std::function<Scene*()>;
// Makes a screen known by name. The screen object is built on every entry.
void registerScene(const QString& name, Factory factory);
bool isRegistered(const QString& name);

struct Options {
  Effect effect = Effect::None;
  double time = 500;
  QVariantMap params;
  bool isModal = false;  // overlays
};

// Opens a screen; an unknown name is logged and nothing changes. Returns whether it goes.
bool gotoScene(const QString& name, const Options& options = {});
bool showOverlay(const QString& name, const Options& options = {});
void hideOverlay(Effect effect = Effect::None, double time = 0);
// "current", "previous" or "overlay"; empty when there is none.
QString getSceneName(const QString& which);
Scene* getScene(const QString& name);
Scene* currentScene();
void removeScene(const QString& name);
// When set, the screen that is left is destroyed once the change ends.
void setRemoveOnSceneChange(bool on);
bool isChanging();
// The composer's group on the stage; screens draw inside it.
Group* stageGroup();
// Destroys every screen and forgets all state (the app ends or a test restarts it).
void reset();

}  // namespace composer
}  // namespace platform
