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
#include <type_traits>

namespace SQLite {
class Database;
}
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

struct AppState {
  QVariantMap launchArgs;

  // Layout
  double W = 320, H = 480, w = 160, h = 240;
  QString TransitionEffectLeft = QStringLiteral("slideRight");
  QString TransitionEffectRight = QStringLiteral("slideLeft");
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
  bool isPopUp = false;
  bool isSharePopUp = false;
  // The lesson deck's first sound of a run waits 500 ms; every later one plays at once.
  bool deckSoundPlayed = false;
  // The one action of the hardware back key; empty when nothing takes it.
  BackAction globalBackButton;

  // Services that live from start-up to exit.
  QPointer<platform::Image> bg;
  UpdateData* updateData = nullptr;
  Skylet* parse = nullptr;
  ActivityIndicator* activityIndicator = nullptr;
  NotificationsController* notification = nullptr;
  std::unique_ptr<SQLite::Database> db;
};

AppState& app();
// Drops every value (the app ends, or a test starts it again in the same process).
void resetApp();

}  // namespace varnelle
