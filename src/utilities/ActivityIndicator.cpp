/*
 * Draws a spinner, a full-screen busy overlay around one such spinner, and a heading with a
 * message that fades in and out. The spinner keeps turning because each finished tween starts the
 * next. The overlay goes onto the stage hidden, and play and stop switch its backdrop, panel,
 * spinner and text line together. Each real stop emits a signal, from which whenStopped works out
 * whether the overlay has stopped for good or was merely handed on.
 */
#include "utilities/ActivityIndicator.h"

#include "app.h"
#include "platform/runtime.h"
#include "utilities/colors.h"

namespace varnelle {
using namespace platform;

Spinner::Spinner(Group* parent) : Group(parent) {}

void Spinner::play(double x, double y) {
  playing_ = true;
  if (animation_) animation_->removeSelf();
  animation_ = new Image(this, QStringLiteral("assets/images/activityIndicator.png"), Folder::Resource, 74, 74);
  animation_->setPosition(x, y);
  turn();
  toFront();
}

void Spinner::stop() {
  if (!playing_) return;
  playing_ = false;
  if (animation_) animation_->removeSelf();
  animation_ = nullptr;
}

// Scales the present picture only. Since play makes a new one at full size, this has to come after
// play.
void Spinner::resize(double factor) {
  if (animation_) animation_->setScales(factor, factor);
}

void Spinner::turn() {
  if (!animation_) return;
  // One step of 15 degrees a frame, for as long as the picture exists.
  Tween t;
  // Counts on from the present angle, so 24 steps make a full turn and the value is not wrapped at
  // 360.
  t.rotation = animation_->rotation() + 15;
  t.time = 1;
  t.easing = Easing::InOutCubic;
  QPointer<Spinner> self(this);
  QPointer<Image> pic = animation_;
  t.onComplete = [self, pic](DisplayObject*) {
    // After stop or a new play the pointer no longer matches, and the old chain ends here.
    // Otherwise it would go on beside the new one and turn the new picture twice as fast.
    if (self && pic && self->animation_ == pic) self->turn();
  };
  transition::to(animation_, t);
}

Spinner* ActivityIndicator::newSpinner(Group* parent) { return new Spinner(parent); }

Spinner* ActivityIndicator::newSmall(Group* parent) {
  auto* s = new Spinner(parent);
  s->setScales(0.5, 0.5);
  return s;
}

ActivityIndicator* ActivityIndicator::newBig(const BusyOverlayOptions& options) {
  return new ActivityIndicator(options);
}

ActivityIndicator::ActivityIndicator(const BusyOverlayOptions& options) : Group(nullptr), options_(options) {
  const AppState& a = app();
  name = QStringLiteral("activityIndicator");
  Runtime::instance().stage()->insert(this);
  rect_ = new Rect(this, a.w, a.h, a.W, a.H);
  rect_->setFill(Color(0, 0, 0));
  rect_->setAlpha(0);
  // Reports the event as handled only while the overlay plays, which keeps touches from what lies
  // beneath.
  rect_->addEventListener(QStringLiteral("touch"), [this](Event&) { return playing_; });
  rect_->addEventListener(QStringLiteral("tap"), [this](Event&) { return playing_; });
  panel_ = new Image(this, QStringLiteral("assets/images/loading-bg.png"), Folder::Resource, 100, 100);
  panel_->setPosition(a.w, a.h);
  panel_->hide();
  spinner_ = new Spinner(this);
  spinner_->setPosition(a.w, a.h);
  TextOptions to;
  to.text = options.text;
  to.font = options.font.isEmpty() ? a.FONT3 : options.font;
  to.fontSize = options.fontSize;
  to.x = a.w;
  to.y = a.h + 45;
  text_ = new Text(this, to);
  text_->setTextColor(COLORS.red);
  text_->hide();
}

void ActivityIndicator::play() { play(options_.enableText, options_.text); }

void ActivityIndicator::play(bool enableText, const QString& text) {
  // A restart goes through stop, which resets panel and text but also emits stopped, although the
  // overlay plays on at once.
  if (playing_) stop();
  // The position is relative to the spinner group, which already stands at a.w, a.h.
  spinner_->play(0, 0);
  playing_ = true;
  rect_->setAlpha(0.5);
  rect_->setHitTestable(true);
  panel_->show();
  toFront();
  if (enableText) {
    setText(text);
    spinner_->resize(0.8);
    panel_->setWidth(120);
    // The wider, lowered panel makes room for the text line, which sits 45 below app().h.
    panel_->setY(app().h + 10);
    text_->show();
  }
}

void ActivityIndicator::stop() {
  // A stop while idle emits nothing.
  if (!playing_) return;
  panel_->setWidth(100);
  panel_->setY(app().h);
  spinner_->stop();
  // Cleared before the signal goes out, so that a slot asking isPlaying gets false.
  playing_ = false;
  panel_->hide();
  rect_->setAlpha(0);
  rect_->setHitTestable(false);
  text_->hide();
  emit stopped();
}

void ActivityIndicator::whenStopped(QObject* context, std::function<void()> then) {
  if (!playing_) {
    then();
    return;
  }
  QPointer<QObject> owner(context);
  QPointer<ActivityIndicator> self(this);
  connect(
      this, &ActivityIndicator::stopped, context,
      [self, owner, then] {
        // The slot runs inside stop, where the caller may be about to play again, so the check
        // waits until that event is over. If the overlay plays by then, a new wait begins.
        Runtime::instance().callLater([self, owner, then] {
          if (!owner || !self) return;
          if (self->isPlaying())
            self->whenStopped(owner, then);
          else
            then();
        });
      },
      Qt::SingleShotConnection);
}

void ActivityIndicator::setText(const QString& text) {
  text_->setText(text);
  text_->show();
  // Smaller one point at a time until the line fits; never larger again.
  while (text_->width() > 120 && text_->fontSize() > 1) text_->setFontSize(text_->fontSize() - 1);
}

// ---------------------------------------------------------------------------

InformationTextPart InformationText::heading(const QString& text) {
  InformationTextPart p;
  p.given = true;
  p.text = text;
  p.font = app().FONT2;
  p.fontSize = 24;
  return p;
}

InformationTextPart InformationText::message(const QString& text) {
  InformationTextPart p;
  p.given = true;
  p.text = text;
  p.font = app().FONT1;
  p.fontSize = 18;
  return p;
}

InformationText::InformationText(Group* parent) : Group(parent) {}

InformationText* InformationText::create(Group* parent, InformationTextPart heading, InformationTextPart message) {
  const AppState& a = app();
  auto* it = new InformationText(parent);
  auto make = [&](const InformationTextPart& p, const QString& defFont, double defSize) {
    TextOptions o;
    o.text = p.text;
    o.width = p.width > 0 ? p.width : a.W;
    o.font = p.font.isEmpty() ? defFont : p.font;
    // A size of 0 stands for the default, as do a width of 0 and an empty font.
    o.fontSize = p.fontSize > 0 ? p.fontSize : defSize;
    o.align = p.align;
    o.x = a.w;
    o.y = a.h;
    return new Text(it, o);
  };
  // The message is made first because the heading is placed by its measured height.
  if (message.given) {
    it->message_ = make(message, a.FONT1, 18);
    // The message is always in the palette's red.
    it->message_->setTextColor(COLORS.red);
  }
  if (heading.given) {
    it->heading_ = make(heading, a.FONT2, 24);
    it->heading_->setTextColor(heading.color);
    if (it->message_) {
      const double messageTop = it->message_->y() - it->message_->height() / 2;
      // With a message 20 high at y 240, its top is 230. A heading 30 high then goes to y 206 and
      // ends at 221, leaving a gap of 9.
      it->heading_->setY(messageTop - 0.8 * it->heading_->height());
    }
  }
  // Starts out transparent, so nothing is seen until show is called.
  it->setAlpha(0);
  return it;
}

void InformationText::cancelTrans() { transition::cancel(fade_); }

void InformationText::show(double time) {
  // Ends a fade still under way, so that two tweens do not pull alpha in opposite directions.
  cancelTrans();
  Tween t;
  t.alpha = 1;
  t.time = time;
  fade_ = transition::to(this, t);
}

// Only fades the text out; the object stays in its parent and can be shown again.
void InformationText::hide(double time) {
  cancelTrans();
  Tween t;
  t.alpha = 0;
  t.time = time;
  fade_ = transition::to(this, t);
}

}  // namespace varnelle
