#pragma once
// The notification counts of a signed-in user: a small red badge with the total, and a
// bar that drops in from the top with the counts in words, stays a moment and rises out.
#include <QString>

#include "platform/display.h"
#include "platform/timer.h"
#include "platform/transition.h"
#include "utilities/TransparentButton.h"

namespace varnelle {

struct NotificationCountAndBarOptions {
  int resultCount = 0;
  int challengeCount = 0;
  bool isShowBar = false;
  QString font;  // FONT1 when empty
};

class NotificationCountAndBar : public platform::Group {
  Q_OBJECT
 public:
  using Options = NotificationCountAndBarOptions;
  static NotificationCountAndBar* create(platform::Group* parent, const Options& options);
  ~NotificationCountAndBar() override;

  // "You have 3 result and 2 challenge notifications"; the words stay singular.
  static QString barText(int resultCount, int challengeCount);

  // Moves the badge.
  void setCountPos(double x, double y);

  platform::Group* badge = nullptr;  // none when the total is 0
  platform::Text* badgeText = nullptr;
  TransparentButton* bar = nullptr;  // none unless asked for and the total is above 0
  platform::Text* barLabel = nullptr;

  static constexpr double kBarHeight = 60;
  static constexpr double kDropTime = 1500, kStayTime = 1000, kRiseTime = 1000;

 private:
  using Group::Group;
  platform::TweenHandle slide_;
  platform::TimerHandle stay_;
};

}  // namespace varnelle
