#include "platform/mail.h"

#include <QUrl>
#include <QUrlQuery>

#include "platform/native.h"

namespace platform::mail {

// A desktop has no composer of its own: the message goes as a mailto: address through the
// engine's URL opening.
bool compose(const QString& to, const QString& subject, const QString& body) {
  if (to.isEmpty()) return false;
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(to);
  QUrlQuery query;
  if (!subject.isEmpty())
    query.addQueryItem(QStringLiteral("subject"), QString::fromLatin1(QUrl::toPercentEncoding(subject)));
  if (!body.isEmpty()) query.addQueryItem(QStringLiteral("body"), QString::fromLatin1(QUrl::toPercentEncoding(body)));
  url.setQuery(query);
  return native::openURL(url.toString(QUrl::FullyEncoded));
}

}  // namespace platform::mail
