#include "platform/composer.h"

#include <QHash>
#include <map>

#include "platform/display.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/timer.h"
#include "platform/transition.h"

namespace platform::composer {
namespace {

struct State {
  QHash<QString, Factory> factories;
  // Weak pointers, so an entry can be null if its scene was deleted elsewhere; build() then makes
  // the scene anew.
  std::map<QString, QPointer<Scene>> scenes;  // built screens by name
  QString current, previous, overlay;
  QPointer<Group> group;
  QPointer<Rect> blocker;  // swallows touches while a change runs
  bool removeOnChange = false;
  bool changing = false;
  std::function<void()> finishChange;  // ends the running change at once
  std::vector<TweenHandle> tweens;
  TimerHandle endTimer;
};

State& st() {
  static State s;
  return s;
}

// Returns null while there is no Runtime. The group is made on first use, and again once reset()
// has dropped the old one.
Group* ensureGroup() {
  State& s = st();
  if (!s.group && Runtime::exists()) {
    s.group = new Group(nullptr);
    s.group->name = QStringLiteral("composer");
    Runtime::instance().stage()->insert(s.group);
  }
  return s.group;
}

SceneEvent event(SceneEventName name, ScenePhase phase = ScenePhase::None, const QVariantMap& params = {}) {
  SceneEvent e;
  e.name = name;
  e.phase = phase;
  e.params = params;
  return e;
}

void setBlocking(bool on) {
  State& s = st();
  if (on) {
    if (!s.blocker) {
      const Runtime& rt = Runtime::instance();
      s.blocker =
          new Rect(nullptr, rt.contentWidth() / 2, rt.contentHeight() / 2, rt.contentWidth(), rt.contentHeight());
      s.blocker->setFill(Paint::none());
      s.blocker->setHitTestable(true);
      s.blocker->addEventListener(QStringLiteral("touch"), [](Event&) { return true; });
      s.blocker->addEventListener(QStringLiteral("tap"), [](Event&) { return true; });
      ensureGroup()->insert(s.blocker);
    }
    s.blocker->toFront();
    s.blocker->setHitTestable(true);
    s.blocker->show();
  } else if (s.blocker) {
    s.blocker->setHitTestable(false);
    s.blocker->hide();
  }
}

void destroyScene(const QString& name) {
  State& s = st();
  auto it = s.scenes.find(name);
  if (it == s.scenes.end()) return;
  QPointer<Scene> scene = it->second;
  // Erased before destroy() runs, so a handler that looks the scene up by name no longer finds it.
  // The weak pointer is tested again afterwards because the handler may delete the scene.
  s.scenes.erase(it);
  if (!scene) return;
  scene->destroy(event(SceneEventName::Destroy));
  if (scene && scene->view) scene->view->removeSelf();
  if (scene) scene->deleteLater();
}

// The name must be registered, since calling an empty factory would throw; both callers check
// first. A scene that is still alive is returned as it is, without a second create(), and gets new
// params only through show().
Scene* build(const QString& name, const QVariantMap& params) {
  State& s = st();
  if (auto it = s.scenes.find(name); it != s.scenes.end() && it->second) return it->second;
  Scene* scene = s.factories.value(name)();
  scene->sceneName = name;
  scene->view = new Group(nullptr);
  scene->view->name = QStringLiteral("scene:") + name;
  ensureGroup()->insert(scene->view);
  // Stored before create() runs, so getScene() already finds the scene from inside its own
  // handler.
  s.scenes[name] = scene;
  scene->create(event(SceneEventName::Create, ScenePhase::None, params));
  return scene;
}

struct Motion {
  double fromX = 0, fromY = 0, toX = 0, toY = 0, fromA = 1, toA = 1, delay = 0, time = 0;
};

// How the screen that comes in and the screen that goes out move, for an effect.
void motions(Effect effect, double time, Motion& in, Motion& out) {
  const double w = Runtime::instance().contentWidth(), h = Runtime::instance().contentHeight();
  in.time = out.time = time;
  switch (effect) {
    case Effect::None:
      break;
    case Effect::SlideLeft:
      in.fromX = w;
      out.toX = -w;
      break;
    case Effect::SlideRight:
      in.fromX = -w;
      out.toX = w;
      break;
    case Effect::SlideUp:
      in.fromY = h;
      out.toY = -h;
      break;
    case Effect::SlideDown:
      in.fromY = -h;
      out.toY = h;
      break;
    case Effect::FromRight:
      in.fromX = w;
      break;
    case Effect::FromLeft:
      in.fromX = -w;
      break;
    case Effect::FromBottom:
      in.fromY = h;
      break;
    case Effect::FromTop:
      in.fromY = -h;
      break;
    case Effect::CrossFade:
      in.fromA = 0;
      out.toA = 0;
      break;
    case Effect::Fade:
      // Out to nothing in the first half, in from nothing in the second.
      out.toA = 0;
      // With a time of 500, the old screen fades during 0 to 250, and the new one waits 250 and
      // then fades in until 500.
      out.time = time / 2;
      in.fromA = 0;
      in.delay = time / 2;
      in.time = time / 2;
      break;
  }
}

void run(Group* view, const Motion& m, std::function<void()> done) {
  if (!view) return;
  // The start values are set at once, not when the delay ends: in a Fade the new screen must be
  // invisible while the old one fades out.
  view->setPosition(m.fromX, m.fromY);
  view->setAlpha(m.fromA);
  Tween t;
  t.x = m.toX;
  t.y = m.toY;
  t.alpha = m.toA;
  t.time = m.time;
  t.delay = m.delay;
  t.easing = Easing::OutQuad;
  if (done) t.onComplete = [done](DisplayObject*) { done(); };
  st().tweens.push_back(transition::to(view, t));
}

void endRunningChange() {
  State& s = st();
  if (s.changing && s.finishChange) {
    // Taken out of the state before it is called, so a handler that asks for another screen cannot
    // run the same ending twice.
    auto f = std::move(s.finishChange);
    s.finishChange = nullptr;
    for (auto& t : s.tweens) transition::cancel(t);
    s.tweens.clear();
    // The timer's callback ends whichever change is running, so one left over from this change
    // would cut the next one short.
    timer::cancel(s.endTimer);
    f();
  }
}

}  // namespace

void registerScene(const QString& name, Factory factory) { st().factories.insert(name, std::move(factory)); }

bool isRegistered(const QString& name) { return st().factories.contains(name); }

bool gotoScene(const QString& name, const Options& options) {
  State& s = st();
  if (!isRegistered(name)) {
    print(QStringLiteral("composer: screen \"%1\" is missing; staying on \"%2\"").arg(name, s.current));
    return false;
  }
  endRunningChange();
  // Tested after the running change has ended: asking again for the screen that is coming in
  // completes its change at once and returns false.
  if (name == s.current) return false;
  // Closed while the old screen is still current, so that screen is the one told that its overlay
  // ended.
  if (!s.overlay.isEmpty()) hideOverlay();

  const QString leaving = s.current;
  QPointer<Scene> out = leaving.isEmpty() ? nullptr : getScene(leaving);
  // The new screen is current from the start of the change: its own handlers see it so.
  s.previous = leaving;
  s.current = name;
  QPointer<Scene> in = build(name, options.params);
  if (!in) return false;
  s.changing = true;
  setBlocking(true);
  in->view->show();
  in->view->toFront();
  // Bringing the new view to the front put it above the blocker, so the blocker is raised again.
  if (s.blocker) s.blocker->toFront();
  in->show(event(SceneEventName::Show, ScenePhase::Will, options.params));
  if (out) out->hide(event(SceneEventName::Hide, ScenePhase::Will));

  s.finishChange = [name, leaving, in, out, params = options.params]() {
    State& s2 = st();
    s2.changing = false;
    s2.tweens.clear();
    setBlocking(false);
    if (out) {
      out->view->hide();
      out->view->setPosition(0, 0);
      out->view->setAlpha(1);
      out->hide(event(SceneEventName::Hide, ScenePhase::Did));
    }
    if (in) {
      in->view->setPosition(0, 0);
      in->view->setAlpha(1);
      in->show(event(SceneEventName::Show, ScenePhase::Did, params));
    }
    // A Did handler may already have gone back to the screen being left; it is current again then
    // and must not be destroyed.
    if (s2.removeOnChange && !leaving.isEmpty() && leaving != s2.current) destroyScene(leaving);
  };

  Motion mi, mo;
  motions(options.effect, std::max(0.0, options.time), mi, mo);
  if (options.time <= 0 || options.effect == Effect::None) {
    // Even an instant change ends on the next frame, never inside the caller.
    s.endTimer = timer::after(0, [] { endRunningChange(); });
    return true;
  }
  run(in->view, mi, nullptr);
  if (out) run(out->view, mo, nullptr);
  // One timer ends both motions, so it waits for the longer: for a Fade of 500, the larger of 250
  // + 250 and 0 + 250, which is 500.
  s.endTimer = timer::after(std::max(mi.delay + mi.time, mo.delay + mo.time), [] { endRunningChange(); });
  return true;
}

bool showOverlay(const QString& name, const Options& options) {
  State& s = st();
  if (!isRegistered(name)) {
    print(QStringLiteral("composer: overlay \"%1\" is missing").arg(name));
    return false;
  }
  endRunningChange();
  if (!s.overlay.isEmpty()) hideOverlay();
  QPointer<Scene> parent = currentScene();
  QPointer<Scene> ov = build(name, options.params);
  if (!ov) return false;
  s.overlay = name;
  if (options.isModal) {
    const Runtime& rt = Runtime::instance();
    auto* shield =
        new Rect(nullptr, rt.contentWidth() / 2, rt.contentHeight() / 2, rt.contentWidth(), rt.contentHeight());
    shield->setFill(Paint::none());
    shield->setHitTestable(true);
    shield->addEventListener(QStringLiteral("touch"), [](Event&) { return true; });
    shield->addEventListener(QStringLiteral("tap"), [](Event&) { return true; });
    ov->view->insert(shield);
    shield->toBack();
  }
  ov->view->toFront();
  SceneEvent e = event(SceneEventName::Show, ScenePhase::Will, options.params);
  e.parent = parent;
  ov->show(e);
  if (parent) {
    SceneEvent pe = event(SceneEventName::OverlayBegin, ScenePhase::None, options.params);
    pe.sceneName = name;
    parent->overlayBegin(pe);
  }
  Motion mi, mo;
  motions(options.effect, std::max(0.0, options.time), mi, mo);
  auto did = [ov, parent, params = options.params] {
    if (!ov) return;
    ov->view->setPosition(0, 0);
    ov->view->setAlpha(1);
    SceneEvent d = event(SceneEventName::Show, ScenePhase::Did, params);
    d.parent = parent;
    ov->show(d);
  };
  if (options.time <= 0 || options.effect == Effect::None)
    timer::after(0, did);
  else
    run(ov->view, mi, did);
  return true;
}

void hideOverlay(Effect effect, double time) {
  State& s = st();
  if (s.overlay.isEmpty()) return;
  const QString name = s.overlay;
  // Cleared before any handler runs, so a nested call returns at once and the name "overlay"
  // already reads as empty.
  s.overlay.clear();
  QPointer<Scene> ov = getScene(name);
  QPointer<Scene> parent = currentScene();
  if (!ov) return;
  SceneEvent w = event(SceneEventName::Hide, ScenePhase::Will);
  w.parent = parent;
  ov->hide(w);
  auto finish = [name, ov, parent] {
    if (ov) {
      SceneEvent d = event(SceneEventName::Hide, ScenePhase::Did);
      d.parent = parent;
      ov->hide(d);
    }
    // An overlay is destroyed whenever it closes, whatever removeOnChange says, and before the
    // screen below hears of it.
    destroyScene(name);
    if (parent) {
      SceneEvent pe = event(SceneEventName::OverlayEnded);
      pe.sceneName = name;
      parent->overlayEnded(pe);
    }
  };
  if (time <= 0 || effect == Effect::None) {
    ov->view->hide();
    finish();
    return;
  }
  Motion mi, mo;
  motions(effect, time, mi, mo);
  Motion m = mo;
  // An overlay that slides in "from" a side leaves towards it.
  const bool fromSide = effect == Effect::FromLeft || effect == Effect::FromRight || effect == Effect::FromTop ||
                        effect == Effect::FromBottom;
  if (fromSide) {
    // On content 720 wide, FromRight enters from x = 720, and its outgoing motion would stay at 0;
    // using the entry point as the target sends the overlay back to 720.
    m.toX = mi.fromX;
    m.toY = mi.fromY;
  }
  // Starts from where the overlay stands now, because run() sets the start values and would
  // otherwise make a half-entered overlay jump.
  m.fromX = ov->view->x();
  m.fromY = ov->view->y();
  m.fromA = ov->view->alpha();
  run(ov->view, m, finish);
}

QString getSceneName(const QString& which) {
  const State& s = st();
  if (which == QLatin1String("current")) return s.current;
  if (which == QLatin1String("previous")) return s.previous;
  if (which == QLatin1String("overlay")) return s.overlay;
  return {};
}

// Null both for a name that was never built and for a scene deleted since.
Scene* getScene(const QString& name) {
  auto it = st().scenes.find(name);
  return it == st().scenes.end() ? nullptr : it->second.data();
}

Scene* currentScene() { return getScene(st().current); }

void removeScene(const QString& name) {
  if (name == st().current) return;  // the screen on show stays until it is left
  destroyScene(name);
}

void setRemoveOnSceneChange(bool on) { st().removeOnChange = on; }

bool isChanging() { return st().changing; }

Group* stageGroup() { return ensureGroup(); }

// A running change is dropped, not finished, so its Did events are not sent, though each living
// scene still gets destroy(). The registered factories stay, so screens can be opened again
// without registering them.
void reset() {
  State& s = st();
  s.finishChange = nullptr;
  s.tweens.clear();
  s.endTimer.reset();
  // The names are copied first because destroyScene() erases from the map, which would break a
  // loop over it.
  std::vector<QString> names;
  for (const auto& [n, sc] : s.scenes) names.push_back(n);
  for (const QString& n : names) destroyScene(n);
  s.scenes.clear();
  s.current.clear();
  s.previous.clear();
  s.overlay.clear();
  s.changing = false;
  s.removeOnChange = false;
  if (s.group) s.group->removeSelf();
  // removeSelf() deletes the group later, so the weak pointer would still be set for a while and
  // ensureGroup() would hand out a group no longer on the stage. The blocker, a child of that
  // group, is forgotten for the same reason.
  s.group = nullptr;
  s.blocker = nullptr;
}

}  // namespace platform::composer
