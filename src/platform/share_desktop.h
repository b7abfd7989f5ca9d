#pragma once
// Controls of the desktop's share sheets. A desktop has no sheet of its own: nothing can be
// shown until a test or tool makes a target available, and every sheet that was shown is
// kept, in order.
#include <QList>
#include <QString>

#include "platform/share.h"

namespace platform::share::desktop {

// Makes a target ("facebook", "twitter", …, or "mail" for the composer) available or not.
void setAvailable(const QString& target, bool available);

struct Shown {
  QString target;  // the service, or "mail"
  SocialRequest social;
  MailRequest mail;
};
const QList<Shown>& shown();
// Nothing available, nothing shown.
void reset();

}  // namespace platform::share::desktop
