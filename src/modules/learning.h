#pragma once
// The word-card decks: one card per word, swiped to the next or previous card.
// - The lesson deck: the words of a chapter, tapped to flip between the word and its
//   meanings; the word's sound, its bookmark, the part and surah pictures, the counter
//   and the share button.
// - The common-word deck: the words of a category, flipped like the lesson's, with their
//   pictures tinted; no sound, bookmark, share or part and surah pictures.
// - The bookmark deck: the bookmarked words with both meanings at once and no flip,
//   starting at a chosen bookmark; their sounds, part and surah pictures and the share.
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

#include "modules/chapterWords.h"
#include "modules/wordLookup.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "platform/transition.h"
#include "utilities/utilsScreen.h"

namespace varnelle::learning {

// The touch guard after a card touch, and the flip's and slide's times.
inline constexpr double kGuardMs = 800;
inline constexpr double kFlipHalfMs = 400;
inline constexpr double kSlideMs = 400;
// Cards this far from the current one are built and keep their picture decoded (it is
// decoded ahead for them); farther ones are taken down. A card that becomes a neighbour
// waits off the screen while its picture decodes: nothing draws it before the next swipe.
inline constexpr int kNearCards = 1;
// How far a finger must move to count as a drag, and to change the card.
inline constexpr double kDragSlop = 25;
inline constexpr double kSwipeDistance = 40;
// The first sound of a deck comes this long after it is built; the first sound of the
// whole run waits a little longer for the audio to wake up.
inline constexpr double kFirstSoundMs = 1800;
inline constexpr double kRunFirstSoundDelayMs = 500;

enum class Kind { Lesson, CommonWords, Bookmarks };

class Deck : public platform::Group {
  Q_OBJECT
 public:
  // Every card has its group from the start; what stands on it is built when the card
  // comes next to the current one and taken down again when it is far from it, so that a
  // deck opens with three cards' work and holds the pictures of a few.
  struct Card {
    platform::Group* group = nullptr;  // moved and scaled as one
    platform::Image* back = nullptr;   // the card picture; null while the card is not built
    utils::TouchButton* sound = nullptr;
    platform::Image* arabicWord = nullptr;
    platform::Text* urdu = nullptr;
    platform::Text* english = nullptr;
    chapterWords::Word word;
    int number = 0;  // global word number (lesson and bookmark decks)
    QString picture, soundFile;
    platform::Folder folder = platform::Folder::Resource;
    platform::TweenHandle slide;  // its running slide
    bool held = false;            // its picture is decoded, or asked to be
  };

  // Reads `lesson_id` and `chp_id_learing` and builds the deck from the chapter's picture
  // paths in word order; a word gets a card when it has both a picture and a record.
  static Deck* create(platform::Group* parent, const QStringList& paths);
  // The common words of a category: one picture path per record, in the same order.
  static Deck* createCommonWords(platform::Group* parent, const QStringList& paths,
                                 const QList<chapterWords::Word>& records);
  // The bookmarks, starting at the last one of word number startCard (or the first when
  // none is); a bookmark without its picture gets no card. onCardChange follows every
  // card change.
  static Deck* createBookmarks(platform::Group* parent, const QList<wordLookup::Bookmark>& bookmarks, int startCard,
                               std::function<void(const Card&)> onCardChange);
  ~Deck() override;

  // Back to the chapter picker (the category list), unless a card touch has just ended;
  // from the bookmark deck the sound stops and the bookmark list opens.
  void onBckBtnRelease();
  // The chapter's (the common words') quiz, unless a card touch has just ended.
  void ontakeTestEvent();
  // The app goes to the background: the sound stops.
  void onBackGroundApp();
  // The screen is left: the sound stops, only the current card stays and nothing of the
  // deck runs any more.
  void cleanUp();

  Kind kind() const { return kind_; }
  int lesson() const { return lesson_; }
  int chapter() const { return chapter_; }
  int index() const { return index_; }  // the current card, from 1
  int count() const { return int(cards_.size()); }
  bool isFlipped() const { return flipped_; }
  bool isFlipping() const { return flipLock_; }
  bool guardOn() const { return isEnter_; }
  double cardHeight() const { return cardH_; }
  const std::vector<Card>& cards() const { return cards_; }
  bool isBookmarked() const;

  platform::Rect* touchArea = nullptr;
  platform::Image* partPicture = nullptr;
  platform::Image* surahPicture = nullptr;
  platform::Text* counter = nullptr;
  utils::TouchButton* shareButton = nullptr;
  utils::TouchButton* bookmarkButton = nullptr;
  platform::Text* hint = nullptr;

 private:
  explicit Deck(platform::Group* parent, Kind kind) : Group(parent), kind_(kind) {}
  void build();
  void readSettings();
  void readCards(const QStringList& paths);
  void readCommonWords(const QStringList& paths, const QList<chapterWords::Word>& records);
  void readBookmarks(const QList<wordLookup::Bookmark>& bookmarks, int startCard);
  bool flips() const { return kind_ != Kind::Bookmarks; }
  bool hasSound() const { return kind_ != Kind::CommonWords; }
  void preloadPictures();
  void buildTouchArea();
  void buildCounter();
  void buildHint();
  void placeCards();
  void buildBookmarkButton();
  void scheduleFirstSound();
  void buildCard(Card& card);
  void unbuildCard(Card& card);
  // Builds the current card and its neighbours, and lets the pictures of far cards go.
  void keepNear();
  QStringList picturePaths() const;
  void placeMeanings(Card& card);
  void showMeanings(Card& card, bool show);
  bool onTouch(platform::Event& e);
  void scheduleGuardClear();
  void flip();
  void stopFlip();
  void changeCard(int step);
  void refresh();
  void snapBack();
  void slide(Card& card, double x);
  void playSound();
  void stopSound();
  void toggleBookmark();
  void paintBookmark();
  void showPictures();
  Card* current() { return cards_.empty() ? nullptr : &cards_[size_t(index_ - 1)]; }
  Card* at(int i) { return i >= 1 && i <= count() ? &cards_[size_t(i - 1)] : nullptr; }

  Kind kind_ = Kind::Lesson;
  std::function<void(const Card&)> onCardChange_;
  int lesson_ = 1, chapter_ = 1;
  bool practiceEnglish_ = true, practiceUrdu_ = true, reverse_ = false, arabic_ = true, auto_ = true;
  double cardH_ = 0;
  std::vector<Card> cards_;

  // Deck state
  int index_ = 1;
  bool flipped_ = false, flipLock_ = false, drag_ = false, isEnter_ = false;
  bool listening_ = true, cleaned_ = false;
  double startPos_ = 0, prevPos_ = 0, movedDistance_ = 0, dragDistance_ = 0;
  std::vector<platform::TweenHandle> slides_;  // of the last card change or snap back
  platform::TweenHandle flipTween_;
  platform::TimerHandle flipEnd_;
  std::vector<platform::TimerHandle> guardClears_;
  platform::TimerHandle firstSound_;
  platform::TimerHandle pendingPlay_;
  platform::TimerHandle slideEnd_;  // the bookmark deck listens again when its slide ends
};

}  // namespace varnelle::learning
