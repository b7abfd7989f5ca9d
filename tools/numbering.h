// Word numbering of the book: 30 lessons of 10 chapters; lessons 1..17 hold
// 250 words (chapters of 25), lessons 18..30 hold 200 (chapters of 20).
#pragma once

namespace varnelle {

constexpr int kLessons = 30;
constexpr int kChaptersPerLesson = 10;
constexpr int kTotalWords = 6850;

constexpr int wordsInLesson(int lesson) { return lesson <= 17 ? 250 : 200; }
constexpr int wordsPerChapter(int lesson) { return lesson <= 17 ? 25 : 20; }

// Global word number of the lesson-local id 1..wordsInLesson(lesson).
constexpr int globalWordNumber(int lesson, int id)
{
    return lesson <= 17 ? 250 * (lesson - 1) + id : 4250 + 200 * (lesson - 18) + id;
}

constexpr int firstWordOfLesson(int lesson) { return globalWordNumber(lesson, 1); }
constexpr int lastWordOfLesson(int lesson) { return globalWordNumber(lesson, wordsInLesson(lesson)); }

static_assert(lastWordOfLesson(17) == 4250);
static_assert(firstWordOfLesson(18) == 4251);
static_assert(lastWordOfLesson(kLessons) == kTotalWords);

} // namespace varnelle
