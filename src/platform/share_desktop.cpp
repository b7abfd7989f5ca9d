// The desktop's share sheets: a target is there only when made available, and a sheet
// "shown" is kept for whoever asks what was shared.
#include "platform/share_desktop.h"

#include <QSet>

#include "platform/log.h"

namespace platform::share {
namespace {
QSet<QString>& available() {
  static QSet<QString> s;
  return s;
}
QList<desktop::Shown>& log() {
  static QList<desktop::Shown> l;
  return l;
}
}  // namespace

bool canShowSocial(const QString& service) { return available().contains(service); }

bool showSocial(const SocialRequest& r) {
  if (!canShowSocial(r.service)) return false;
  desktop::Shown s;
  s.target = r.service;
  s.social = r;
  log() << s;
  print(QStringLiteral("share: the %1 sheet").arg(r.service));
  return true;
}

bool canShowMail() { return available().contains(QStringLiteral("mail")); }

bool showMail(const MailRequest& r) {
  if (!canShowMail()) return false;
  desktop::Shown s;
  s.target = QStringLiteral("mail");
  s.mail = r;
  log() << s;
  print(QStringLiteral("share: the mail composer"));
  return true;
}

namespace desktop {

void setAvailable(const QString& target, bool on) {
  if (on)
    available().insert(target);
  else
    available().remove(target);
}

const QList<Shown>& shown() { return log(); }

void reset() {
  available().clear();
  log().clear();
}

}  // namespace desktop
}  // namespace platform::share
