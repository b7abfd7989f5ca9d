/*
 * Answers questions about lesson files, backend times, random orders, texts and match players for
 * the rest of the app. Lesson checks go to the files under Documents, and presentLessons() keeps
 * its result in the app's feature state until forgetLessonPresence() clears it. Time texts and
 * random draws share one replaceable clock, because each table is seeded from currentTime() before
 * randomIndex() picks from it. Failures end in an alert, a log line or a callback, not an
 * exception thrown here.
 */
#include "utilities/utilsData.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>

#include <random>

#include "app.h"
#include "platform/log.h"
#include "settingsKeys.h"
#include "utilities/ego.h"
#include "utilities/skylet.h"
#include "utilities/updateData.h"
#include "utilities/utilsScreen.h"
#include "utilities/wordNumbering.h"

namespace varnelle::utils {
using namespace platform;

namespace {
std::function<QDateTime()> g_clock;
RandomSource g_random;
// Default-constructed, so without a replaced source, randomIndex() called before any
// reseedRandom() gives the same numbers at every start.
std::mt19937 g_engine;

// Fisher–Yates: `draws` times an index among the candidates left, that candidate taken.
QList<int> draw(int candidates, int draws) {
  reseedRandom();
  QList<int> left;
  for (int i = 1; i <= candidates; ++i) left << i;
  QList<int> out;
  for (int i = 0; i < draws && !left.isEmpty(); ++i) out << left.takeAt(randomIndex(int(left.size())));
  return out;
}

// The plural starts at 2: 1 gives "1 day ago", 3 gives "3 days ago".
QString age(qint64 count, const char* unit) {
  return QStringLiteral("%1 %2%3 ago")
      .arg(count)
      .arg(QLatin1String(unit))
      .arg(count >= 2 ? QStringLiteral("s") : QString());
}
}  // namespace

// --- Lessons --------------------------------------------------------------------

bool isLessonPresent(int lesson) {
  if (lesson == 1) return true;
  // Rejecting numbers out of range first means lastWord() is asked only about lessons from 2 to
  // kLessons.
  if (lesson < 1 || lesson > words::kLessons) return false;
  const int last = words::lastWord(lesson);
  const QString folder = QStringLiteral("lesson%1/").arg(lesson);
  return storage::isReadable(storage::pathForFile(folder + QStringLiteral("%1.png").arg(last), Folder::Documents)) &&
         storage::isReadable(storage::pathForFile(folder + QStringLiteral("%1.mp3").arg(last), Folder::Documents));
}

namespace {
// The presence of every lesson, for this run of the app.
struct LessonPresence {
  // Says whether the list below is current; clearing it alone is enough, as the next
  // presentLessons() empties and refills the list.
  bool known = false;
  QList<int> lessons;
};
}  // namespace

QList<int> presentLessons() {
  LessonPresence& p = app().featureState<LessonPresence>();
  if (!p.known) {
    p.lessons.clear();
    for (int lesson = 1; lesson <= words::kLessons; ++lesson)
      if (isLessonPresent(lesson)) p.lessons << lesson;
    p.known = true;
  }
  return p.lessons;
}

void forgetLessonPresence() { app().featureState<LessonPresence>().known = false; }

// The false result does not depend on the alert: showCustomAlert() drops the request while another
// dialog is open.
bool isChapterPresentAlert(int absoluteChapter) {
  if (isLessonPresent(words::lessonOfChapter(absoluteChapter))) return true;
  showCustomAlert(
      QStringLiteral("Varnelle"),
      QStringLiteral("Chapter %1 is not downloaded, Please download it first to play quiz.").arg(absoluteChapter));
  return false;
}

bool isAllLessonsDownloaded() {
  UpdateData* store = app().updateData;
  // True until the first lesson that is not present; the answer is stored once, not a
  // true that a false then replaces.
  bool all = true;
  for (int lesson = 2; lesson <= words::kLessons && all; ++lesson) all = isLessonPresent(lesson);
  store->setValue(keys::allLessonsDownloaded, all);
  return store->getValue(keys::allLessonsDownloaded).toBool();
}

// Looks at the files themselves, not at the remembered list, so it needs no forgetLessonPresence()
// beforehand.
QList<int> getLessonTableToDownload() {
  QList<int> out;
  for (int lesson = 2; lesson <= words::kLessons; ++lesson)
    if (!isLessonPresent(lesson)) out << lesson;
  return out;
}

// --- Time -----------------------------------------------------------------------

std::optional<qint64> makeTimeStamp(const QString& isoTime) {
  // Fractions of a second are matched but dropped. Groups 8 to 10 hold the sign, hours and
  // optional minutes of an offset; they stay empty for "Z" or no zone, which leaves the time as
  // UTC.
  static const QRegularExpression re(QStringLiteral(
      R"(^(\d{4})-(\d{2})-(\d{2})[A-Za-z ](\d{2}):(\d{2}):(\d{2})(?:[.,]\d+)?(?:(Z)|([+-])(\d{2}):?(\d{2})?)?$)"));
  const auto m = re.match(isoTime.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  // The pattern checks only digits, so a date such as 2024-02-30 gets this far and is refused
  // here.
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  qint64 seconds = QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch();
  if (!m.captured(8).isEmpty()) {
    const qint64 offset = m.captured(9).toInt() * 3600 + m.captured(10).toInt() * 60;
    // A zone ahead of UTC reaches a clock time earlier, so its offset is subtracted:
    // 10:00:00+05:30 loses 19800 seconds and becomes 04:30:00 UTC.
    seconds -= m.captured(8) == QLatin1String("+") ? offset : -offset;
  }
  return seconds;
}

QString getDaysFormat(const QString& isoTime) {
  const auto then = makeTimeStamp(isoTime);
  const auto now = makeTimeStamp(currentTime().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
  if (!then || !now) return {};
  // Each division rounds toward zero, so 7199 seconds is "1 hour ago". A time in the future gives
  // a negative difference, passes none of the tests and ends as "Just now".
  const qint64 d = *now - *then;
  if (const qint64 days = d / 86400; days >= 1) return age(days, "day");
  if (const qint64 hours = d / 3600; hours >= 1) return age(hours, "hour");
  if (const qint64 minutes = d / 60; minutes >= 1) return age(minutes, "minute");
  return QStringLiteral("Just now");
}

// --- Random tables --------------------------------------------------------------

QList<int> generateRandomTableofTenValues(int absoluteChapter) {
  return draw(words::wordsInChapter(absoluteChapter), 10);
}

void generateRandomTableofChapterList() {
  QJsonArray table;
  // Drawing as many times as there are chapters yields a permutation, each chapter once.
  for (int chapter : draw(words::kChapters, words::kChapters)) table.append(chapter);
  app().updateData->setValue(keys::chapterTable, table);
}

void reseedRandom() {
  const auto seconds = quint32(currentTime().toSecsSinceEpoch());
  if (g_random.seed)
    g_random.seed(seconds);
  else
    g_engine.seed(seconds);
}

// `count` must be at least 1, since the distribution needs its upper bound not below 0.
int randomIndex(int count) {
  if (g_random.pick) return g_random.pick(count);
  return std::uniform_int_distribution<int>(0, count - 1)(g_engine);
}

void shuffleTable(QList<int>& table) {
  reseedRandom();
  shuffleTableOn(table);
}

void shuffleTableOn(QList<int>& table) {
  const int n = int(table.size());
  // Entries before j are settled. With four entries and j = 1, randomIndex(3) gives 0 to 2, so the
  // swap partner is at 1 to 3; an entry may stay in place.
  for (int j = 0; j < n; ++j) table.swapItemsAt(j, j + randomIndex(n - j));
}

void setClock(std::function<QDateTime()> now) { g_clock = std::move(now); }
QDateTime currentTime() { return g_clock ? g_clock() : QDateTime::currentDateTimeUtc(); }
void setRandomSource(RandomSource source) { g_random = std::move(source); }

// --- Texts and numbers ----------------------------------------------------------

QString trimText(const QString& text, int maxBytes) {
  const QByteArray bytes = text.toUtf8();
  if (bytes.size() <= maxBytes) return text;
  // Leaves room for the three dots: with a limit of 20, a 21-byte text is cut at 17. If byte 17
  // continues a character begun at 16, the cut moves to 16 and the result has 19 bytes.
  qsizetype cut = qMax(0, maxBytes - 3);
  // Step back over continuation bytes so that no character is split.
  while (cut > 0 && (uchar(bytes[cut]) & 0xC0) == 0x80) --cut;
  return QString::fromUtf8(bytes.left(cut)) + QStringLiteral("...");
}

QString isolate(const QString& name) {
  // An empty name stays empty, so callers get no stray invisible marks.
  if (name.isEmpty()) return name;
  return QChar(0x2068) + name + QChar(0x2069);
}

QString trimString(const QString& text) { return text.trimmed(); }

bool isSpaceInStr(const QString& text) {
  const QString t = text.trimmed();
  return std::any_of(t.begin(), t.end(), [](QChar c) { return c.isSpace(); });
}

bool isSpaceOnStartOrEnd(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

QString convertNumber(double number) {
  const QString plain = QString::number(number, 'f', QLocale::FloatingPointShortest);
  if (plain.size() <= 3) return plain;
  const QString q = QString::number(number / 1000, 'f', QLocale::FloatingPointShortest);
  const qsizetype point = q.indexOf(QLatin1Char('.'));
  if (point < 0) return q + QStringLiteral("k");
  // Keeps one decimal by cutting, not rounding: 1999 becomes 1.999 and then "1.9k". A whole
  // quotient has no point and returned above, as 2000 does with "2k".
  return q.left(point + 2) + QStringLiteral("k");
}

// --- Files ----------------------------------------------------------------------

bool doesFileExist(const QString& name, Folder folder) {
  if (storage::isReadable(storage::pathForFile(name, folder))) return true;
  print(QStringLiteral("File does not exist: %1").arg(name));
  return false;
}

// Calls at most one of the two callbacks, before returning. A source that can't be read is only
// logged by doesFileExist(); a copy that fails afterwards also goes to ego::logCopyFailure().
void copyFile(const CopyFileOptions& o) {
  if (!doesFileExist(o.srcName, o.srcPath)) {
    if (o.onFailure) o.onFailure();
    return;
  }
  const storage::CopyStatus status =
      storage::copyFile(storage::pathForFile(o.srcName, o.srcPath), storage::pathForFile(o.dstName, o.dstPath), true);
  if (status != storage::CopyStatus::Copied) {
    ego::logCopyFailure(status);
    if (o.onFailure) o.onFailure();
    return;
  }
  if (o.onComplete)
    o.onComplete();
  else
    print(QStringLiteral("No function Called"));
}

// --- The network and matches ----------------------------------------------------

void showOffLineAndReqTimeOut(const ResponseEvent& event) {
  if (event.code.value_or(1) == -1) {
    showAlert(Skylet::OFFLINE_TEXT);
    return;
  }
  print(event.error.value_or(QString()));
}

std::pair<QString, QString> getOpponentName(const QString& player2Id) {
  const QString me = app().parse ? app().parse->getUserId() : QString();
  // The opponent's key comes first: a user who is player2 gets {"player1", "player2"}. Without a
  // user id the user counts as player1, and the empty check keeps an empty player2Id from
  // matching.
  if (!me.isEmpty() && player2Id == me) return {QStringLiteral("player1"), QStringLiteral("player2")};
  return {QStringLiteral("player2"), QStringLiteral("player1")};
}

}  // namespace varnelle::utils
