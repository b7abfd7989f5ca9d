#pragma once
// The word database's working copy in the documents folder, opened as `db`.
namespace varnelle {

// Copies the shipped database unless a copy is there, opens it and stops the busy overlay.
void bootstrapDatabase();
// Closes `db` (the exit event).
void closeDatabase();

}  // namespace varnelle
