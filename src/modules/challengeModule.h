#pragma once
// Challenging one user to one chapter: the `createChallengeMatch` call with its busy
// overlay, the reading of its reply, and the reply handler that the friend list and the
// match result share. Also the callback that the challenge chain carries in its scene
// parameters from the friend list to the challenge screen.
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "utilities/cloud.h"
#include "utilities/skylet.h"

namespace varnelle::challengeModule {

struct Options {
  QString categoryName = cloud::vocabulary;
  std::optional<QString> player2Id;    // the challenged app user
  std::optional<QString> player2FbId;  // the challenged social-network friend
  QList<int> dataTable = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  int chapterNo = 1;
  QString challengeMsg;  // "" when none
  ResponseCallback _callback;
};

// Sends the call at once, under the busy overlay "Creating challenge"; the reply goes to
// `_callback` (which stops the overlay). Returns the request id.
int create(const Options& options);

enum class Outcome {
  MatchCreated,      // `match` holds the new match record
  ReminderSent,      // the friend has an open challenge from the user: reminded instead
  OpponentNotFound,  // the social-network friend has no account here
  Failed,            // any other failure, or a reply that is neither of the above
};
struct Reply {
  Outcome outcome = Outcome::Failed;
  QJsonObject match;
  // A failure as the offline handler takes it; a success of an unknown shape becomes one.
  ResponseEvent failure;
};
Reply read(const ResponseEvent& e);

// What the user sees of the reply: stops the busy overlay, then opens the match screen with
// the new match (the challenger plays first), or says that a reminder went out, or (for a
// social-network friend without an account) says so and goes home; other failures go to
// the offline handler.
void handleReply(const ResponseEvent& e);

// The friend list's callback, called from the challenge screen's "Start Now" with the
// message, or nothing when there is none. It travels in the scene parameters under
// `callback`.
struct Callback {
  std::function<void(const std::optional<QString>& message)> call;
};
QVariant toParam(const Callback& callback);
// The parameters' callback; one that does nothing when they hold none.
Callback fromParams(const QVariantMap& params);

}  // namespace varnelle::challengeModule

Q_DECLARE_METATYPE(varnelle::challengeModule::Callback)
