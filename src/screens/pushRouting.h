#pragma once
// Where a push notification leads, judged by its condition, the screen that is current,
// the match that screen shows and whether the busy overlay plays: an alert, a join, the
// home screen's counts, the match screen, or the result screen built anew with a fresh
// record. No screen opens while a match is played, except to leave a match the opponent
// cancelled. The routing keeps no state: every payload is judged as it comes.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace varnelle::pushRouting {

inline const QString cancelledText = QStringLiteral("Opponent has cancelled this Match.");
inline const QString debugText = QStringLiteral("It is code generated Notification");

// Called for every "remote" notification, after its badge reset.
void notificationListener(const QVariantMap& payload);

// The match record of a join reply: an object, or a list of exactly one; it must name
// its chapter. None for anything else (the reason in `error`).
std::optional<QJsonObject> joinedRecord(const QJsonValue& result, QString* error = nullptr);

}  // namespace varnelle::pushRouting
