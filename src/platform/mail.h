#pragma once
// The system's mail composer, opened with a message for the user to finish and send.
#include <QString>

namespace platform::mail {

// Opens the composer with the recipient, subject and body filled in; what the user then
// does is not reported back. False when no composer could be opened.
bool compose(const QString& to, const QString& subject, const QString& body = QString());

}  // namespace platform::mail
