#include "utilities/Counter.h"

#include "app.h"
#include "platform/log.h"
#include "utilities/utilsScreen.h"

namespace varnelle {
using namespace platform;

Counter* Counter::create(Group* parent, const Options& options) {
  const AppState& a = app();
  auto* c = new Counter(parent);
  c->name = QStringLiteral("counter");
  c->options_ = options;
  if (!c->options_.onComplete) print(QStringLiteral("Counter: onComplete is required"));

  // Invisible, but it takes and swallows every touch.
  c->blocker = new Rect(c, 0, 0, a.W, a.H);
  c->blocker->setAlpha(0);
  c->blocker->setHitTestable(true);
  utils::makeItModal(c->blocker);

  TextOptions to;
  to.text = QStringLiteral("3");
  to.font = a.FONT3;
  to.fontSize = 0.7 * a.W;
  to.align = Align::Center;
  c->text = new Text(c, to);
  c->text->setTextColor(Color(1, 1, 1));
  c->text->setPosition(0, 0);
  c->text->setScales(0.01, 0.01);

  QPointer<Counter> self(c);
  if (options.back) {
    c->backTimer_ = timer::after(a.TransitionTime, [self] {
      if (!self || self->finished_) return;
      PixmapObject* copy = utils::screenShotWithEffect(QStringLiteral("blurGaussian"));
      self->insert(copy);
      copy->setPosition(0, 0);
      self->blurred = copy;
      self->shade = new Rect(self, 0, 0, app().W, app().H);
      self->shade->setFill(Color(0, 0, 0, 0.5));
      // Behind the count text, above the touch blocker.
      self->text->toFront();
    });
  }
  c->tickTimer_ = timer::performWithDelay(
      1000,
      [self](const TimerEvent& e) {
        if (self) self->showCount(e.count);
      },
      4);
  return c;
}

Counter::~Counter() { stopAll(); }

void Counter::showCount(int tick) {
  static const char* const counts[] = {"3", "2", "1", "GO"};
  if (tick < 1 || tick > 4) return;
  transition::cancel(tween_);
  text->setText(QString::fromLatin1(counts[tick - 1]));
  // The previous tick's fade left the text at alpha 0 and scale 0. Growing and fading take 800 ms
  // together, so a step is over before the next tick at 1000 ms.
  text->setAlpha(1);
  QPointer<Counter> self(this);
  Tween grow;
  grow.xScale = 1;
  grow.yScale = 1;
  grow.time = 400;
  grow.easing = Easing::OutElastic;
  grow.onComplete = [self, tick](DisplayObject*) {
    if (!self) return;
    Tween fade;
    fade.alpha = 0;
    fade.xScale = 0;
    fade.yScale = 0;
    fade.time = 400;
    if (tick == 4)
      fade.onComplete = [self](DisplayObject*) {
        if (!self || self->finished_) return;
        // Set before the callback runs, so a cancel made from inside onComplete returns at once.
        // The callback comes last, as nothing here needs the counter afterwards.
        self->finished_ = true;
        self->hide();
        if (self->options_.onComplete) self->options_.onComplete();
      };
    // tween_ passes from the grow to the fade, so stopAll cancels whichever of them is running.
    self->tween_ = transition::to(self->text, fade);
  };
  tween_ = transition::to(text, grow);
}

void Counter::stopAll() {
  timer::cancel(backTimer_);
  timer::cancel(tickTimer_);
  transition::cancel(tween_);
}

void Counter::cancel() {
  if (finished_) return;
  finished_ = true;
  stopAll();
  hide();
}

}  // namespace varnelle
