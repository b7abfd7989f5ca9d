// Lesson files: lesson 1's folder among the resources, and the archives of
// lessons 2..30 that the content server hands out.
#pragma once

#include "media.h"

#include <QString>
#include <vector>

namespace varnelle {

// The global word numbers of a lesson, ascending.
std::vector<int> wordsOfLesson(int lesson);

// Writes <n>.png and <n>.mp3 of every word of the lesson into `dir`.
void writeLessonFolder(const QString& dir, int lesson, WordMedia& media);

// Writes lesson<L>.zip: the folder entry "lesson<L>/", then "lesson<L>/<n>.png"
// and "lesson<L>/<n>.mp3" for each word in ascending n, all stored (the files
// are compressed already), with one fixed time and fixed attributes.
void writeLessonArchive(const QString& zipPath, int lesson, WordMedia& media);

}  // namespace varnelle
