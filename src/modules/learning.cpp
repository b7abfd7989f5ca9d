#include "modules/learning.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <optional>

#include "app.h"
#include "modules/iconButton.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/media.h"
#include "platform/runtime.h"
#include "platform/storage.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/colors.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"
#include "utilities/wordNumbering.h"

namespace varnelle::learning {
using namespace platform;

namespace {
constexpr int kChannel = 1;

// The deck's first sound of a run waits 500 ms; every later one plays at once.
struct DeckRun {
  bool soundPlayed = false;
};
DeckRun& deckRun() { return app().featureState<DeckRun>(); }

int setting(QLatin1String key, int absent) { return app().updateData->getValue(key).toInt(absent); }

const Color kGrey = Palette::of(128, 128, 128);
}  // namespace

Deck* Deck::create(Group* parent, const QStringList& paths) {
  auto* deck = new Deck(parent, Kind::Lesson);
  deck->name = QStringLiteral("learning");
  deck->readSettings();
  deck->readCards(paths);
  deck->build();
  return deck;
}

Deck* Deck::createCommonWords(Group* parent, const QStringList& paths, const QList<chapterWords::Word>& records) {
  auto* deck = new Deck(parent, Kind::CommonWords);
  deck->name = QStringLiteral("learning_CW");
  deck->readSettings();
  deck->readCommonWords(paths, records);
  deck->build();
  return deck;
}

Deck* Deck::createBookmarks(Group* parent, const QList<wordLookup::Bookmark>& bookmarks, int startCard,
                            std::function<void(const Card&)> onCardChange) {
  auto* deck = new Deck(parent, Kind::Bookmarks);
  deck->name = QStringLiteral("bookmarkDeck");
  deck->onCardChange_ = std::move(onCardChange);
  deck->readSettings();
  deck->readBookmarks(bookmarks, startCard);
  deck->build();
  return deck;
}

Deck::~Deck() {
  // A deck's pictures are not kept for the next one: a chapter's take tens of megabytes.
  for (const Card& c : cards_) Image::forget(c.picture, c.folder);
  // Nothing of a deck that is gone may run.
  cleaned_ = true;
  timer::cancel(firstSound_);
  timer::cancel(pendingPlay_);
  timer::cancel(flipEnd_);
  for (auto& t : guardClears_) timer::cancel(t);
  timer::cancel(slideEnd_);
  transition::cancel(flipTween_);
}

void Deck::build() {
  const AppState& a = app();
  preloadPictures();
  buildTouchArea();
  if (kind_ != Kind::CommonWords) showPictures();
  if (kind_ != Kind::Bookmarks) buildCounter();
  // The bookmark deck's share ends below its card, the lesson deck's at its default.
  if (kind_ == Kind::Lesson) shareButton = newShareButton(this, 0.63 * a.H, 0.6 * a.H, 38);
  if (kind_ == Kind::Bookmarks) shareButton = newShareButton(this, 0.63 * a.H, 0.37 * a.H + 0.6 * cardH_, 38);
  buildHint();
  placeCards();
  if (kind_ == Kind::Lesson) buildBookmarkButton();
  QPointer<Deck> self(this);
  touchArea->addEventListener(QStringLiteral("touch"), [self](Event& e) { return self ? self->onTouch(e) : false; });
  scheduleFirstSound();
}

void Deck::readSettings() {
  lesson_ = setting(keys::lessonId, 1);
  chapter_ = setting(keys::chpIdLearing, 1);
  practiceEnglish_ = setting(keys::practiceEnglish, 1) == 1;
  practiceUrdu_ = setting(keys::practiceUrdu, 1) == 1;
  reverse_ = setting(keys::reverseTranslation, 0) == 1;
  arabic_ = setting(keys::arabicTranslation, 1) == 1;
  auto_ = setting(keys::autoTranslation, 1) == 1;
  // Two meanings on the back need the taller card; the bookmark deck shows both at once.
  cardH_ = (kind_ == Kind::Bookmarks || (!reverse_ && practiceEnglish_ && practiceUrdu_) ? 0.35 : 0.32) * app().H;
  if (kind_ == Kind::Bookmarks) {
    practiceEnglish_ = practiceUrdu_ = true;
    reverse_ = false;
  }
}

void Deck::readCards(const QStringList& paths) {
  // A card needs its record and its picture: a word without either is left out.
  const QList<chapterWords::Word> records = chapterWords::read(lesson_, chapter_);
  const Folder folder = chapterWords::folderOf(lesson_);
  for (int i = 0; i < std::min<qsizetype>(records.size(), paths.size()); ++i) {
    if (!storage::isReadable(storage::pathForFile(paths[i], folder))) {
      print(QStringLiteral("no picture %1: the word gets no card").arg(paths[i]));
      continue;
    }
    Card c;
    c.word = records[i];
    c.number = words::globalNumber(lesson_, words::localId(lesson_, chapter_, i + 1));
    c.picture = words::wordFile(c.number, QStringLiteral("png"));
    c.soundFile = words::wordFile(c.number, QStringLiteral("mp3"));
    c.folder = folder;
    cards_.push_back(c);
  }
}

void Deck::readCommonWords(const QStringList& paths, const QList<chapterWords::Word>& records) {
  for (int i = 0; i < std::min<qsizetype>(records.size(), paths.size()); ++i) {
    Card c;
    c.word = records[i];
    c.picture = paths[i];
    c.folder = Folder::Resource;
    cards_.push_back(c);
  }
}

void Deck::readBookmarks(const QList<wordLookup::Bookmark>& bookmarks, int startCard) {
  // A bookmark whose lesson is no longer on the device has no picture: it gets no card.
  for (const wordLookup::Bookmark& b : bookmarks) {
    Card c;
    c.word = {b.cardId, b.UrduMeaning, b.Meaning, b.Part, b.Sura};
    c.number = b.cardId;
    c.picture = words::wordFile(b.cardId, QStringLiteral("png"));
    c.soundFile = words::wordFile(b.cardId, QStringLiteral("mp3"));
    c.folder = words::wordFileInResources(b.cardId) ? Folder::Resource : Folder::Documents;
    if (!storage::isReadable(storage::pathForFile(c.picture, c.folder))) {
      print(QStringLiteral("no picture %1: the bookmark gets no card").arg(c.picture));
      continue;
    }
    cards_.push_back(c);
    if (b.cardId == startCard) index_ = count();
  }
}

void Deck::preloadPictures() {
  // The deck's own pictures decode on the pool while the rest of the deck is built, so
  // that its first frame finds them ready.
  QStringList own{QStringLiteral("assets/images/card.png")};
  if (kind_ != Kind::Bookmarks) own << QStringLiteral("assets/images/question-circal.png");
  if (kind_ == Kind::Lesson) own << QStringLiteral("assets/images/bookmark-icon.png");
  if (kind_ != Kind::CommonWords)
    own << QStringLiteral("assets/images/sound-icon.png") << QStringLiteral("assets/images/share-icon.png");
  if (kind_ != Kind::CommonWords && !cards_.empty())
    own << QStringLiteral("assets/images/parahs/%1.png").arg(cards_[size_t(index_ - 1)].word.Part)
        << QStringLiteral("assets/images/surahs/%1.png").arg(cards_[size_t(index_ - 1)].word.Sura);
  Image::preload(own);
}

void Deck::buildTouchArea() {
  // An almost invisible rectangle over the cards: it alone takes the card touches, so a
  // card being built or moved never misses one.
  const AppState& a = app();
  touchArea = new Rect(this, a.w, 0.37 * a.H, 0.92 * a.W, 0.33 * a.H);
  touchArea->name = QStringLiteral("touchArea");
  touchArea->setFill(Color(1, 1, 1));
  touchArea->setAlpha(0.01);
}

void Deck::buildCounter() {
  const AppState& a = app();
  auto* circle = new Image(this, QStringLiteral("assets/images/question-circal.png"), Folder::Resource, 69, 69);
  circle->setScales(0.8, 0.8);
  circle->setPosition(a.w, 0.1385 * a.H);
  TextOptions label;
  label.text = QStringLiteral("Question");
  label.font = a.FONT1;
  label.fontSize = 10;
  label.x = a.w;
  label.y = 0.125 * a.H;
  auto* question = new Text(this, label);
  question->setPosition(a.w, 0.125 * a.H);
  question->setTextColor(COLORS.red);
  TextOptions co = label;
  co.text = QStringLiteral("%1/%2").arg(std::min(1, count())).arg(count());
  co.fontSize = 12;
  counter = new Text(this, co);
  counter->name = QStringLiteral("counter");
  counter->setPosition(a.w, 0.152 * a.H);
  counter->setTextColor(COLORS.red);
}

void Deck::buildHint() {
  const AppState& a = app();
  TextOptions ho;
  ho.text = kind_ == Kind::Bookmarks ? QStringLiteral("Swipe for next bookmarked card")
                                     : QStringLiteral("Tap to flip. Swipe for next card");
  ho.font = a.FONT2;
  ho.fontSize = 16;
  if (kind_ == Kind::Bookmarks) {
    ho.width = 0.89 * a.W;
    ho.align = Align::Center;
  }
  hint = new Text(this, ho);
  hint->setAnchor(0.5, 1);
  hint->setPosition(a.w, a.H - 6);
  hint->setTextColor(COLORS.red);
}

void Deck::placeCards() {
  // Every card gets its group at once, so the order and stacking never change; only the
  // cards near the current one get their contents now, the others as they come near.
  const AppState& a = app();
  for (int i = 0; i < count(); ++i) {
    Card& c = cards_[size_t(i)];
    c.group = new Group(this);
    c.group->name = QStringLiteral("card");
    // The bookmark deck opens on its chosen card, with those before it off to the left.
    const int away = i + 1 - index_;
    c.group->setPosition(away == 0  ? a.w
                         : away > 0 ? 1.5 * a.W
                                    : -1.5 * a.W,
                         (kind_ == Kind::Bookmarks ? 0.37 : 0.38) * a.H);
  }
  keepNear();
}

void Deck::buildBookmarkButton() {
  const AppState& a = app();
  bookmarkButton = newIconButton(this, QStringLiteral("assets/images/bookmark-icon.png"), 24, 35, COLORS.red, kGrey);
  bookmarkButton->name = QStringLiteral("bookmark");
  // At the right end of the top bar.
  bookmarkButton->setPosition(a.W - 1.5 * 37 / 2, 37.0 / 2);
  QPointer<Deck> self(this);
  bookmarkButton->onRelease = [self](Event&) {
    if (self) self->toggleBookmark();
    return true;
  };
  paintBookmark();
}

void Deck::scheduleFirstSound() {
  if (!hasSound() || !arabic_ || !auto_ || count() == 0) return;
  QPointer<Deck> self(this);
  // The bookmark deck's first card speaks at once.
  if (kind_ == Kind::Bookmarks) {
    playSound();
    return;
  }
  firstSound_ = timer::after(kFirstSoundMs, [self] {
    if (self && !self->cleaned_) self->playSound();
  });
}

QStringList Deck::picturePaths() const {
  QStringList out;
  for (const Card& c : cards_) out << c.picture;
  return out;
}

void Deck::buildCard(Card& c) {
  if (c.back) return;
  const AppState& a = app();
  c.back = new Image(c.group, QStringLiteral("assets/images/card.png"), Folder::Resource, 0.92 * a.W, cardH_);

  c.arabicWord = new Image(c.group, c.picture, c.folder, 440, 230);
  c.arabicWord->name = QStringLiteral("arabicWord");
  chapterWords::fitWordPicture(c.arabicWord);
  c.arabicWord->setVisible(!reverse_);
  // The common words' pictures are drawn in white, to be tinted.
  if (kind_ == Kind::CommonWords) c.arabicWord->setTint(COLORS.red);
  // The bookmark deck's word stands above its meanings, at 31 % of the height.
  if (kind_ == Kind::Bookmarks) c.arabicWord->setY(-0.06 * a.H);

  c.sound = newIconButton(c.group, QStringLiteral("assets/images/sound-icon.png"), 26, 23, COLORS.red, COLORS.blue);
  c.sound->name = QStringLiteral("sound");
  c.sound->setPosition(0.35 * a.W, -0.35 * cardH_);
  c.sound->setVisible(arabic_ && hasSound());
  QPointer<Deck> self(this);
  c.sound->onRelease = [self](Event&) {
    if (self && !self->cleaned_) self->playSound();
    return true;
  };

  // The meanings on their rows. A tall text gives itself room before it is made to fit,
  // and each is built at the size it fits at.
  const bool both = practiceEnglish_ && practiceUrdu_;
  double uy, ey;
  if (kind_ == Kind::Bookmarks) {
    // At 43 % and 48 % of the content height, below the word.
    uy = 0.06 * a.H;
    ey = 0.11 * a.H;
  } else if (reverse_) {
    uy = (both ? -0.15 : 0) * cardH_;
    ey = (both ? 0.15 : 0) * cardH_;
  } else {
    uy = (both ? 0.15 : 0.20) * cardH_;
    ey = (both ? 0.30 : 0.25) * cardH_;
  }
  const chapterWords::Meanings m = chapterWords::newMeanings(c.group, c.word, 0, uy, ey);
  c.urdu = m.urdu;
  c.urdu->setTextColor(COLORS.blue);
  c.english = m.english;
  c.english->setTextColor(COLORS.red);
  showMeanings(c, reverse_ || kind_ == Kind::Bookmarks);
}

void Deck::unbuildCard(Card& c) {
  if (c.back) {
    for (DisplayObject* o : std::initializer_list<DisplayObject*>{c.back, c.arabicWord, c.sound, c.urdu, c.english})
      o->removeSelf();
    c.back = c.arabicWord = nullptr;
    c.sound = nullptr;
    c.urdu = c.english = nullptr;
  }
  if (c.held) Image::forget(c.picture, c.folder);
  c.held = false;
}

void Deck::keepNear() {
  std::vector<std::pair<int, const Card*>> ahead;
  for (int i = 1; i <= count(); ++i) {
    Card& c = cards_[size_t(i - 1)];
    const int away = std::abs(i - index_);
    if (away <= kNearCards) buildCard(c);
    if (away > kNearCards) {
      unbuildCard(c);
    } else if (!c.held) {
      c.held = true;
      ahead.emplace_back(away, &c);
    }
  }
  // The current card's picture is decoded first, then its neighbours' and the next ones',
  // at no more pixels than a card shows of it: the files hold more than twice as many.
  std::stable_sort(ahead.begin(), ahead.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  const Image* picture = current() ? current()->arabicWord : nullptr;
  const QSize shown = picture ? picture->devicePixels() : QSize();
  // A bookmark deck's cards come from several lessons: each picture from its own folder.
  for (const auto& [away, c] : ahead) Image::preload({c->picture}, c->folder, shown);
}

void Deck::showMeanings(Card& c, bool show) {
  c.urdu->setVisible(show && practiceUrdu_);
  c.english->setVisible(show && practiceEnglish_);
}

void Deck::showPictures() {
  const AppState& a = app();
  if (partPicture) partPicture->removeSelf();
  if (surahPicture) surahPicture->removeSelf();
  partPicture = surahPicture = nullptr;
  const Card* c = cards_.empty() ? nullptr : &cards_[size_t(index_ - 1)];
  if (!c) return;
  // The bookmark deck's pictures stand at the edges: from 5 % and to 95 % of the width.
  const double side = kind_ == Kind::Bookmarks ? 0.2 : 0.15;
  partPicture = new Image(this, QStringLiteral("assets/images/parahs/%1.png").arg(c->word.Part), Folder::Resource,
                          0.3 * a.W, 0.1 * a.H);
  partPicture->name = QStringLiteral("part");
  partPicture->setPosition(side * a.W, 0.15 * a.H);
  surahPicture = new Image(this, QStringLiteral("assets/images/surahs/%1.png").arg(c->word.Sura), Folder::Resource,
                           0.3 * a.W, 0.1 * a.H);
  surahPicture->name = QStringLiteral("surah");
  surahPicture->setPosition((1 - side) * a.W, 0.15 * a.H);
}

// --- Touches ------------------------------------------------------------------------

void Deck::scheduleGuardClear() {
  guardClears_.erase(std::remove_if(guardClears_.begin(), guardClears_.end(),
                                    [](const TimerHandle& t) { return !timer::isActive(t); }),
                     guardClears_.end());
  QPointer<Deck> self(this);
  guardClears_.push_back(timer::after(kGuardMs, [self] {
    if (self) self->isEnter_ = false;
  }));
}

bool Deck::onTouch(Event& e) {
  if (cleaned_) return true;
  if (!listening_) return false;
  Runtime& rt = Runtime::instance();
  scheduleGuardClear();
  if (e.phase == TouchPhase::Began) {
    rt.setFocus(touchArea, e.id);
    startPos_ = prevPos_ = e.x;
    movedDistance_ = dragDistance_ = 0;
    drag_ = true;
    return true;
  }
  if (rt.focus(e.id) != touchArea) return true;
  if (e.phase == TouchPhase::Moved) {
    movedDistance_ = e.x - startPos_;
    drag_ = movedDistance_ > kDragSlop || movedDistance_ < -kDragSlop;
    const double dx = e.x - prevPos_;
    for (int i = index_ - 1; i <= index_ + 1; ++i) {
      if (Card* c = at(i)) {
        transition::cancel(c->slide);
        c->group->setX(c->group->x() + dx);
      }
    }
    prevPos_ = e.x;
    return true;
  }
  if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) {
    isEnter_ = true;
    if (movedDistance_ == 0) drag_ = false;
    if (drag_)
      drag_ = false;
    else if (!flipLock_ && flips())
      flip();
    dragDistance_ = e.x - startPos_;
    if (e.phase == TouchPhase::Cancelled)
      snapBack();
    else if (dragDistance_ < -kSwipeDistance && index_ < count())
      changeCard(+1);
    else if (dragDistance_ > kSwipeDistance && index_ > 1)
      changeCard(-1);
    else
      snapBack();
    rt.setFocus(nullptr, e.id);
  }
  return true;
}

// --- Flip ---------------------------------------------------------------------------

void Deck::flip() {
  Card* c = current();
  if (!c) return;
  flipLock_ = true;
  listening_ = false;
  QPointer<Deck> self(this);
  const int i = index_;
  Tween first;
  first.xScale = 0;
  first.time = kFlipHalfMs;
  first.onComplete = [self, i](DisplayObject*) {
    if (!self || self->cleaned_) return;
    Card* card = self->at(i);
    if (!card) return;
    // The faces change while the card is edge-on.
    if (!self->reverse_) {
      card->arabicWord->setY(self->flipped_ ? 0 : -0.15 * self->cardH_);
      self->showMeanings(*card, !self->flipped_);
    } else {
      card->arabicWord->setY(0);
      card->arabicWord->setVisible(!self->flipped_);
      self->showMeanings(*card, self->flipped_);
    }
    Tween second;
    second.xScale = 1;
    second.time = kFlipHalfMs;
    second.onComplete = [self](DisplayObject*) {
      if (!self || self->cleaned_) return;
      self->flipEnd_ = timer::after(self->reverse_ ? 400 : 1400, [self] {
        if (!self || self->cleaned_) return;
        self->drag_ = false;
        self->listening_ = true;
        self->flipLock_ = false;
        self->flipped_ = !self->flipped_;
      });
    };
    self->flipTween_ = transition::to(card->group, second);
  };
  flipTween_ = transition::to(c->group, first);
}

void Deck::stopFlip() {
  // A card change ends a flip that still runs: the card leaves standing up.
  if (!flipLock_) return;
  transition::cancel(flipTween_);
  timer::cancel(flipEnd_);
  flipTween_.reset();
  flipEnd_.reset();
  for (Card& c : cards_) c.group->setXScale(1);
  listening_ = true;
}

// --- Card changes -------------------------------------------------------------------

void Deck::slide(Card& c, double x) {
  // Each card has one slide at a time; a new one takes over from where the card is.
  transition::cancel(c.slide);
  Tween t;
  t.x = x;
  t.time = kSlideMs;
  t.easing = Easing::OutExpo;
  c.slide = transition::to(c.group, t);
}

void Deck::changeCard(int step) {
  Card* out = current();
  Card* in = at(index_ + step);
  if (!out || !in) return;
  stopFlip();
  drag_ = flipLock_ = flipped_ = false;
  const AppState& a = app();
  slide(*out, step > 0 ? -a.w : 1.5 * a.W);
  slide(*in, a.w);
  index_ += step;
  if (counter) counter->setText(QStringLiteral("%1/%2").arg(index_).arg(count()));
  if (kind_ == Kind::Bookmarks) {
    // No touch reaches the bookmark deck while its cards slide.
    listening_ = false;
    QPointer<Deck> self(this);
    timer::cancel(slideEnd_);
    slideEnd_ = timer::after(kSlideMs, [self] {
      if (!self || self->cleaned_) return;
      self->drag_ = false;
      self->listening_ = true;
    });
  }
  refresh();
}

void Deck::refresh() {
  const AppState& a = app();
  keepNear();
  Card* c = current();
  // The last word's sound does not go on over the new card, nor start after it.
  timer::cancel(pendingPlay_);
  if (hasSound()) media::pause(kChannel);
  if (hasSound() && arabic_ && auto_) playSound();
  if (reverse_) {
    c->arabicWord->setVisible(false);
    showMeanings(*c, true);
  } else {
    c->arabicWord->setVisible(true);
    showMeanings(*c, false);
  }
  if (kind_ == Kind::Lesson) paintBookmark();
  if (kind_ != Kind::CommonWords) showPictures();
  c->arabicWord->setY(kind_ == Kind::Bookmarks ? -0.06 * a.H : 0);
  if (kind_ == Kind::Bookmarks) showMeanings(*c, true);
  // Every other card waits off the screen on its side, unless it is still sliding there:
  // a touch that came while an earlier change slid stopped that card where it was.
  for (int i = 1; i <= count(); ++i) {
    Card& other = cards_[size_t(i - 1)];
    if (i == index_ || transition::isActive(other.slide)) continue;
    other.group->setX(i > index_ ? 1.5 * a.W : -a.w);
  }
  if (onCardChange_) onCardChange_(*c);
}

void Deck::snapBack() {
  const AppState& a = app();
  if (Card* c = current()) slide(*c, a.w);
  if (Card* p = at(index_ - 1)) slide(*p, -a.w);
  if (Card* n = at(index_ + 1)) slide(*n, 1.5 * a.W);
}

// --- Sound --------------------------------------------------------------------------

void Deck::playSound() {
  Card* c = current();
  if (!c) return;
  if (media::isChannelPlaying(kChannel) || media::isChannelPaused(kChannel)) media::stop(kChannel);
  // A new sound replaces one that still waits to start.
  timer::cancel(pendingPlay_);
  const QString path = c->soundFile;
  const Folder folder = c->folder;
  // The bookmark deck has no first-sound wait.
  if (kind_ == Kind::Bookmarks) {
    media::play(path, folder, kChannel);
    return;
  }
  // The run's first sound waits; it counts as played only once one has started, so a
  // sound dropped while it waited leaves the wait to the next one.
  if (deckRun().soundPlayed) {
    media::play(path, folder, kChannel);
    return;
  }
  pendingPlay_ = timer::after(kRunFirstSoundDelayMs, [path, folder] {
    deckRun().soundPlayed = true;
    media::play(path, folder, kChannel);
  });
}

void Deck::stopSound() {
  timer::cancel(pendingPlay_);
  timer::cancel(firstSound_);
  media::stop(kChannel);
}

// Only the sound stops: the first card's sound, still to come 1800 ms after the deck was
// built, plays when its time comes.
void Deck::onBackGroundApp() {
  timer::cancel(pendingPlay_);
  media::stop(kChannel);
}

// --- Bookmarks ----------------------------------------------------------------------

bool Deck::isBookmarked() const {
  if (cards_.empty()) return false;
  return wordLookup::bookmarkRow(cards_[size_t(index_ - 1)].number).has_value();
}

void Deck::paintBookmark() { wordLookup::paintBookmarkButton(bookmarkButton, isBookmarked()); }

void Deck::toggleBookmark() {
  Card* c = current();
  if (!c || cleaned_) return;
  wordLookup::toggleBookmark(c->number, c->word);
  paintBookmark();
}

// --- Leaving ------------------------------------------------------------------------

void Deck::onBckBtnRelease() {
  if (cleaned_) return;
  // The bookmark deck has no guard.
  if (kind_ == Kind::Bookmarks) {
    stopSound();
    utils::goBack(screens::bookMark);
    return;
  }
  if (isEnter_) return;
  utils::goBack(kind_ == Kind::CommonWords ? screens::commonWords : screens::chapters);
}

void Deck::ontakeTestEvent() {
  if (isEnter_ || cleaned_) return;
  if (kind_ == Kind::CommonWords) {
    utils::goForward(screens::commonWordsQuiz);
    return;
  }
  if (kind_ != Kind::Lesson) return;
  UpdateData* store = app().updateData;
  store->setValue(keys::attempts, 1);
  store->setValue(keys::wrongQuestions, 0);
  store->setValue(keys::chpIdTest, chapter_);
  utils::goForward(screens::quiz);
}

void Deck::cleanUp() {
  if (cleaned_) return;
  stopSound();
  cleaned_ = true;
  listening_ = false;
  timer::cancel(flipEnd_);
  timer::cancel(slideEnd_);
  transition::cancel(flipTween_);
  for (auto& t : guardClears_) timer::cancel(t);
  guardClears_.clear();
  // Only the current card goes out with the screen.
  for (int i = 1; i <= count(); ++i)
    if (i != index_) cards_[size_t(i - 1)].group->hide();
}

}  // namespace varnelle::learning
