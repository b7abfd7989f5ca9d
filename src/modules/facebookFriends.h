#pragma once
// The user's friends at the social network: a fresh login, the "me/friends" request and
// the social friend records, and the network's app-request dialog.
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include "utilities/skylet.h"

namespace varnelle::facebookFriends {

// The social friend record of one entry of the friend list: the entry with its `image`
// {`url` the network's picture address for the id, `name` the file the photo cache keeps
// it under}. The file is named after the id (made safe for a file name), not after the
// display name, which two friends may share and which may hold any character.
QJsonObject friendRecord(const QJsonObject& entry);
// The picture address of a social id: /<id>/picture on the network's graph host.
QString pictureURL(const QString& socialId);
// The social ids of the friend list's entries as the cache names them.
QString pictureName(const QString& socialId);
// The records of a "me/friends" reply's JSON text; none when it is not JSON or holds no `data`.
std::optional<QJsonArray> friendRecords(const QByteArray& reply);

class List : public QObject {
  Q_OBJECT
 public:
  // Logs out, then (on a device) logs in afresh and asks for the friends; the callback gets
  // them as a successful reply {response {result: list}}. In a simulator nothing follows
  // the logout.
  explicit List(QObject* parent, ResponseCallback callback);
  // The app-request dialog with the message and link; its app link is the app's own.
  void showDialog(const QString& message, const QString& link);
  void logOutFB();

 private:
  void onLogin(int outcome, const QString& token);
  ResponseCallback callback_;
};

}  // namespace varnelle::facebookFriends
