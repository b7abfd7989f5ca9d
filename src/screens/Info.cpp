/*
 * Shows the about text with the number of words the app teaches, and a button that writes to the
 * feedback address. create() takes the text from aboutText(), which counts the words in the
 * database and adds the vocabulary credit, then shrinks the font to fit the screen. The way back
 * depends on the screen the user came from.
 */
#include "screens/Info.h"

#include <QFile>
#include <QLocale>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app.h"
#include "config.h"
#include "platform/log.h"
#include "platform/mail.h"
#include "screenNames.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"
#include "utilities/utils.h"
#include "utilities/wordNumbering.h"

namespace varnelle {
using namespace platform;

namespace {
constexpr double kBarHeight = 37;

// Where the shipped meanings come from is said by the content beside the vocabulary table,
// so that a build with other meanings says so with them.
QString vocabularyCredit() {
  QFile f(QStringLiteral(":/varnelle/vocabulary-credit.txt"));
  // A build without the credit file gets an empty string, and aboutText() then leaves out the
  // paragraph.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).trimmed();
}
}  // namespace

void Info::registerScreen() {
  composer::registerScene(screens::info, [] { return new Info; });
}

// Adds up the rows of the lesson tables, from lesson 1 to words::kLessons inclusive. Without an
// open database the result is 0.
int Info::wordCount() {
  if (!app().db) return 0;
  int count = 0;
  try {
    for (int lesson = 1; lesson <= words::kLessons; ++lesson) {
      const std::string table = words::lessonTable(lesson).toStdString();
      // A lesson without a table is passed over; counting it directly would throw and end the
      // loop. The name is bound here as a value, but has to be joined into the next query, since
      // SQL parameters cannot stand for table names.
      SQLite::Statement exists(*app().db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
      exists.bind(1, table);
      if (!exists.executeStep()) continue;
      // The name is one of the app's own table names, never outside input.
      SQLite::Statement q(*app().db, "SELECT COUNT(*) FROM \"" + table + "\"");
      if (q.executeStep()) count += q.getColumn(0).getInt();
    }
  } catch (const std::exception& e) {
    // An error ends the counting, and the sum reached so far is returned.
    print(QStringLiteral("about: the words cannot be counted: %1").arg(QString::fromUtf8(e.what())));
  }
  return count;
}

QString Info::aboutText() {
  // The English locale is fixed to match the English text, so 1234 reads "1,234" on any device.
  const QString n = QLocale(QLocale::English).toString(wordCount());
  QString text =
      QStringLiteral(
          "The scripture Tehmar is written in only %1 distinct words. Whoever learns the meanings of these words "
          "understands the whole scripture, and this app teaches them lesson by lesson, with their pictures, "
          "sounds and meanings. May your learning be blessed.")
          .arg(n);
  const QString credit = vocabularyCredit();
  if (!credit.isEmpty()) text += QStringLiteral("\n\n") + credit;
  text +=
      QStringLiteral("\n\nPlease write to us with your suggestions and comments, so that we can make this app better.");
  return text;
}

void Info::create(const SceneEvent&) {
  const AppState& a = app();
  QPointer<Info> self(this);
  NavBar::Options no;
  no.title = QStringLiteral("About App");
  no.button.onRelease = [self](Event&) {
    if (self) self->goBack();
    return true;
  };
  bar = NavBar::create(view, no);

  // Covers all below the bar: with a.H = 480 the centre is 258.5 and the height 443, so it runs
  // from 37 to 480.
  auto* panel = new Rect(view, a.w, (kBarHeight + a.H) / 2, a.W, a.H - kBarHeight);
  panel->setFill(COLORS.skin);
  panel->setAlpha(0.2);

  TextOptions to;
  to.text = aboutText();
  to.font = a.FONT1;
  to.fontSize = 15;
  to.width = 0.9 * a.W;
  to.align = Align::Left;
  const double size = utils::fitText(to, utils::FitLimit::Height, 0.83 * a.H).fontSize;
  to.fontSize = size;
  about = new Text(view, to);
  about->setTextColor(COLORS.red);
  // Anchored at its top edge, so the text starts at 45 whatever its height.
  about->setAnchor(0.5, 0);
  about->setPosition(a.w, kBarHeight + 8);

  newButton::Options bo;
  bo.id = QStringLiteral("writeToUs");
  bo.label = QStringLiteral("Write to us");
  bo.width = a.w;
  bo.onRelease = [self](Event&) {
    if (self) self->writeToUs();
    return true;
  };
  write = newButton::create(view, bo);
  // Placed by its centre, which leaves 12 between the button's lower edge and the bottom of the
  // screen.
  write->setPosition(a.w, a.H - bo.height / 2 - 12);
}

void Info::writeToUs() {
  if (!mail::compose(config::feedbackEmail(), subject))
    print(QStringLiteral("about: no mail composer could be opened"));
}

void Info::goBack() {
  // Back from anywhere but the settings screen leads home: no screen is a dead end.
  if (composer::getSceneName(QStringLiteral("previous")) == screens::setting)
    utils::goBack(screens::setting);
  else
    utils::gotoMenu();
}

}  // namespace varnelle
