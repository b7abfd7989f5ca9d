#pragma once
// The stored best result of a chapter: the `Result` row of its absolute number.
#include <optional>

namespace varnelle::chapterResult {

struct Row {
  int ChapResult = 0;  // best score in percent, 0 when there is none
  int Attempts = 0;    // the attempt count that came with it
};

// Nothing when the row cannot be read.
std::optional<Row> read(int absoluteChapter);
// Keeps the score as the chapter's best when it is higher than the stored one; true when
// it was stored.
bool keepBest(int absoluteChapter, int score, int attempts);

}  // namespace varnelle::chapterResult
