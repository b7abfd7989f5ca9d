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

// The one refusal that the same request would meet again: the backend answers with this
// code of its own, kept for it alone, when the match is not the user's or already holds
// the user's score. Any other failure, Parse Server's 141 for an unexpected error in the
// cloud code included, may pass, so the file stays for the next occasion.
bool refusedForGood(const ResponseEvent& e) { return e.code == kScoreNotTaken; }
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
  if (!parse || parse->isGuestUser() || !exists() || g_uploading) return;
  QString why;
  const auto entry = read(&why);
  // A file that cannot be read is kept as it is: a newer match replaces it.
  if (!entry) {
    print(QStringLiteral("%1: nothing is sent").arg(why));
    return;
  }
  // A score is only ever sent for the user signed in now; a file for another user stays
  // for that user's next sign-in on this device.
  if (entry->userId != parse->getUserId()) {
    print(QStringLiteral("the killed match belongs to another user: it is kept for that user"));
    return;
  }
  g_uploading = true;
  if (app().activityIndicator) app().activityIndicator->play(true, QStringLiteral("Submitting Score"));
  const QString matchId = entry->matchId;
  cloud::setMyScore(matchId, entry->score, [matchId](const ResponseEvent& e) {
    g_uploading = false;
    if (app().activityIndicator) app().activityIndicator->stop();
    if (!e.failed()) {
      forgetMatch(matchId);
      return;
    }
    print(QStringLiteral("the killed match's score was not submitted: %1").arg(*e.error));
    if (refusedForGood(e)) forgetMatch(matchId);
  });
}

}  // namespace varnelle::killedMatch
