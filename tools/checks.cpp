/*
 * Collects the problems of the three content tables as lines of text, so that one run can report
 * many of them. checkContent joins the lists of the three table checks; each reads its table,
 * walks the rows in file order and tests fields with the script predicates at the top. The table
 * checks run inside guarded, which turns a ContentError into a one-line result. The totals are
 * compared after the row loop, because they depend on what the loop has counted.
 */
#include "checks.h"

#include "tables.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <algorithm>

#include <map>

namespace varnelle {

namespace {

constexpr int kCategories = 26;
// Must agree with wordsInCategory: 23 categories of 12 make 276, and 24 + 20 + 24 for the other
// three bring it to 344.
constexpr int kCommonWords = 344;

int wordsInCategory(int category) {
  switch (category) {
    case 13:
      return 24;
    case 16:
      return 20;
    case 18:
      return 24;
    default:
      return 12;
  }
}

// Tests whole Unicode blocks, presentation forms included, so vowel marks, Arabic digits and
// punctuation such as U+060C count as letters here. isArabicWriting is the narrower test.
bool isArabicLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x0600 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F) || (u >= 0x08A0 && u <= 0x08FF) ||
         (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF);
}

// Arabic script only, with single spaces between words and the joiners.
bool isArabicText(const QString& text) {
  bool letter = false;
  for (QChar c : text) {
    if (isArabicLetter(c))
      letter = true;
    else if (c != QLatin1Char(' ') && c.unicode() != 0x200C && c.unicode() != 0x200D)
      return false;
  }
  // An empty text fails because no letter was seen. simplified() trims the ends and collapses runs
  // of whitespace, so a leading, trailing or double space makes the two sides differ.
  return letter && text == text.simplified();
}

// The letters and vowel marks of Arabic itself (hamza .. ya, fathatan ..
// sukun, the dagger alif), with single spaces between words: no Urdu or
// Persian letters (keheh, Farsi yeh, heh goal, ...), no tatweel.
bool isArabicWriting(const QString& text) {
  bool letter = false;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // The gap between the two ranges keeps out tatweel (U+0640), and letters above U+064A, such as
    // keheh (U+06A9), fail as well. Marks are accepted below but do not set the flag, so a text of
    // marks alone is refused.
    if ((u >= 0x0621 && u <= 0x063A) || (u >= 0x0641 && u <= 0x064A))
      letter = true;
    else if (!((u >= 0x064B && u <= 0x0652) || u == 0x0670 || u == u' '))
      return false;
  }
  return letter && text == text.simplified();
}

// English: Latin letters, digits, spaces and a little punctuation.
bool isEnglishText(const QString& text) {
  static const QString punctuation = QStringLiteral(" '-,/()&.!?");
  bool letter = false;
  for (QChar c : text) {
    // isLetter() is also true for letters outside ASCII, so the bound of 128 is what refuses an
    // accented letter.
    if (c.unicode() < 128 && c.isLetter())
      letter = true;
    else if (!(c.unicode() < 128 && c.isDigit()) && !punctuation.contains(c))
      return false;
  }
  return letter && text == text.simplified();
}

// Prefix of a row's problem, such as "common_words.tsv:12: ". The row index counts from 0 in
// table.rows; lineNumbers gives the line to print for it.
QString where(const Table& table, std::size_t row) {
  return QStringLiteral("%1:%2: ").arg(QFileInfo(table.path).fileName()).arg(table.lineNumbers[row]);
}

// A ContentError replaces the problems the check had gathered so far, since its list is lost when
// the exception leaves it. Other exceptions pass through to the caller.
template <typename Check>
QStringList guarded(Check check) {
  try {
    return check();
  } catch (const ContentError& e) {
    return {QString::fromStdString(e.what())};
  }
}

}  // namespace

// Drops the marks and keeps the other characters in order, so a word without marks comes back
// equal to itself. checkCommonWords relies on that to detect marks, and checkVocabulary uses the
// result as its grouping key.
QString bareArabic(const QString& word) {
  QString bare;
  for (QChar c : word) {
    const char16_t u = c.unicode();
    const bool mark = (u >= 0x064B && u <= 0x065F) || u == 0x0670 || u == 0x0640 || (u >= 0x06D6 && u <= 0x06ED);
    if (!mark) bare += c;
  }
  return bare;
}

QStringList checkCommonCategories(const QString& path) {
  return guarded([&] {
    QStringList problems;
    const Table table = readTable(path, commonCategoryColumns());
    if (int(table.rows.size()) != kCategories)
      problems << QStringLiteral("%1: %2 categories, expected %3").arg(path).arg(table.rows.size()).arg(kCategories);
    QSet<QString> titles;
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
      const QStringList& r = table.rows[i];
      // Compared as text, so the first row must say exactly "1"; "01" is reported.
      if (r[0] != QString::number(i + 1))
        problems << where(table, i) + QStringLiteral("id %1, expected %2").arg(r[0]).arg(i + 1);
      if (!isEnglishText(r[1]))
        problems << where(table, i) + QStringLiteral("English title \"%1\" is not plain English").arg(r[1]);
      if (!isArabicText(r[2]))
        problems << where(table, i) + QStringLiteral("Urdu title \"%1\" is not in Urdu script").arg(r[2]);
      // Titles are compared in lower case: "Food" and "food" are the same title.
      if (titles.contains(r[1].toLower()))
        problems << where(table, i) + QStringLiteral("title \"%1\" comes twice").arg(r[1]);
      titles.insert(r[1].toLower());
    }
    return problems;
  });
}

QStringList checkCommonWords(const QString& path) {
  return guarded([&] {
    QStringList problems;
    const Table table = readTable(path, commonWordColumns());
    if (int(table.rows.size()) != kCommonWords)
      problems << QStringLiteral("%1: %2 words, expected %3").arg(path).arg(table.rows.size()).arg(kCommonWords);
    std::map<int, int> counts;
    QSet<QString> seen;
    // Starting at 1, the lowest valid category, means the first row can never be reported as out
    // of order.
    int previous = 1, emptyUrdu = 0, vowelled = 0;
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
      const QStringList& r = table.rows[i];
      bool ok = false;
      const int category = r[0].toInt(&ok);
      if (!ok || category < 1 || category > kCategories) {
        problems << where(table, i) + QStringLiteral("category \"%1\" is not 1..%2").arg(r[0]).arg(kCategories);
        // Such a row is left out of the counts below, so one bad category can also bring problems
        // about the totals.
        continue;
      }
      if (category < previous)
        problems << where(table, i) +
                        QStringLiteral("category %1 after %2: not in category order").arg(category).arg(previous);
      // Taken over even after a step back, so the order 3, 5, 4, 5 gives one problem, for the 4,
      // and none for the second 5.
      previous = category;
      ++counts[category];
      if (r[1].isEmpty())
        ++emptyUrdu;
      else if (!isArabicText(r[1]))
        problems << where(table, i) + QStringLiteral("Urdu \"%1\" is not in Urdu script").arg(r[1]);
      if (!isEnglishText(r[2]))
        problems << where(table, i) + QStringLiteral("English \"%1\" is not plain English").arg(r[2]);
      if (r[3].isEmpty())
        problems << where(table, i) + QStringLiteral("no Arabic word for \"%1\"").arg(r[2]);
      else if (!isArabicWriting(r[3]))
        problems << where(table, i) + QStringLiteral("Arabic \"%1\" is not in Arabic script").arg(r[3]);
      // Adds 1 when stripping changes the word, that is, when it carries a mark; an empty word
      // adds 0.
      vowelled += bareArabic(r[3]) != r[3];
      // The same English word may stand in two categories, so the category is part of the key.
      // Tabs separate the fields of the table, so the tab keeps the two parts apart.
      const QString key = r[0] + QLatin1Char('\t') + r[2].toLower();
      if (seen.contains(key))
        problems << where(table, i) + QStringLiteral("\"%1\" comes twice in category %2").arg(r[2]).arg(category);
      seen.insert(key);
    }
    // Looking up a category that had no rows creates a count of 0, so a category that is absent
    // altogether is reported too.
    for (int category = 1; category <= kCategories; ++category)
      if (counts[category] != wordsInCategory(category))
        problems << QStringLiteral("%1: category %2 has %3 words, expected %4")
                        .arg(path)
                        .arg(category)
                        .arg(counts[category])
                        .arg(wordsInCategory(category));
    if (vowelled != 0 && vowelled != int(table.rows.size()))
      problems << QStringLiteral("%1: %2 of %3 Arabic words have vowel marks: all or none must")
                      .arg(path)
                      .arg(vowelled)
                      .arg(table.rows.size());
    if (emptyUrdu != 1)
      problems << QStringLiteral("%1: %2 words without an Urdu meaning, expected exactly 1").arg(path).arg(emptyUrdu);
    return problems;
  });
}

QStringList checkVocabulary(const QString& path) {
  return guarded([&] {
    QStringList problems;
    const Table table = readTable(path, vocabularyColumns());
    // Called for the exception alone; the entries are dropped. If it throws a ContentError, the
    // row checks below do not run.
    readVocabulary(path);  // every field filled
    // Words that differ only in their vowel marks are different words
    // (malik, king, and malak, angel); a word without marks is the same
    // as every vowelled form of it.
    QHash<QString, QStringList> forms;  // bare word -> the forms seen
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
      const QStringList& r = table.rows[i];
      if (!isArabicText(r[0]))
        problems << where(table, i) + QStringLiteral("word \"%1\" is not in Arabic script").arg(r[0]);
      if (!isEnglishText(r[1]))
        problems << where(table, i) + QStringLiteral("English \"%1\" is not plain English").arg(r[1]);
      if (!isArabicText(r[2]))
        problems << where(table, i) + QStringLiteral("Urdu \"%1\" is not in Urdu script").arg(r[2]);
      const QString bare = bareArabic(r[0]);
      QStringList& seen = forms[bare];
      // Two vowelled forms clash only when identical, so malik and malak can share a bare key. A
      // form without marks clashes with anything already under its key, and once stored it clashes
      // with every later form there.
      const bool twice = std::any_of(seen.begin(), seen.end(),
                                     [&](const QString& form) { return form == r[0] || form == bare || r[0] == bare; });
      if (twice) problems << where(table, i) + QStringLiteral("word \"%1\" comes twice").arg(r[0]);
      seen << r[0];
    }
    return problems;
  });
}

// Each table is guarded on its own, so a ContentError from one does not keep the others from being
// checked.
QStringList checkContent(const QString& contentDir) {
  const QDir dir(contentDir);
  return checkCommonCategories(dir.filePath(QStringLiteral("common_categories.tsv"))) +
         checkCommonWords(dir.filePath(QStringLiteral("common_words.tsv"))) +
         checkVocabulary(dir.filePath(QStringLiteral("vocabulary.tsv")));
}

}  // namespace varnelle
