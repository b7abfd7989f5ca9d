#include "utilities/NotificationsController.h"

#include "platform/runtime.h"

namespace varnelle {

NotificationsController* NotificationsController::load(const QVariantMap& launchArgs) {
  auto* c = new NotificationsController;
  c->listener_ = platform::Runtime::instance().addSystemListener([c](const platform::SystemEvent& e) { c->onSystemEvent(e.type); });
  const QVariantMap n = launchArgs.value(QStringLiteral("notification")).toMap();
  if (!n.isEmpty()) c->handleNotification(n);
  return c;
}

NotificationsController::~NotificationsController() {
  if (platform::Runtime::exists() && listener_) platform::Runtime::instance().removeSystemListener(listener_);
}

void NotificationsController::onSystemEvent(const QString& type) {
  if (type == QLatin1String("applicationStart") || type == QLatin1String("applicationOpen") ||
      type == QLatin1String("applicationResume"))
    badge_ = 0;
}

void NotificationsController::handleNotification(const QVariantMap& notification) { launchNotification_ = notification; }

}  // namespace varnelle
