/*
 * Builds a modal layer for typing one short message and hands the result to the caller's
 * callbacks. create() puts up the blurred backdrop, the bar and the buttons at once, and a timer
 * adds the field and its counter a little later. Each edit passes through afterEdit, with
 * lastText_ as the text to fall back on. done() and cancel() both end in close(), whose closed_
 * flag lets only the first of them report. g_current holds the one open editor.
 */
#include "modules/typeMessage.h"

#include "app.h"
#include "modules/friendRows.h"
#include "platform/native.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"
#include "utilities/newButton.h"
#include "utilities/utils.h"

namespace varnelle::typeMessage {
using namespace platform;

namespace {
constexpr double kBarHeight = 37;
constexpr double kFieldDelay = 200;
QPointer<Editor> g_current;

int bytesOf(const QString& text) { return int(text.toUtf8().size()); }
}  // namespace

int bytesLeft(const QString& text) { return kLimit - bytesOf(text); }

// The limit itself is allowed: 25 two-byte characters make 50 bytes, leave 0 and are kept. One
// more letter gives -1, so lastWithin comes back with its own count.
Edit afterEdit(const QString& typed, const QString& lastWithin) {
  if (bytesLeft(typed) < 0) return {lastWithin, bytesLeft(lastWithin), true};
  return {typed, bytesLeft(typed), false};
}

QString addresseeName(const QVariantMap& params) {
  // A missing `player2` becomes an empty map and a missing name an empty string, so the one test
  // below covers both.
  const QString name = params.value(QStringLiteral("player2")).toMap().value(QStringLiteral("name")).toString();
  return name.isEmpty() ? QStringLiteral("Opponent Name") : name;
}

Editor* current() { return g_current; }

Editor* create(Group* parent, const Options& options) {
  // The earlier editor is cancelled, not just removed, so its onCancel runs before the new one is
  // built.
  if (g_current) g_current->cancel();
  const AppState& a = app();
  auto* e = new Editor(parent);
  e->name = QStringLiteral("typeMessage");
  e->options_ = options;
  e->lastText_ = options.text.value_or(QString());
  g_current = e;

  PixmapObject* capture = utils::screenShotWithEffect(QStringLiteral("blurGaussian"));
  e->insert(capture);
  capture->setPosition(a.w, a.h);
  auto* cover = new Rect(e, a.w, a.h, a.W, a.H);
  cover->setFill(Color(1, 1, 1));
  cover->setAlpha(0.8);
  cover->setHitTestable(true);
  utils::makeItModal(cover);

  // The bar's back button is hidden: the back key cancels.
  QPointer<Editor> self(e);
  NavBar::Options no;
  no.title = QStringLiteral("Type your Message");
  no.button.hide = true;
  no.button.onRelease = [self](Event&) {
    if (self) self->cancel();
    return true;
  };
  e->bar = NavBar::create(e, no);
  const struct {
    const char* label;
    double x;
    bool isDone;
  } buttons[] = {{"Cancel", 30, false}, {"Done", a.W - 30, true}};
  for (const auto& b : buttons) {
    newButton::Options bo;
    bo.id = QString::fromLatin1(b.label).toLower();
    bo.label = QString::fromLatin1(b.label);
    bo.isLableButton = true;
    bo.fontSize = 15;
    bo.width = 56;
    bo.height = kBarHeight - 6;
    // Copied out of the table, because the handler runs long after the loop's `b` has gone.
    const bool isDone = b.isDone;
    bo.onRelease = [self, isDone](Event&) {
      if (self) isDone ? self->done() : self->cancel();
      return true;
    };
    newButton::create(e, bo)->setPosition(b.x, kBarHeight / 2);
  }

  CircledAvatar* avatar = friendRows::newAvatar(e, friendRows::ownPicture());
  avatar->setPosition(35, kBarHeight + 40);

  e->fieldTimer_ = timer::performWithDelay(kFieldDelay, [self](const TimerEvent&) {
    if (self) self->buildField();
  });
  return e;
}

void Editor::buildField() {
  const AppState& a = app();
  const double y = kBarHeight + 40;
  TextFieldBackground bo;
  // Half the width is added to the left edge at 70: with a.W at 320 the field is 240 wide, centred
  // on 190, and ends at 310.
  bo.x = 70 + (a.W - 80) / 2;
  bo.y = y;
  bo.width = a.W - 80;
  TextFieldSettings so;
  so.font = a.FONT1;
  so.x = bo.x;
  field = newTextField(this, bo, so);
  field->name = QStringLiteral("messageField");
  field->setPlaceholder(QStringLiteral("Say somthing to %1").arg(utils::isolate(addresseeName(options_.params))));
  // An initial text past the limit is cut back to it, never inside a character.
  QString text = options_.text.value_or(QString());
  while (bytesOf(text) > kLimit) text.chop(text.back().isLowSurrogate() ? 2 : 1);
  // onInput restores this text after an edit that is too long, so it has to be the shortened one.
  lastText_ = text;
  field->setText(text);
  QPointer<Editor> self(this);
  field->addEventListener(QStringLiteral("userInput"), [self](Event& e) {
    if (self) self->onInput(e);
    return true;
  });
  field->setKeyboardFocus(true);

  TextOptions to;
  to.text = QString::number(bytesLeft(text));
  to.font = a.FONT1;
  to.fontSize = 15;
  to.align = Align::Right;
  counter = new Text(this, to);
  counter->name = QStringLiteral("messageCounter");
  counter->setTextColor(COLORS.red);
  counter->setAlpha(0.5);
  // Anchored at its right end, the number keeps its distance from the edge when it goes from two
  // digits to one.
  counter->setAnchor(1, 0.5);
  counter->setPosition(a.W - 12, y + 30);
}

void Editor::onInput(Event& e) {
  switch (e.inputPhase) {
    case InputPhase::Editing: {
      if (!field) return;
      // An edit past the limit is undone; the counter keeps the count of the text it restores.
      const Edit edit = afterEdit(field->text(), lastText_);
      if (edit.undone) {
        field->setText(edit.text);
        return;
      }
      lastText_ = edit.text;
      if (counter) counter->setText(QString::number(edit.left));
      return;
    }
    case InputPhase::Ended:
    case InputPhase::Submitted:
      // Leaving the field or pressing submit only puts the keyboard away; the message is delivered
      // by done() alone.
      native::clearKeyboardFocus();
      return;
    default:
      return;
  }
}

void Editor::done() {
  if (closed_) return;
  // Until the field is built, lastText_ stands in for it, so an early Done returns the initial
  // text.
  const QString text = field ? field->text() : lastText_;
  // The text and the callback are copied first, since close() removes the editor and its members
  // must not be used after that. Blanks around a message are kept; only a wholly blank one becomes
  // nullopt.
  const auto callBack = options_.callBack;
  close();
  if (callBack) callBack(utils::trimString(text).isEmpty() ? std::nullopt : std::optional<QString>(text));
}

void Editor::cancel() {
  if (closed_) return;
  const auto onCancel = options_.onCancel;
  close();
  if (onCancel) onCancel();
}

void Editor::close() {
  closed_ = true;
  // Stops a field from being built, and taking the keyboard, in an editor closed during the delay.
  utils::cancelTimer(fieldTimer_);
  if (field) field->setEditable(false);
  native::clearKeyboardFocus();
  if (g_current == this) g_current = nullptr;
  removeSelf();
}

// Covers an editor destroyed without close(), for example along with its parent; neither callback
// runs then.
Editor::~Editor() { utils::cancelTimer(fieldTimer_); }

}  // namespace varnelle::typeMessage
