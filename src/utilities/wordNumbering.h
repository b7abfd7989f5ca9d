#pragma once
// The numbering of the words: 30 lessons of 10 chapters; 25 words a chapter in lessons
// 1 to 17, 20 in lessons 18 to 30. The app and the content generator (tools/) share this
// header; the cloud code keeps the chapters' sizes in backend/cloud/numbering.js, which
// test_words compares with it.
#include <QString>

namespace varnelle::words {

constexpr int kLessons = 30;
constexpr int kChapters = 300;
constexpr int kWords = 6850;

constexpr int wordsPerChapter(int lesson) { return lesson <= 17 ? 25 : 20; }
constexpr int wordsInLesson(int lesson) { return 10 * wordsPerChapter(lesson); }
constexpr int wordsInChapter(int absoluteChapter) { return absoluteChapter <= 170 ? 25 : 20; }

// Absolute chapter 1..300 of chapter 1..10 of a lesson, and back.
constexpr int absoluteChapter(int lesson, int chapter) { return 10 * (lesson - 1) + chapter; }
constexpr int lessonOfChapter(int absoluteChapter) { return (absoluteChapter + 9) / 10; }
constexpr int chapterInLesson(int absoluteChapter) {
  return absoluteChapter - 10 * (lessonOfChapter(absoluteChapter) - 1);
}

// Lesson-local id (the `ID` of a lesson table) of position 1..K of a chapter.
constexpr int localId(int lesson, int chapter, int position) {
  return wordsPerChapter(lesson) * (chapter - 1) + position;
}

// Global word number 1..6850.
constexpr int globalNumber(int lesson, int localId) {
  return lesson <= 17 ? 250 * (lesson - 1) + localId : 4250 + 200 * (lesson - 18) + localId;
}
constexpr int firstWord(int lesson) { return globalNumber(lesson, 1); }
constexpr int lastWord(int lesson) { return lesson <= 17 ? 250 * lesson : 4250 + 200 * (lesson - 17); }

struct Place {
  int lesson, absoluteChapter, position, localId;
};
constexpr Place placeOf(int n) {
  if (n <= 4250) {
    const int lesson = (n + 249) / 250;
    const int chapter = (n + 24) / 25;
    const int position = n % 25 == 0 ? 25 : n % 25;
    return {lesson, chapter, position, n - 250 * (lesson - 1)};
  }
  const int m = n - 4250;
  const int lesson = 17 + (m + 199) / 200;
  const int chapter = 170 + (m + 19) / 20;
  const int position = m % 20 == 0 ? 20 : m % 20;
  return {lesson, chapter, position, n - (4250 + 200 * (lesson - 18))};
}

static_assert(lastWord(17) == 4250 && firstWord(18) == 4251);
static_assert(lastWord(kLessons) == kWords && globalNumber(kLessons, wordsInLesson(kLessons)) == kWords);
static_assert(absoluteChapter(kLessons, 10) == kChapters);

// Name of a lesson's table: "Lesson01" … "Lesson09", "Lesson10" … "Lesson30".
inline QString lessonTable(int lesson) {
  return lesson < 10 ? QStringLiteral("Lesson0%1").arg(lesson) : QStringLiteral("Lesson%1").arg(lesson);
}

// Where a word's picture and sound are: lesson 1 among the resources, the others in
// "lesson<L>/" of the documents folder.
inline QString wordFile(int n, const QString& extension) {
  const int lesson = placeOf(n).lesson;
  return lesson == 1 ? QStringLiteral("assets/lesson1/%1.%2").arg(n).arg(extension)
                     : QStringLiteral("lesson%1/%2.%3").arg(lesson).arg(n).arg(extension);
}
inline bool wordFileInResources(int n) { return placeOf(n).lesson == 1; }

}  // namespace varnelle::words
