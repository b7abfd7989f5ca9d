#pragma once
// The one app-wide state object. Values that the app names with a leading underscore
// (`_W`, `_wrongQ`, `_updateData`, …) keep their names without it here, as C++ keeps
// such names for itself: `_W` is `app.W`, `_wrongQ` is `app.wrongQ`.
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "platform/values.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite
namespace platform {
class Image;
}

namespace varnelle {

class UpdateData;
class Skylet;
class ActivityIndicator;
class NotificationsController;

// An action of the back-key slot. Copies of one action share its identity, so a
// component that borrowed the slot can tell whether the slot still holds its own action.
class BackAction {
 public:
  BackAction() = default;
  BackAction(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, BackAction> &&
                                              !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                                              std::is_invocable_v<std::decay_t<F>&>>>
  BackAction(F&& f) {
    std::function<void()> fn = [g = std::decay_t<F>(std::forward<F>(f))]() mutable { g(); };
    fn_ = std::make_shared<std::function<void()>>(std::move(fn));
  }
  explicit operator bool() const { return bool(fn_); }
  // Runs the action; true when there was one.
  bool operator()() const {
    if (!fn_) return false;
    auto keep = fn_;  // the action may replace the slot that holds it
    (*keep)();
    return true;
  }
  bool operator==(const BackAction& o) const { return fn_ == o.fn_; }

 private:
  std::shared_ptr<std::function<void()>> fn_;
};

// A service that the state owns although its type belongs to a layer above this one: the
// deleter is taken where the service is made, where its type is complete.
template <class T>
struct ServiceDeleter {
  void (*destroy)(T*) = nullptr;
  void operator()(T* p) const {
    if (destroy) destroy(p);
  }
};
// Reads as the plain pointer it owns, so that a caller can hold the service for a moment.
template <class T>
class Service : public std::unique_ptr<T, ServiceDeleter<T>> {
 public:
  using std::unique_ptr<T, ServiceDeleter<T>>::unique_ptr;
  operator T*() const { return this->get(); }
};
template <class T>
Service<T> ownService(T* p) {
  return Service<T>(p, ServiceDeleter<T>{[](T* q) { delete q; }});
}

// What is app-wide for one run of the app: the launch arguments, the layout and fonts, the
// few values that several features share, and the services that live from start-up to
// exit. A fresh state is made for every start.
struct AppState {
  AppState() = default;
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  QVariantMap launchArgs;

  // Layout
  double W = 320, H = 480, w = 160, h = 240;
  platform::Effect TransitionEffectLeft = platform::Effect::SlideRight;
  platform::Effect TransitionEffectRight = platform::Effect::SlideLeft;
  double TransitionTime = 250;

  // Fonts
  QString FONT1 = QStringLiteral("Roboto Regular");
  QString FONT2 = QStringLiteral("Roboto Thin");
  QString FONT3 = QStringLiteral("Roboto Condensed");
  QString FONT_Urdu = QStringLiteral("Jameel Noori Nastaleeq");

  // Shared state
  QList<int> wrongQ;
  QList<int> downTable;
  int isFromCropCounter = 0;
  QVariant isFromCrop;  // unset until a crop or avatar overlay ends
  int theirTurnCount = 0;
  // The one action of the hardware back key; empty when nothing takes it.
  BackAction globalBackButton;

  // The state a feature keeps for one run (the alert dialog's open flag, the share flow's
  // one-at-a-time flag, ...). The feature declares the type in its own file and reaches it
  // here; it starts value-initialised with each run and goes with the run.
  template <class T>
  T& featureState() {
    std::shared_ptr<void>& slot = features_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

  // The services, in the order start-up makes them; the state destroys them in the reverse
  // order. The background and the busy overlay are display objects that the stage owns.
  Service<UpdateData> updateData;
  QPointer<platform::Image> bg;
  Service<Skylet> parse;
  QPointer<ActivityIndicator> activityIndicator;
  std::unique_ptr<SQLite::Database> db;
  // Statements kept prepared on `db`, by their text. A statement must be gone before its
  // connection closes: emptied wherever `db` is closed or replaced, and destroyed before it.
  std::unordered_map<std::string, std::shared_ptr<SQLite::Statement>> statements;
  Service<NotificationsController> notification;

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> features_;
};

AppState& app();
// Drops every value (the app ends, or a test starts it again in the same process).
void resetApp();

}  // namespace varnelle
