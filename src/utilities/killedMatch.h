#pragma once
// The killed-match file "matchKilled.txt" in the documents folder: the running score of a
// match that was cut off by the app going to the background, kept until it is submitted.
// Its text is a JSON list holding one object {userId, matchId, score}. The file is read
// back as outside input: only a well-formed entry for the signed-in user is ever sent.
#include <QString>

#include <optional>

namespace varnelle::killedMatch {

inline const QString fileName = QStringLiteral("matchKilled.txt");
// The error code of the backend's `setMyScore` for a match that is not the user's or
// already holds the user's score; no other answer uses it.
constexpr int kScoreNotTaken = 4100;

struct Entry {
  QString userId, matchId;
  int score = 0;
};

// Replaces the file; false when it could not be written.
bool write(const Entry& entry);
bool exists();
void remove();

// What the file holds, checked: a list whose first element has a non-empty `matchId` of
// letters and digits, a non-empty `userId` and a whole `score` from 0 to 140. None, with
// the reason, for anything else (also a missing file).
std::optional<Entry> read(QString* error = nullptr);

// A score for this match was accepted: a file for it is stale now and goes.
void forgetMatch(const QString& matchId);

// The upload (setScoreOfKilledMatch): submits the file's score when it belongs to the
// signed-in user. One upload runs at a time; a file that cannot be read or names another
// user is kept and not sent; a success deletes it, and so does the backend's refusal
// kScoreNotTaken; any other failure keeps it for the next occasion.
void upload();
bool uploading();

}  // namespace varnelle::killedMatch
