#pragma once
// The push controller `notification`: it owns the launch notification and the badge.
#include <QVariantMap>

namespace varnelle {

class NotificationsController {
 public:
  // Loads the controller: reads the stored installation id, listens to application events
  // and hands the launch arguments on. The screens it drives are registered by the app shell.
  static NotificationsController* load(const QVariantMap& launchArgs);
  ~NotificationsController();

  int badge() const { return badge_; }
  QVariantMap launchNotification() const { return launchNotification_; }

 private:
  NotificationsController() = default;
  void onSystemEvent(const QString& type);
  void handleNotification(const QVariantMap& notification);
  int badge_ = 0;
  int listener_ = 0;
  QVariantMap launchNotification_;
};

}  // namespace varnelle
