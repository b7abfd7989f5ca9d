#pragma once
// The word database's working copy in the documents folder, opened as `db`.
namespace SQLite {
class Database;
}

namespace varnelle {

// Copies the shipped database unless a copy is there, opens it and stops the busy overlay.
void bootstrapDatabase();
// The common words with their categories, as the first start puts them into CommonWords.
void insertCommonWords(SQLite::Database& db);
// An older version kept every downloaded word in "words/<n>.png" and "sounds/<n>.mp3"; each
// lesson whose last word is complete there moves into "lesson<L>/".
void moveOlderLessonFiles();
// Closes `db` (the exit event).
void closeDatabase();

}  // namespace varnelle
