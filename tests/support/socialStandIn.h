#pragma once
// Test controls of the desktop social-network stand-in (src/platform/social_desktop.cpp).
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace platform::social::standIn {

// The sandbox account the next logins use, without the account dialog; "" makes the user
// cancel the login.
void chooseAccount(const QString& account);
// Logins ask for the account in the dialog again.
void askForAccount();
// The lifetime in seconds of the tokens of the next logins (negative: already expired);
// none: the sandbox's own.
void setTokenLifetime(std::optional<int> seconds);
// Every dialog shown, in order: its action and parameters.
QList<std::pair<QString, QVariantMap>> dialogs();

}  // namespace platform::social::standIn
