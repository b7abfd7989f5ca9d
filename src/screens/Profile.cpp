/*
 * Loads the user's game counts and score from the backend in two steps and draws them as totals,
 * averages and percentage dials. The avatar, the edit button and the hidden failure text are built
 * first, and the figures follow when the replies arrive. The first reply gives the wins, draws and
 * losses, the second the rank row with the total score. The busy overlay is shared with the whole
 * app, so every path through the replies has to stop it, including those where the screen has
 * gone.
 */
#include "screens/Profile.h"

#include <QJsonArray>

#include <cmath>

#include "app.h"
#include "platform/log.h"
#include "platform/timer.h"
#include "screenNames.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CircledAvatar.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

namespace {
constexpr double kBarHeight = 37;
constexpr int kInvalidSession = 209;  // the backend's code for a session it does not know
const Color kFigureGrey{0.93, 0.93, 0.93};

// A count from the backend: a whole number of at least 0, anything else 0.
int count(const QJsonValue& v) {
  // The range is checked before the conversion, because converting a double that does not fit into
  // an int is undefined. So 3 stays 3, while 2.5, -1 and the string "3" all become 0.
  if (!v.isDouble()) return 0;
  const double d = v.toDouble();
  if (!std::isfinite(d) || d < 0 || d > 1e9 || d != std::floor(d)) return 0;
  return int(d);
}

// Its share of the games, rounded to the nearest whole percent, halves up.
int percentOf(int part, int games) { return games > 0 ? int((200LL * part + games) / (2LL * games)) : 0; }

Text* text(Group* parent, const QString& s, double size, const Color& colour, double x, double y) {
  TextOptions to;
  to.text = s;
  to.font = app().FONT1;
  to.fontSize = size;
  to.align = Align::Center;
  auto* t = new Text(parent, to);
  t->setTextColor(colour);
  t->setPosition(x, y);
  return t;
}
}  // namespace

// Without a game status object the figures are returned as they were initialised. A rank row that
// is null or lacks the field gives a total score of 0.
Profile::Figures Profile::figures(const QJsonValue& gameStatus, const QJsonValue& rankRow) {
  Figures f;
  if (!gameStatus.isObject()) return f;
  const QJsonObject g = gameStatus.toObject();
  f.wins = count(g.value(QStringLiteral("wins")));
  f.draws = count(g.value(QStringLiteral("draws")));
  f.losses = count(g.value(QStringLiteral("losses")));
  const QJsonValue total = rankRow.toObject().value(QStringLiteral("Vocabulary"));
  f.totalScore =
      total.isDouble() && std::isfinite(total.toDouble()) && total.toDouble() > 0 ? std::floor(total.toDouble()) : 0;
  const int games = f.wins + f.draws + f.losses;
  // No games means nothing to divide by: the total score is kept, but the average and the
  // percentages stay at their initial values.
  if (games == 0) return f;
  f.averageScore = std::floor(f.totalScore / games);
  // Each share is rounded on its own, so the three need not add up to 100. One win, one draw and
  // one loss give (200 + 3) / 6 = 33 each, 99 in all; one win in eight games is 12.5 and gives 13.
  f.winPercent = percentOf(f.wins, games);
  f.lossPercent = percentOf(f.losses, games);
  f.drawPercent = percentOf(f.draws, games);
  return f;
}

void Profile::registerScreen() {
  composer::registerScene(screens::profile, [] { return new Profile; });
}

void Profile::create(const SceneEvent&) {
  NavBar::Options no;
  no.title = QStringLiteral("Profile");
  no.button.onRelease = [](Event&) {
    utils::gotoMenu();
    return true;
  };
  bar = NavBar::create(view, no);
  buildEditButton();
  buildAvatar();
  // The text stands in the middle of its group: the group moves it 50 below the middle.
  infoText = InformationText::create(view, {}, InformationText::message(unableToLoad));
  infoText->setPosition(0, 50);
  // Loading comes last because a failed reply shows infoText, which must exist by then.
  load();
}

void Profile::destroy(const SceneEvent&) {
  // The overlay that waited for the figures' first frames goes with the screen.
  if (timer::isActive(settle_)) app().activityIndicator->stop();
  timer::cancel(settle_);
}

void Profile::buildEditButton() {
  // Accounts of the social network (photo tag 0) take their picture and name from it.
  const std::optional<int> tag = app().parse->getUserPhotoTag();
  auto* b = new utils::TouchButton(view);
  b->id = QStringLiteral("editProfile");
  auto* normal = new Image(b, QStringLiteral("assets/images/editProfile_btn.png"), Folder::Resource, 19, 19);
  normal->setTint(COLORS.red);
  auto* pressed = new Image(b, QStringLiteral("assets/images/editProfile_btn.png"), Folder::Resource, 19, 19);
  pressed->setTint(COLORS.blue);
  pressed->hide();
  // A touch area larger than the picture, as the top bar's own buttons have.
  auto* area = new Rect(b, 0, 0, 40, kBarHeight);
  // The area is fully transparent, so it is made hit-testable explicitly to keep taking touches.
  area->setAlpha(0);
  area->setHitTestable(true);
  b->defaultFace = normal;
  b->overFace = pressed;
  QPointer<Profile> self(this);
  b->onRelease = [self](Event&) {
    if (self) self->editProfile();
    return true;
  };
  b->listenToTouches();
  b->setPosition(app().W - 20, kBarHeight / 2);
  // An account without a photo tag counts as 1 and gets the button; only a tag below 1 hides it.
  b->setVisible(tag.value_or(1) >= 1);
  editButton = b;
}

void Profile::buildAvatar() {
  const QJsonObject image = app().parse->getUserImage();
  CircledAvatar::Options ao;
  ao.name = app().parse->getName();
  ao.nameFontSize = 16;
  CircledAvatar::PhotoOptions po;
  po.scale = 1;
  po.size = 118;
  po.fileURL = image.value(QStringLiteral("url")).toString();
  po.photoTag = app().parse->getUserPhotoTag();
  const QString name = image.value(QStringLiteral("name")).toString();
  // The default picture name also replaces an empty string, not only a missing field.
  po.photoName = name.isEmpty() ? QStringLiteral("userPicture.png") : name;
  avatar = CircledAvatar::create(view, ao, po);
  avatar->setPosition(app().w, app().H / 4);
}

void Profile::editProfile() {
  composer::Options o;
  o.effect = Effect::Fade;
  o.time = 150;
  o.params.insert(QStringLiteral("from"), QStringLiteral("Profile"));
  composer::gotoScene(screens::signup, o);
}

void Profile::load() {
  app().activityIndicator->play(true, loadingProfile);
  QPointer<Profile> self(this);
  app().parse->getMe([self](const ResponseEvent& e) {
    if (self)
      self->meReply(e);
    else
      app().activityIndicator->stop();  // a screen that went leaves no overlay behind
  });
}

// Returns true when the failure was a lost session and the alert is already up, so the caller must
// stop there and show no message of its own. The login is forgotten only in the alert's callback,
// not at once.
bool Profile::sessionGone(const ResponseEvent& e) {
  if (!e.failed() || (e.code != kInvalidSession && e.code != Skylet::EXPIRED)) return false;
  print(QStringLiteral("profile: the backend no longer knows the session"));
  utils::showCustomAlert(QStringLiteral("Varnelle"), QStringLiteral("Your session has expired. Please sign in again."),
                         QStringList{QStringLiteral("OK")}, [](const utils::AlertEvent&) { utils::forgetLogin(); });
  return true;
}

void Profile::meReply(const ResponseEvent& e) {
  // The overlay is stopped before any branch and started again below if the second request is
  // made.
  app().activityIndicator->stop();
  if (sessionGone(e)) return;
  if (e.failed()) {
    infoText->show(250);
    return;
  }
  const QJsonValue gameStatus = e.response.toObject().value(QStringLiteral("gameStatus"));
  // A user without a game status still gets the full set of figures, built from null values, and
  // the rank is not asked for.
  if (!gameStatus.isObject()) {
    buildStats(figures(QJsonValue(), QJsonValue()));
    return;
  }
  app().activityIndicator->play(true, loadingProfile);
  QPointer<Profile> self(this);
  const QJsonObject query{
      {QStringLiteral("where"), QJsonObject{{QStringLiteral("user"), app().parse->getUserPointer()}}}};
  // The game status is copied into the callback, since the figures need both replies together.
  app().parse->getObjects(QStringLiteral("UserRank"), query, [self, gameStatus](const ResponseEvent& r) {
    if (self) {
      self->rankReply(gameStatus, r);
    } else {
      app().activityIndicator->stop();
    }
  });
}

void Profile::rankReply(const QJsonValue& gameStatus, const ResponseEvent& e) {
  // On failure the overlay is stopped here. On success it is left running, and the timer set in
  // buildStats stops it.
  if (e.failed()) {
    app().activityIndicator->stop();
    if (sessionGone(e)) return;
    utils::showOffLineAndReqTimeOut(e);
    return;
  }
  const QJsonArray rows = e.results.toArray();
  // Only the first row counts; no row at all is passed on as null and gives a total score of 0.
  buildStats(figures(gameStatus, rows.isEmpty() ? QJsonValue() : rows.first()));
}

void Profile::buildStats(const Figures& f) {
  const AppState& a = app();
  shown = f;
  stats = new Group(view);
  stats->name = QStringLiteral("stats");

  QPointer<Profile> self(this);
  newButton::Options lo;
  lo.id = QStringLiteral("logout");
  lo.label = QStringLiteral("Logout");
  lo.width = 300;
  lo.height = 31;
  lo.onRelease = [](Event&) {
    utils::logoutMyUser();
    return true;
  };
  logoutButton = newButton::create(stats, lo);
  logoutButton->setPosition(a.w, a.H - lo.height / 2 - 10);

  // Below the avatar's name line.
  const double labelY = a.H / 4 + 59 + 45;
  auto scoreBox = [&](double x, const QString& label, double value) {
    text(stats, label, 16, COLORS.red, x, labelY);
    auto* box = new RoundedRect(stats, x, labelY + 30, 100, 30, 5);
    box->setFill(COLORS.red);
    return text(stats, utils::convertNumber(value), 20, kFigureGrey, x, labelY + 30);
  };
  totalText = scoreBox(a.W / 4, QStringLiteral("Total Score"), f.totalScore);
  averageText = scoreBox(3 * a.W / 4, QStringLiteral("Average Score"), f.averageScore);

  buildDial(0.2 * a.W, QStringLiteral("Wins"), COLORS.green, f.winPercent, winDial);
  buildDial(0.5 * a.W, QStringLiteral("Losses"), COLORS.red, f.lossPercent, lossDial);
  buildDial(0.8 * a.W, QStringLiteral("Draws"), COLORS.blue, f.drawPercent, drawDial);

  // An earlier timer is cancelled first, so that settle_ refers to the only one pending and
  // destroy can rely on it.
  timer::cancel(settle_);
  settle_ = timer::after(500, [] { app().activityIndicator->stop(); });
}

void Profile::buildDial(double x, const QString& label, const Color& colour, int percent,
                        QPointer<percentageDial::Dial>& dial) {
  // The three dials share this height, and their labels stand 52 above the centre.
  const double y = 0.7 * app().H;
  text(stats, label, 16, COLORS.red, x, y - 52);
  // The disc is 66 across and the dial 74, so the dial reaches 4 beyond it all round. The disc
  // goes in first and the percentage text last, so the number is drawn on top.
  auto* circle = new Circle(stats, x, y, 33);
  circle->setFill(colour);
  percentageDial::Options o;
  o.x = x;
  o.y = y;
  o.size = 74;
  o.backFile = QStringLiteral("assets/images/progressBar/back.png");
  o.rightDialFile = QStringLiteral("assets/images/progressBar/right.png");
  o.leftDialFile = QStringLiteral("assets/images/progressBar/left.png");
  // dial refers to the member the caller passed in, so this assignment is what fills winDial,
  // lossDial or drawDial.
  dial = percentageDial::create(stats, o);
  dial->setPercent(percent);
  text(stats, QString::number(percent) + QStringLiteral("%"), 20, kFigureGrey, x, y);
}

}  // namespace varnelle
