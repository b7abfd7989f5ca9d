/*
 * Keeps one match score on disk until the backend has taken it or refused it for good. write
 * stores the entry; upload reads it back through the checks in read, submits it and lets the reply
 * decide whether the file goes. Only g_uploading lives in memory, set before the request and
 * cleared by its reply, so an unsent score survives a restart.
 */
#include "utilities/killedMatch.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

#include "app.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/cloud.h"
#include "utilities/skylet.h"

namespace varnelle::killedMatch {
using namespace platform;

namespace {
// Inclusive. The refusal text in read spells out the same bound, so the two change together.
constexpr int kMaxScore = 140;
bool g_uploading = false;

QString path() { return storage::pathForFile(fileName, Folder::Documents); }

// Refusals that the same request would meet again: the match is gone or over for this
// user, or the score is not one the backend takes.
bool refusedForGood(const ResponseEvent& e) {
  // An error without a code counts as 1, which is not in the list below, so the file is kept for
  // another try.
  const int code = e.code.value_or(1);
  return code == 101 || code == 141 || code == 142;
}
}  // namespace

// The score is not checked here; one outside the range is refused when read back.
bool write(const Entry& entry) {
  const QJsonArray list{QJsonObject{{QStringLiteral("userId"), entry.userId},
                                    {QStringLiteral("matchId"), entry.matchId},
                                    {QStringLiteral("score"), entry.score}}};
  return storage::writeFileAtomically(path(), QJsonDocument(list).toJson(QJsonDocument::Compact));
}

bool exists() { return storage::exists(path()); }

void remove() {
  if (exists()) storage::removeFile(path());
}

std::optional<Entry> read(QString* error) {
  auto refuse = [&](const QString& why) -> std::optional<Entry> {
    if (error) *error = why;
    return std::nullopt;
  };
  QFile f(path());
  if (!f.open(QIODevice::ReadOnly)) return refuse(QStringLiteral("no killed-match file"));
  QJsonParseError pe;
  // At most 64 KiB is read; a list cut off at that point does not parse and is refused.
  const QJsonDocument doc = QJsonDocument::fromJson(f.read(64 * 1024), &pe);
  if (pe.error != QJsonParseError::NoError || !doc.isArray() || doc.array().isEmpty() ||
      !doc.array().first().isObject())
    return refuse(QStringLiteral("the killed-match file is not a list of one match"));
  const QJsonObject o = doc.array().first().toObject();
  Entry e;
  e.userId = o.value(QLatin1String("userId")).toString();
  e.matchId = o.value(QLatin1String("matchId")).toString();
  static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9]{1,64}$"));
  if (!id.match(e.matchId).hasMatch()) return refuse(QStringLiteral("the killed match has no usable match id"));
  if (e.userId.isEmpty()) return refuse(QStringLiteral("the killed match names no user"));
  const QJsonValue s = o.value(QLatin1String("score"));
  // A missing or non-numeric score becomes -1 and fails the range test. 12.5 fails because its
  // floor is 12, 140 passes and 141 does not.
  const double d = s.toDouble(-1);
  if (!s.isDouble() || d != std::floor(d) || d < 0 || d > kMaxScore)
    return refuse(QStringLiteral("the killed match's score is not 0 to 140"));
  e.score = int(d);
  return e;
}

void forgetMatch(const QString& matchId) {
  if (!exists()) return;
  const auto e = read();
  // A file that cannot be read as an entry goes as well; a valid one for a different match stays.
  if (!e || e->matchId == matchId) remove();
}

bool uploading() { return g_uploading; }

void upload() {
  Skylet* parse = app().parse;
  // With no session or a guest the file is left alone, so it can still be sent after a sign-in.
  if (!parse || parse->isGuestUser() || !exists() || g_uploading) return;
  QString why;
  const auto entry = read(&why);
  if (!entry) {
    print(QStringLiteral("%1: the file is deleted").arg(why));
    remove();
    return;
  }
  // A score is only ever sent for the user signed in now; a file for anyone else is not
  // sent by this device's user and goes like any other file that cannot be sent.
  if (entry->userId != parse->getUserId()) {
    print(QStringLiteral("the killed match belongs to another user: the file is deleted"));
    remove();
    return;
  }
  g_uploading = true;
  if (app().activityIndicator) app().activityIndicator->play(true, QStringLiteral("Submitting Score"));
  // The reply comes after entry is gone, so the callback carries its own copy of the id.
  const QString matchId = entry->matchId;
  cloud::setMyScore(matchId, entry->score, [matchId](const ResponseEvent& e) {
    g_uploading = false;
    if (app().activityIndicator) app().activityIndicator->stop();
    if (!e.failed()) {
      // Not a plain remove: write may have stored another match's score while this one was under
      // way.
      forgetMatch(matchId);
      return;
    }
    print(QStringLiteral("the killed match's score was not submitted: %1").arg(*e.error));
    if (refusedForGood(e)) forgetMatch(matchId);
  });
}

}  // namespace varnelle::killedMatch
