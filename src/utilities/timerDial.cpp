/*
 * Builds the question dial and runs its countdown, with g_current naming the dial built last.
 * create stops the earlier dial and registers the new one, which stays idle until start. From then
 * on each tick moves the number and the dial together, and the tick that reaches zero calls back.
 */
#include "utilities/timerDial.h"

#include "app.h"
#include "utilities/colors.h"
#include "utilities/utilsScreen.h"

namespace varnelle::timerDial {
using namespace platform;

namespace {
// A QPointer turns null when its dial is deleted, so create, currentTimerCount and current never
// see a dangling pointer.
QPointer<TimerDial> g_current;
}  // namespace

TimerDial* create(Group* parent, const Options& options) {
  if (g_current) g_current->stop();
  auto* t = new TimerDial(parent);
  t->name = QStringLiteral("timerDial");
  t->options_ = options;

  percentageDial::Options d;
  d.size = 50;
  d.backFile = QStringLiteral("assets/images/progressBar/timer/back.png");
  d.leftDialFile = QStringLiteral("assets/images/progressBar/timer/left.png");
  d.rightDialFile = QStringLiteral("assets/images/progressBar/timer/right.png");
  d.backColor = COLORS.lightSkin;
  d.frontColor = COLORS.red;
  t->dial = percentageDial::create(t, d);

  t->ring = new Image(t, QStringLiteral("assets/images/lesson_btn_outlineR.png"), Folder::Resource, 60, 60);
  t->ring->setPosition(0, 0);

  TextOptions to;
  to.font = app().FONT3;
  to.fontSize = 45;
  to.align = Align::Center;
  t->text = new Text(t, to);
  Color c = COLORS.graySkin;
  t->text->setTextColor(c);
  t->text->setAlpha(0.9);
  t->text->setPosition(0, 0);

  g_current = t;
  return t;
}

TimerDial::~TimerDial() {
  // The question timer goes with its screen, and its timer with it.
  timer::cancel(timer_);
}

void TimerDial::start() {
  timer::cancel(timer_);
  dial->setPercent(0);
  secondsLeft_ = 10;
  elapsedPercent_ = 0;
  text->setText(QString::number(secondsLeft_));
  QPointer<TimerDial> self(this);
  timer_ = timer::performWithDelay(
      1000,
      [self](const TimerEvent&) {
        if (self) self->tick();
      },
      utils::scoresPerQuestion);
}

// After the third tick, 7 seconds are left and the dial stands at 30 percent. The callback comes
// last, so the text already reads 0 and the dial 100 percent when it runs.
void TimerDial::tick() {
  elapsedPercent_ += 10;
  secondsLeft_ -= 1;
  text->setText(QString::number(secondsLeft_));
  dial->setPercent(elapsedPercent_);
  if (secondsLeft_ <= 0 && options_.callBack) options_.callBack();
}

void TimerDial::pause() {
  if (timer_) timer::pause(timer_);
}

void TimerDial::resume() {
  if (timer_) timer::resume(timer_);
}

void TimerDial::stop() {
  if (timer_) timer::cancel(timer_);
}

// A dial not yet started answers 10, its initial value, and a stopped one keeps the number it had.
int currentTimerCount() { return g_current ? g_current->secondsLeft() : 0; }
TimerDial* current() { return g_current; }

}  // namespace varnelle::timerDial
