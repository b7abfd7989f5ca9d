#pragma once
// Share sheets: the social sheet of a service and the mail composer.
#include <QString>
#include <QStringList>

namespace platform::share {

struct SocialRequest {
  QString service;  // "facebook", "twitter"
  QString message;
  QString image;  // a full path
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

}  // namespace platform::share
