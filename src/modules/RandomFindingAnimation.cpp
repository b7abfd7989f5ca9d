/*
 * Runs one search for a random opponent at a time and draws the overlay for it. createRandomMatch
 * issues a new token, starts the countdown and sends the join request; the reply either shows an
 * opponent at once or leaves the id of a waiting match. The time-out, "Cancel" and
 * loadMatchAndGoNext then have the backend settle the match. The state sits in one static Search
 * shared by the overlays, so the countdown and the replies that steer a search compare their token
 * with it before they act. A found opponent goes through updateOpponent, which opens the match
 * screen after a short delay.
 */
#include "modules/RandomFindingAnimation.h"

#include "app.h"
#include "modules/OpponentPhoto.h"
#include "modules/matchRecord.h"
#include "platform/log.h"
#include "screenNames.h"
#include "settingsKeys.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CircledAvatar.h"
#include "utilities/CustomPopUp.h"
#include "utilities/cloud.h"
#include "utilities/colors.h"
#include "utilities/newButton.h"
#include "utilities/updateData.h"
#include "utilities/utils.h"
#include "utilities/wordNumbering.h"

namespace varnelle {
using namespace platform;

namespace {
// An empty builder is the normal state and makes create fall back on FindingOverlay. The
// function-local static is built on first use, so setBuilder may run before anything else here.
RandomFindingAnimation::Builder& builder() {
  static RandomFindingAnimation::Builder b;
  return b;
}

constexpr int kSearchSeconds = 10;
constexpr double kOpenDelayMs = 500;
constexpr double kBandMs = 500;

// The search in hand. `token` tells a search's replies from those of an earlier one: a
// reply whose token is not the running search's has come too late.
struct Search {
  QPointer<FindingOverlay> group;  // the overlay built last
  int token = 0;                   // the running search; 0 when none runs
  // Only ever counts up, so no two searches share a token. The first search gets 1, which keeps 0
  // free for "none runs".
  int lastToken = 0;
  TimerHandle countdown;
  int secondsLeft = kSearchSeconds;
  // Set when the join reply reports a waiting match, and empty until then. endSearch leaves it as
  // it is; the next createRandomMatch or screenLeft clears it.
  QString waitingId;
  FindingOverlay::EventCallback callback;
};
Search& search() {
  static Search s;
  return s;
}

// The callback is copied before the call: it may start a new search, which replaces
// search().callback while the old one is still running.
void tell(const QString& event) {
  if (auto cb = search().callback) cb(event);
}

// Ends the countdown: its timer, its text and its button go, and so does the busy overlay.
void endCountdown() {
  Search& s = search();
  timer::cancel(s.countdown);
  // With the handle reset the timer no longer counts as active, so a show whose bands are still
  // sliding in does not bring the countdown back.
  s.countdown = {};
  if (s.group) s.group->showCountdown(false);
  if (app().activityIndicator) app().activityIndicator->stop();
}

// The search is over: replies of it that are still to come are late.
void endSearch() { search().token = 0; }

void hideOverlay() {
  if (search().group) search().group->hide();
}

// A join reply after its search ended: nothing of it may open or wait on.
void dropLateJoin(const QJsonObject& record) {
  const QString id = record.value(QLatin1String("objectId")).toString();
  // Without an id there is no match the backend could be asked to withdraw or give up.
  if (id.isEmpty()) return;
  if (matchRecord::isWaiting(record)) {
    print(QStringLiteral("a waiting match made after its search ended is withdrawn"));
    // The flag true asks for the match to be deleted, as after a "Cancel". The search is over, so
    // a failure is only logged and no alert disturbs the user.
    cloud::matchOrDelete(id, true, [](const ResponseEvent& e) {
      if (e.failed()) print(QStringLiteral("the late waiting match was not withdrawn: %1").arg(*e.error));
    });
  } else {
    print(QStringLiteral("a match joined after its search ended is given up"));
    cloud::forfeitMatch(id, [](const ResponseEvent& e) {
      if (e.failed()) print(QStringLiteral("the late match was not given up: %1").arg(*e.error));
    });
  }
}

// The record of a reply that a match can be played from: both players, a checked chapter
// and words, and the chapter's lesson on the device. Anything else is refused.
std::optional<QJsonObject> playable(const QJsonValue& result, QString* why) {
  // The checks go from the record's shape to its content, and the first that fails decides the
  // reason. playOf receives `why` itself; the other refusals fill it in here.
  const auto record = matchRecord::fromResult(result);
  if (!record) {
    *why = QStringLiteral("the reply holds no match record");
    return std::nullopt;
  }
  if (record->value(QLatin1String("objectId")).toString().isEmpty()) {
    *why = QStringLiteral("the match has no id");
    return std::nullopt;
  }
  if (!matchRecord::hasPlayers(*record)) {
    *why = QStringLiteral("the match lacks a player");
    return std::nullopt;
  }
  const auto play = matchRecord::playOf(*record, why);
  if (!play) return std::nullopt;
  if (!utils::isLessonPresent(words::lessonOfChapter(play->chapter))) {
    *why = QStringLiteral("the lesson of chapter %1 is not on the device").arg(play->chapter);
    return std::nullopt;
  }
  return record;
}

void refuse(const QString& why) {
  print(QStringLiteral("the random match is refused: %1").arg(why));
  endCountdown();
  endSearch();
  hideOverlay();
}

// Both the time-out and a cancelled search tell "cancel", but the alert is for the time-out only.
// The token is cleared before the callback runs, so a search that the callback starts keeps its
// own token.
void noOpponent(bool cancelled) {
  endSearch();
  hideOverlay();
  tell(QStringLiteral("cancel"));
  if (!cancelled)
    utils::showCustomAlert(QStringLiteral("Varnelle"),
                           QStringLiteral("We could not find online opponent. Please try again!"),
                           QStringList{QStringLiteral("OK")});
}

void showOpponent(const QJsonObject& record) {
  // The search has to end before the match is shown: with the token at 0, screenLeft and the
  // destructor no longer withdraw a match that is about to be played.
  endSearch();
  if (search().group) search().group->updateOpponent(record);
}

void forfeit(const QString& matchId) {
  app().activityIndicator->play(true, QStringLiteral("Leaving quiz"));
  // The search ends before the request goes out, so this reply is not checked against a token.
  // "left" is told whether the backend took the request or not, and a failure adds its alert
  // afterwards.
  endSearch();
  hideOverlay();
  cloud::forfeitMatch(matchId, [](const ResponseEvent& e) {
    app().activityIndicator->stop();
    tell(QStringLiteral("left"));
    if (e.failed()) utils::showOffLineAndReqTimeOut(e);
  });
}

// Step 3 of the decision: whether an opponent joined the waiting match meanwhile.
void decideWithBackend(const QString& matchId, bool cancelled) {
  Search& s = search();
  // Copied now, because by the time the reply comes search().token may be 0 or belong to a later
  // search.
  const int token = s.token;
  app().activityIndicator->play(true, cancelled ? QStringLiteral("Cancelling") : QStringLiteral("Preparing quiz"));
  cloud::matchOrDelete(matchId, cancelled, [token, cancelled](const ResponseEvent& e) {
    // Stopped ahead of the token check, so that a reply that is then dropped still takes down the
    // busy overlay started above.
    app().activityIndicator->stop();
    if (search().token != token || !search().group) return;  // the screen was left meanwhile
    if (e.failed()) {
      endSearch();
      hideOverlay();
      utils::showOffLineAndReqTimeOut(e);
      return;
    }
    const QJsonValue result = cloud::result(e);
    // Undefined, null and an empty object all count as "nobody joined". Any other result must pass
    // playable.
    if (result.isUndefined() || result.isNull() || (result.isObject() && result.toObject().isEmpty())) {
      noOpponent(cancelled);
      return;
    }
    QString why;
    const auto record = playable(result, &why);
    if (!record) return refuse(why);
    // After a time-out or a push the user still wants to play, so the match opens without a
    // question. Only a user who pressed "Cancel" is asked below.
    if (!cancelled) return showOpponent(*record);
    const QString name = matchRecord::displayName(matchRecord::opponent(*record), QString());
    const QString id = record->value(QLatin1String("objectId")).toString();
    const QJsonObject match = *record;
    utils::showCustomAlert(QStringLiteral("Varnelle"),
                           QStringLiteral("%1 has joined the quiz, if you cancel you may lose. Do you want to play?")
                               .arg(utils::isolate(name)),
                           QStringList{QStringLiteral("Cancel"), QStringLiteral("Play")},
                           [token, id, match](const utils::AlertEvent& a) {
                             // The search keeps its token while the question is open, so leaving
                             // the screen meanwhile makes either answer void.
                             if (search().token != token) return;
                             // The index counts the buttons from 1: 2 is "Play". Any other value
                             // gives the match up.
                             if (a.index == 2)
                               showOpponent(match);
                             else
                               forfeit(id);
                           });
  });
}

// The time-out and "Cancel".
void decide(bool cancelled) {
  Search& s = search();
  if (!s.token) return;
  endCountdown();
  // No id yet means that the join reply is still on its way. Ending the search makes that reply
  // late, and dropLateJoin then withdraws or gives up whatever it made.
  if (s.waitingId.isEmpty()) return noOpponent(cancelled);
  decideWithBackend(s.waitingId, cancelled);
}

// Takes the first valid chapter off the stored list and keeps the rest for later searches. If the
// first entry is no chapter and then come 4 and 7, it returns 4 and stores just 7.
int nextChapter() {
  UpdateData* store = app().updateData;
  QJsonArray table = store->getValue(keys::chapterTable).toArray();
  if (table.isEmpty()) {
    utils::generateRandomTableofChapterList();
    table = store->getValue(keys::chapterTable).toArray();
  }
  // An entry that is not a chapter is skipped; the list is made anew when none is left.
  while (!table.isEmpty()) {
    const auto c = matchRecord::chapterOf(table.first());
    table.removeFirst();
    if (c) {
      // Stored only when a chapter was found, so the bad entries skipped on the way leave the list
      // together with the chapter that is used.
      store->setValue(keys::chapterTable, table);
      return *c;
    }
  }
  utils::generateRandomTableofChapterList();
  // Relies on the list made anew holding at least one entry that chapterOf accepts; the second
  // call then returns from the loop.
  return nextChapter();
}
}  // namespace

void RandomFindingAnimation::setBuilder(Builder b) { builder() = std::move(b); }

RandomFindingAnimation* RandomFindingAnimation::create(Group* parent) {
  return builder() ? builder()(parent) : FindingOverlay::create(parent);
}

// --- The overlay --------------------------------------------------------------

FindingOverlay* FindingOverlay::create(Group* parent) {
  auto* o = new FindingOverlay(parent);
  o->name = QStringLiteral("randomFindingAnimation");
  o->build();
  search().group = o;
  return o;
}

FindingOverlay::~FindingOverlay() {
  // The timer and the tweens go first, as they would otherwise run on after the overlay. A search
  // still running on this overlay is then ended as if its screen had been left.
  timer::cancel(openTimer_);
  for (auto& t : bandTweens_) transition::cancel(t);
  if (search().group == this && search().token) screenLeft();
}

void FindingOverlay::build() {
  const AppState& a = app();
  layer = new Rect(this, a.w, a.h, a.W, a.H);
  layer->setFill(COLORS.skin);
  layer->setAlpha(0.75);
  utils::makeItModal(layer);

  // The bands are tilted by 25 degrees and 2.4 screen widths long. Across the screen that still
  // spans about 2.2 widths (2.4 × cos 25°), so their short ends stay out of sight.
  const double bandY[2] = {0.3 * a.H, 0.68 * a.H};
  for (int i = 0; i < 2; ++i) {
    bands[i] = new Rect(this, a.w, bandY[i], 2.4 * a.W, 0.22 * a.H);
    bands[i]->setFill(Color(0, 0, 0, 0.5));
    bands[i]->setStroke(Color(1, 1, 1, 0.3), 1);
    bands[i]->setRotation(-25);
  }

  TextOptions no;
  no.font = a.FONT1;
  no.fontSize = 18;
  myName = new Text(this, no);
  myName->setAnchor(0, 0.5);
  myName->setTextColor(COLORS.red);
  myName->setPosition(0.28 * a.W + 58, 0.3 * a.H);
  // Needs myName to exist already, since it sets the name's text as well as building the avatar.
  showUser();

  opponentPhoto = OpponentPhoto::create(this);
  opponentPhoto->setPosition(0.28 * a.W, 0.68 * a.H);

  TextOptions co;
  // Two digits padded with zero: 10 gives "00:10" and 9 gives "00:09".
  co.text = QStringLiteral("00:%1").arg(kSearchSeconds, 2, 10, QLatin1Char('0'));
  co.font = a.FONT1;
  co.fontSize = 24;
  co.align = Align::Center;
  countdownText = new Text(this, co);
  countdownText->name = QStringLiteral("searchCountdown");
  countdownText->setTextColor(COLORS.red);
  countdownText->setPosition(a.w, a.h);

  newButton::Options bo;
  bo.id = QStringLiteral("cancel");
  bo.label = QStringLiteral("Cancel");
  bo.width = 0.4 * a.W;
  // Captures nothing: decide works on the shared search, so the handler holds no pointer to this
  // overlay.
  bo.onRelease = [](Event&) {
    decide(true);
    return true;
  };
  cancelButton = newButton::create(this, bo);
  cancelButton->setPosition(a.w, 0.9 * a.H);

  // Everything starts hidden. show reveals the overlay at once, and the avatar, name and countdown
  // when the bands have arrived.
  showCountdown(false);
  myAvatar->setVisible(false);
  myName->setVisible(false);
  setVisible(false);
}

void FindingOverlay::showUser() {
  // The user of this search: the overlay outlives a sign-in on its screen.
  const AppState& a = app();
  // The photo is fixed when the avatar is made, so a new one replaces the old. On the first call,
  // from build, there is none yet.
  if (myAvatar) myAvatar->removeSelf();
  CircledAvatar::PhotoOptions photo;
  photo.size = 120;
  photo.scale = 0.6;
  const QJsonObject image = a.parse->getUserImage();
  photo.fileURL = image.value(QLatin1String("url")).toString();
  photo.photoName = image.value(QLatin1String("name")).toString(QStringLiteral("guest"));
  photo.photoTag = a.parse->getUserPhotoTag();
  myAvatar = CircledAvatar::create(this, {}, photo);
  myAvatar->setPosition(0.28 * a.W, 0.3 * a.H);
  myAvatar->setVisible(false);
  myName->setText(a.parse->getName().left(15));
}

void FindingOverlay::showCountdown(bool on) {
  countdownText->setVisible(on);
  cancelButton->setVisible(on);
}

// With a height of 480, the upper band slides between -240 and 144 and the lower one between 720
// and 326.4. Both take the same time.
void FindingOverlay::slideBands(bool in, std::function<void()> done) {
  const AppState& a = app();
  const double shownY[2] = {0.3 * a.H, 0.68 * a.H};
  const double hiddenY[2] = {-0.5 * a.H, 1.5 * a.H};
  for (int i = 0; i < 2; ++i) {
    transition::cancel(bandTweens_[i]);
    Tween t;
    t.y = in ? shownY[i] : hiddenY[i];
    t.time = kBandMs;
    t.easing = Easing::OutCirc;
    // Only the first band carries the callback, so `done` runs once per slide and not once per
    // band.
    if (i == 0) {
      t.onComplete = [done](DisplayObject*) {
        if (done) done();
      };
    }
    // On the way in each band is first put at its hidden place, so the slide starts there even if
    // an earlier one was cut short. On the way out it starts from wherever the band stands.
    if (in) bands[i]->setY(hiddenY[i]);
    bandTweens_[i] = transition::to(bands[i], t);
  }
}

void FindingOverlay::show(std::function<void()> onComplete) {
  playing_ = true;
  showUser();
  setVisible(true);
  toFront();
  // The tween can finish after the overlay has been destroyed, so the callback checks a guarded
  // pointer.
  QPointer<FindingOverlay> self(this);
  slideBands(true, [self, onComplete] {
    if (!self) return;
    self->opponentPhoto->start();
    self->myAvatar->setVisible(true);
    self->myName->setVisible(true);
    // The countdown shows once the bands are in, while its search still runs.
    if (timer::isActive(search().countdown)) self->showCountdown(true);
    if (onComplete) onComplete();
  });
}

void FindingOverlay::hide(std::function<void()> onComplete) {
  playing_ = false;
  opponentPhoto->stop();
  myAvatar->setVisible(false);
  myName->setVisible(false);
  showCountdown(false);
  // The overlay vanishes at once and the bands slide back unseen; onComplete still waits for that
  // slide, 500 ms.
  setVisible(false);
  slideBands(false, [onComplete] {
    if (onComplete) onComplete();
  });
}

// The search is shared, so an overlay reports it only when it is the one the search acts on.
bool FindingOverlay::searching() const { return search().token != 0 && search().group == this; }
QString FindingOverlay::waitingMatchId() const { return search().waitingId; }
int FindingOverlay::secondsLeft() const { return search().secondsLeft; }

void FindingOverlay::createRandomMatch(EventCallback callback) {
  Search& s = search();
  s.group = this;
  s.callback = std::move(callback);
  s.token = ++s.lastToken;
  const int token = s.token;
  // A countdown of an earlier search is stopped here. Its ticks would fail the token check anyway,
  // but its handle is about to be overwritten.
  timer::cancel(s.countdown);
  s.secondsLeft = kSearchSeconds;
  countdownText->setText(QStringLiteral("00:%1").arg(s.secondsLeft, 2, 10, QLatin1Char('0')));
  s.countdown = timer::performWithDelay(
      1000,
      [token](const TimerEvent&) {
        Search& st = search();
        if (st.token != token) return;
        st.secondsLeft = std::max(0, st.secondsLeft - 1);
        if (st.group)
          st.group->countdownText->setText(QStringLiteral("00:%1").arg(st.secondsLeft, 2, 10, QLatin1Char('0')));
        // The timer fires ten times, one second apart, and the tenth tick brings secondsLeft to 0
        // and settles the search as a time-out.
        if (st.secondsLeft == 0) decide(false);
      },
      kSearchSeconds);
  // Must follow the start of the timer: when the bands are in, show looks at whether the countdown
  // is active.
  show();

  // An id left from an earlier search would make a time-out ask about the wrong match. It is
  // cleared before the request, whose reply may set it.
  s.waitingId.clear();
  const int chapter = nextChapter();
  const QList<int> data = utils::generateRandomTableofTenValues(chapter);
  cloud::joinRandomNewGame(chapter, data, [token](const ResponseEvent& e) {
    Search& st = search();
    // Lateness is checked before failure, so a late failure stays silent, while a late success
    // still has its match cleaned up.
    const bool late = st.token != token || !st.group;
    if (late) {
      if (!e.failed())
        if (const auto record = matchRecord::fromResult(cloud::result(e))) dropLateJoin(*record);
      return;
    }
    if (e.failed()) {
      endCountdown();
      endSearch();
      hideOverlay();
      utils::showOffLineAndReqTimeOut(e);
      return;
    }
    const QJsonValue result = cloud::result(e);
    const auto record = matchRecord::fromResult(result);
    if (record && matchRecord::isWaiting(*record)) {
      const QString id = record->value(QLatin1String("objectId")).toString();
      // With the id kept, the countdown simply runs on and decide asks about this match later. A
      // waiting record without an id falls through to playable, which refuses it.
      if (!id.isEmpty()) {
        st.waitingId = id;
        return;
      }
    }
    QString why;
    const auto joined = playable(result, &why);
    if (!joined) {
      // A joined match that cannot be played here is given up rather than left open.
      if (record && !matchRecord::isWaiting(*record)) dropLateJoin(*record);
      return refuse(why);
    }
    // showOpponent only clears the token, so the timer, the countdown text and the button have to
    // be stopped here.
    endCountdown();
    showOpponent(*joined);
  });
}

void FindingOverlay::loadMatchAndGoNext(const QString& matchId) {
  Search& s = search();
  if (!s.token || s.group != this) return;
  playing_ = false;
  // Stopping the countdown keeps the time-out from asking the backend a second time while this
  // request is under way.
  endCountdown();
  decideWithBackend(matchId, false);
}

void FindingOverlay::screenLeft() {
  Search& s = search();
  if (!s.token || s.group != this) return;
  // Copied before the state is cleared, as the withdrawal below needs it. If it is empty, the join
  // reply may still come and is then handled as late.
  const QString waiting = s.waitingId;
  endCountdown();
  endSearch();
  s.waitingId.clear();
  playing_ = false;
  if (!waiting.isEmpty()) {
    cloud::matchOrDelete(waiting, true, [](const ResponseEvent& e) {
      if (e.failed()) print(QStringLiteral("the waiting match was not withdrawn: %1").arg(*e.error));
    });
  }
}

void FindingOverlay::updateOpponent(const QJsonObject& record, bool isDebug) {
  playing_ = false;
  opponentPhoto->update(record);
  QVariantMap params = record.toVariantMap();
  // A second call replaces the opening that is still pending, so the match screen does not open
  // twice.
  timer::cancel(openTimer_);
  QPointer<FindingOverlay> self(this);
  openTimer_ = timer::after(kOpenDelayMs, [self, params, isDebug] {
    utils::goForward(screens::match, params);
    // `self` is checked after goForward, because a change of screen can take the overlay with it.
    if (isDebug && self) self->removeSelf();
  });
}

}  // namespace varnelle
