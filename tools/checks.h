// Checks of the content tables, run by `varnelle-content check-content DIR`.
#pragma once

#include <QString>
#include <QStringList>

namespace varnelle {

// The problems found in the tables of a content folder (empty: all good):
//   common_categories.tsv  id, english, urdu: the 26 categories, ids 1..26
//   common_words.tsv       category, urdu, english, arabic: 344 words in
//                          category order, 12 per category except 13 (24),
//                          16 (20) and 18 (24); exactly one word without an
//                          Urdu meaning; every word's Arabic in the letters of
//                          Arabic (no Urdu or Persian ones), with vowel marks
//                          in every row or in none
//   vocabulary.tsv         word, english, urdu: each field filled and in its
//                          script, no word twice (words told apart by
//                          their vowel marks alone are different words)
QStringList checkContent(const QString& contentDir);

// The same checks, table by table (exposed for the tests).
QStringList checkCommonCategories(const QString& path);
QStringList checkCommonWords(const QString& path);
QStringList checkVocabulary(const QString& path);

// The word without its vowel marks and other diacritics (harakat, shadda,
// sukun, tanwin, the dagger alif, tatweel).
QString bareArabic(const QString& word);

}  // namespace varnelle
