'use strict';
// The word numbering as far as the cloud code needs it: the absolute chapters
// 1 to 300 and the words each holds. It mirrors src/utilities/wordNumbering.h,
// which the app and the content generator share; tests/unit/test_words.cpp runs
// this module and compares it with that header on every chapter.

const CHAPTERS = 300;

// Chapters 1 to 170 (lessons 1 to 17) hold 25 words, chapters 171 to 300 hold 20.
function wordsInChapter(chapter) {
  return chapter <= 170 ? 25 : 20;
}

module.exports = { CHAPTERS, wordsInChapter };
