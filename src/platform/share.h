#pragma once
// Share sheets: the social sheet of a service and the mail composer. A desktop has
// neither; there nothing can be shown unless a tool or test makes a target available,
// and every sheet that was shown is kept, in order.
#include <QList>
#include <QString>
#include <QStringList>

namespace platform::share {

struct SocialRequest {
  QString service;  // "facebook", "twitter"
  QString message;
  QString image;    // a full path
  QString url;
};

struct MailRequest {
  QStringList to;
  QString subject;
  QString body;
  QString attachment;  // a full path, or empty
  QString attachmentType;
};

// Whether the social sheet of the service can be shown, and showing it; false when it cannot.
bool canShowSocial(const QString& service);
bool showSocial(const SocialRequest& request);
// The same for the mail composer.
bool canShowMail();
bool showMail(const MailRequest& request);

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

}  // namespace platform::share
