/*
 * Shows one word as a card with picture, meanings, sound and bookmark. `create` looks the word up
 * and `buildCard` draws it from `word_` and `number_`, so the lookup has to come first. `found_`
 * governs the rest: without a word only the bare card and the bar appear, and the sound and
 * bookmark actions do nothing. Sound goes through the single channel `kChannel`, which is stopped
 * when the screen is hidden or destroyed.
 */
#include "screens/SearchWord.h"

#include "app.h"
#include "modules/iconButton.h"
#include "modules/wordLookup.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/media.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"
#include "utilities/wordNumbering.h"

namespace varnelle {
using namespace platform;

namespace {
constexpr int kChannel = 1;
const Color kGrey = Palette::of(128, 128, 128);
}  // namespace

void SearchWord::registerScreen() {
  composer::registerScene(screens::searchWord, [] { return new SearchWord; });
}

void SearchWord::create(const SceneEvent& e) {
  text_ = e.params.value(QStringLiteral("wordsLetter")).toString();
  // The chapter and id come from a row of the search, but are checked all the same: they
  // name the table and the files.
  const int chapter = std::clamp(e.params.value(QStringLiteral("chapter"), 1).toInt(), 1, words::kChapters);
  // The id is not clamped like the chapter: one that matches no word of the lesson leaves `w`
  // empty and `found_` false.
  const int id = e.params.value(QStringLiteral("id"), 1).toInt();
  lesson_ = words::lessonOfChapter(chapter);
  const std::optional<chapterWords::Word> w = wordLookup::word(lesson_, id);
  found_ = w.has_value();
  if (w) {
    word_ = *w;
    number_ = words::globalNumber(lesson_, id);
  }
  buildCard();

  QPointer<SearchWord> self(this);
  NavBar::Options no;
  no.title = QStringLiteral("Chapter %1").arg(chapter);
  no.button.onRelease = [self](Event&) {
    if (!self) return true;
    self->stopSound();
    utils::goBack(screens::search, {{QStringLiteral("wordsLetter"), self->text_}});
    return true;
  };
  NavBar::create(view, no);

  bookmark_ = newIconButton(view, QStringLiteral("assets/images/bookmark-icon.png"), 24, 35, COLORS.red, kGrey);
  bookmark_->name = QStringLiteral("bookmark");
  bookmark_->setPosition(app().W - 1.5 * 37 / 2, 37.0 / 2);
  bookmark_->setVisible(found_);
  bookmark_->onRelease = [self](Event&) {
    if (self) self->toggleBookmark();
    return true;
  };
  // `found_` is tested first, so no bookmark is looked up under a `number_` that was not set by
  // the lookup.
  wordLookup::paintBookmarkButton(bookmark_, found_ && wordLookup::bookmarkRow(number_).has_value());

  UpdateData* store = app().updateData;
  // The sound starts by itself only with both settings at 1, and a value that is not a whole
  // number counts as 1. With `arabicTranslation` 0 the sound button is hidden too, whatever
  // `autoTranslation` says.
  if (found_ && store->getValue(keys::arabicTranslation).toInt(1) == 1 &&
      store->getValue(keys::autoTranslation).toInt(1) == 1)
    playSound();
}

void SearchWord::buildCard() {
  const AppState& a = app();
  // `cardY` is the card's centre. With `H` 480 the card is 168 high and runs from 98.4 to 266.4;
  // the picture is placed at 157.2 and the meanings at 207.6 and 232.8.
  const double cardH = 0.35 * a.H, cardY = 0.38 * a.H;
  auto* card = new Image(view, QStringLiteral("assets/images/card.png"), Folder::Resource, 0.92 * a.W, cardH);
  card->setPosition(a.w, cardY);
  if (!found_) {
    print(QStringLiteral("word %1 of lesson %2 is not in the database").arg(number_).arg(lesson_));
    return;
  }
  const Folder folder = words::wordFileInResources(number_) ? Folder::Resource : Folder::Documents;
  auto* part = new Image(view, QStringLiteral("assets/images/parahs/%1.png").arg(word_.Part), Folder::Resource,
                         0.3 * a.W, 0.1 * a.H);
  part->name = QStringLiteral("part");
  part->setPosition(0.2 * a.W, 0.15 * a.H);
  auto* surah = new Image(view, QStringLiteral("assets/images/surahs/%1.png").arg(word_.Sura), Folder::Resource,
                          0.3 * a.W, 0.1 * a.H);
  surah->name = QStringLiteral("surah");
  surah->setPosition(0.8 * a.W, 0.15 * a.H);

  const QString picture = words::wordFile(number_, QStringLiteral("png"));
  // A picture that can't be read is left out, and the card still gets its meanings and sound
  // button.
  if (storage::isReadable(storage::pathForFile(picture, folder))) {
    auto* arabic = new Image(view, picture, folder, 440, 230);
    arabic->name = QStringLiteral("arabicWord");
    chapterWords::fitWordPicture(arabic);
    arabic->setPosition(a.w, cardY - 0.15 * cardH);
  }

  const chapterWords::Meanings m =
      chapterWords::newMeanings(view, word_, a.w, cardY + 0.15 * cardH, cardY + 0.30 * cardH);
  m.urdu->setTextColor(COLORS.red);
  m.english->setTextColor(COLORS.red);

  QPointer<SearchWord> self(this);
  sound_ = newIconButton(view, QStringLiteral("assets/images/sound-icon.png"), 26, 23, COLORS.red, COLORS.blue);
  sound_->name = QStringLiteral("sound");
  sound_->setPosition(a.w + 0.35 * a.W, cardY - 0.35 * cardH);
  sound_->setVisible(a.updateData->getValue(keys::arabicTranslation).toInt(1) == 1);
  sound_->onRelease = [self](Event&) {
    if (self) self->playSound();
    return true;
  };
  // The capture ends below the card, before the button.
  newShareButton(view, cardY + 0.5 * cardH + 30, cardY + 0.6 * cardH, 38);
}

void SearchWord::playSound() {
  if (!found_) return;
  // The channel is stopped before it plays, so a tap in mid-word starts the word again from the
  // beginning.
  stopSound();
  const Folder folder = words::wordFileInResources(number_) ? Folder::Resource : Folder::Documents;
  media::play(words::wordFile(number_, QStringLiteral("mp3")), folder, kChannel);
}

void SearchWord::stopSound() {
  // Stopping the channel also lets its sound go.
  media::stop(kChannel);
}

void SearchWord::toggleBookmark() {
  if (!found_) return;
  // The icon is painted from what the toggle returns, so no bookmark flag has to be kept in step
  // here.
  wordLookup::paintBookmarkButton(bookmark_, wordLookup::toggleBookmark(number_, word_));
}

void SearchWord::hide(const SceneEvent& e) {
  // Whatever road leaves the card, its sound ends with it.
  if (e.phase == ScenePhase::Will) stopSound();
}

void SearchWord::destroy(const SceneEvent&) { stopSound(); }

// Nothing here resumes the sound afterwards; the user has to press the sound button.
void SearchWord::onBackGroundApp() { stopSound(); }

}  // namespace varnelle
