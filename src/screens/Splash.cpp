#include "screens/Splash.h"

#include "app.h"
#include "platform/composer.h"
#include "platform/marks.h"
#include "platform/runtime.h"
#include "screenNames.h"
#include "utilities/device.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

void Splash::registerScreen() {
  composer::registerScene(screens::splash, [] { return new Splash; });
}

void Splash::create(const SceneEvent&) {
  // The picture stands on the stage, not in the screen's view.
  picture_ = new Image(nullptr, QStringLiteral("assets/images/Default.png"), Folder::Resource, 360, 570);
  picture_->setPosition(app().w, app().h);
  Runtime::instance().stage()->insert(picture_);
}

void Splash::show(const SceneEvent& e) {
  if (e.phase != ScenePhase::Did) return;
  if (device().isSimulator) {
    // A simulator shows none of the splash: its window opens when the splash is left.
    moveOn();
    return;
  }
  // On a device the splash, in place, is the first frame.
  Runtime::instance().showFirstFrame();
  QPointer<Splash> self(this);
  timer_ = timer::after(3000, [self] {
    if (self && composer::getSceneName(QStringLiteral("current")) == screens::splash) self->moveOn();
  });
}

void Splash::moveOn() {
  if (picture_) picture_->removeSelf();
  picture_ = nullptr;
  utils::GotoMenuOptions o;
  o.effect = Effect::Fade;
  o.transTime = 0;
  marks::reach("home-build");
  utils::gotoMenu(o);
  marks::reach("home-built");
}

void Splash::destroy(const SceneEvent&) {
  // Leaving the splash by any road ends its wait.
  timer::cancel(timer_);
  if (picture_) picture_->removeSelf();
  // The splash goes once the screen after it has had its did-show: that screen, complete,
  // is the first frame the window draws.
  if (!Runtime::instance().exiting()) Runtime::instance().showFirstFrame();
}

}  // namespace varnelle
