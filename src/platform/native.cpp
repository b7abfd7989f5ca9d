/*
 * Keeps a QLineEdit over the stage's view in step with a display object, and turns what the user
 * does in it into "userInput" events. Changes of position, visibility, font and margins end in
 * place(), which works out the widget's state afresh from the stored values and the view's
 * transform. A field built while no Runtime exists has no widget, and most of its setters then do
 * nothing. Fields are made through newTextField, which prefers an installed factory.
 */
#include "platform/native.h"

#include <QApplication>
#include <QGraphicsView>
#include <QLineEdit>

#include "platform/runtime.h"

namespace platform {

TextField::TextField(Group* parent, const TextFieldOptions& o) : DisplayObject(parent) {
  width_ = o.width;
  height_ = o.height;
  fill_ = Paint::none();
  setPos(o.x, o.y);
  // Without this flag Qt does not report scene position changes to itemChange, and a move would
  // reach the widget only at the next frame.
  setFlag(QGraphicsItem::ItemSendsScenePositionChanges, true);
  if (Runtime::exists()) {
    edit_ = new QLineEdit(Runtime::instance().view()->viewport());
    edit_->setFrame(false);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    // textEdited fires for the user's edits but not for setText, so text set by code sends no
    // event. lastText_ supplies the text before the edit, which the signal does not carry.
    QObject::connect(edit_, &QLineEdit::textEdited, this, [this](const QString& t) {
      const QString old = lastText_;
      lastText_ = t;
      emitInput(InputPhase::Editing, old, t);
    });
    QObject::connect(edit_, &QLineEdit::returnPressed, this, [this] { emitInput(InputPhase::Submitted); });
    // An empty field shows its placeholder, which may have a font of its own.
    QObject::connect(edit_, &QLineEdit::textChanged, this, [this] { place(); });
    edit_->installEventFilter(this);
    editObject_ = edit_.data();
    // The item is not told when the view's scale changes, so the widget is also placed on every
    // frame.
    frameListener_ = Runtime::instance().addFrameListener([this](double) { place(); });
    place();
  }
}

// The listener captures this, so it must go before the field does. The widget is the viewport's
// child and may already be deleted; edit_ is then null and the delete does nothing.
TextField::~TextField() {
  if (Runtime::exists() && frameListener_) Runtime::instance().removeFrameListener(frameListener_);
  delete edit_.data();
}

QVariant TextField::itemChange(GraphicsItemChange change, const QVariant& value) {
  if (change == ItemScenePositionHasChanged || change == ItemVisibleHasChanged) place();
  return DisplayObject::itemChange(change, value);
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editObject_) {
    // A widget being destroyed is no longer a QLineEdit, yet its focus still goes (and is
    // heard): from here on the field answers from what it last knew of it.
    if (!edit_.isNull() && !qobject_cast<QLineEdit*>(watched)) edit_.clear();
    if (event->type() == QEvent::FocusIn) emitInput(InputPhase::Began);
    if (event->type() == QEvent::FocusOut) emitInput(InputPhase::Ended);
  }
  return DisplayObject::eventFilter(watched, event);
}

// Runs on every frame, so geometry, margins, font and visibility are each compared first and set
// only when they differ.
void TextField::place() {
  if (!edit_ || !Runtime::exists()) return;
  const bool shown = nativeVisible_ && !removed() && scene() && isShown(this);
  const QRectF cr = contentBounds();
  edit_->setProperty("contentRect", cr);
  edit_->setProperty("platformShown", shown);
  QGraphicsView* v = Runtime::instance().view();
  const QRect vr = v->mapFromScene(cr).boundingRect();
  if (edit_->geometry() != vr) edit_->setGeometry(vr);
  // Keep the font at the same content size whatever the window's scale.
  const double k = v->transform().m11();
  // Until setFontName stores a size this reads as 0, and the widget keeps the font it has.
  const double size = edit_->property("contentFontSize").toDouble();
  const QMargins margins(int(std::lround(marginLeft_ * k)), 0, int(std::lround(marginRight_ * k)), 0);
  if (edit_->textMargins() != margins) edit_->setTextMargins(margins);
  if (size > 0) {
    const QString& family = edit_->text().isEmpty() && !placeholderFamily_.isEmpty() ? placeholderFamily_ : family_;
    // The stage's own texts' font, hinting and all, so that a field's text looks as they do.
    // At the stage's size to the part of a pixel: a whole-pixel size draws it a little larger
    // or smaller than the stage's texts at most scales.
    QFont f = Text::makeFont(family, size);
    // Content size times scale gives pixels, and 72 / dpi turns those into points: size 20 at
    // scale 1.5 and 96 dpi is 30 pixels, or 22.5 points. The floor of 0.5 is there because Qt
    // refuses point sizes of zero or less.
    f.setPointSizeF(std::max(0.5, size * k * 72.0 / edit_->logicalDpiY()));
    if (edit_->font() != f) edit_->setFont(f);
  }
  // isHidden, not isVisible: a field of a window that is not shown is never "visible".
  if (edit_->isHidden() == shown) edit_->setVisible(shown);
}

// Once the widget is gone, the last known text still answers; a field that never had a widget
// gives an empty string.
QString TextField::text() const { return edit_ ? edit_->text() : editObject_ ? lastText_ : QString(); }

void TextField::setText(const QString& t) {
  // Recorded here too, so that the user's next edit reports this text as oldText.
  lastText_ = t;
  if (edit_) edit_->setText(t);
}

void TextField::setPlaceholder(const QString& p) {
  if (edit_) edit_->setPlaceholderText(p);
}

QString TextField::placeholder() const { return edit_ ? edit_->placeholderText() : QString(); }

void TextField::setSecure(bool on) {
  if (edit_) edit_->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

bool TextField::isSecure() const { return edit_ && edit_->echoMode() == QLineEdit::Password; }

void TextField::setFontName(const QString& family, double size) {
  if (!edit_) return;
  family_ = family;
  // The size stays in content units on the widget; place() scales it.
  edit_->setProperty("contentFontSize", size);
  place();
}

void TextField::setTextColor(const Color& c) {
  if (!edit_) return;
  QPalette pal = edit_->palette();
  pal.setColor(QPalette::Text, c.toQColor());
  edit_->setPalette(pal);
}

// The family applies only while the field is empty, and an empty family falls back to the text's
// own.
void TextField::setPlaceholderStyle(const QString& family, const Color& c) {
  if (!edit_) return;
  placeholderFamily_ = family;
  QPalette pal = edit_->palette();
  pal.setColor(QPalette::PlaceholderText, c.toQColor());
  edit_->setPalette(pal);
  place();
}

void TextField::setAlign(Align align) {
  if (!edit_) return;
  edit_->setAlignment(align == Align::Center  ? Qt::AlignCenter
                      : align == Align::Right ? (Qt::AlignRight | Qt::AlignVCenter)
                                              : (Qt::AlignLeft | Qt::AlignVCenter));
}

// Kept in content units even without a widget; at scale 1.5 a margin of 10 becomes 15 pixels.
void TextField::setTextMargins(double left, double right) {
  marginLeft_ = left;
  marginRight_ = right;
  place();
}

void TextField::setEditable(bool on) {
  if (edit_) edit_->setReadOnly(!on);
}

bool TextField::isEditable() const { return edit_ && !edit_->isReadOnly(); }

void TextField::setHasBackground(bool on) {
  if (!edit_) return;
  edit_->setStyleSheet(on ? QString() : QStringLiteral("QLineEdit { background: transparent; border: none; }"));
}

void TextField::setNativeVisible(bool on) {
  // Only one of the conditions: place() also needs the object to be in a scene, not removed, and
  // shown.
  nativeVisible_ = on;
  place();
}

// The focus events this causes pass through eventFilter, so focus moved by code is also reported
// as began or ended.
void TextField::setKeyboardFocus(bool on) {
  if (!edit_) return;
  if (on) {
    if (!edit_->hasFocus()) edit_->setFocus();
  } else if (edit_->hasFocus()) {
    edit_->clearFocus();
  }
}

bool TextField::hasKeyboardFocus() const { return edit_ && edit_->hasFocus(); }

void TextField::emitInput(InputPhase phase, const QString& oldText, const QString& newText) {
  Event e;
  e.name = QStringLiteral("userInput");
  e.inputPhase = phase;
  e.target = this;
  e.data.insert(QStringLiteral("text"), text());
  if (phase == InputPhase::Editing) {
    e.data.insert(QStringLiteral("oldText"), oldText);
    // Only text added at the end is singled out: "ab" to "abc" gives "c", while "ab" to "axb"
    // gives the whole "axb", and so does a deletion with what remains.
    e.data.insert(QStringLiteral("newCharacters"), newText.startsWith(oldText) ? newText.mid(oldText.size()) : newText);
  }
  dispatchEvent(e);
}

namespace native {
namespace {
TextFieldFactory& factory() {
  static TextFieldFactory f;
  return f;
}
}  // namespace

TextField* newNativeTextField(Group* parent, const TextFieldOptions& options) { return new TextField(parent, options); }

TextField* newTextField(Group* parent, const TextFieldOptions& options) {
  // A factory that wants the platform's own field must call newNativeTextField, as calling
  // newTextField would come straight back to it.
  if (factory()) return factory()(parent, options);
  return newNativeTextField(parent, options);
}

void setTextFieldFactory(TextFieldFactory f) { factory() = std::move(f); }

void clearKeyboardFocus() {
  // Acts on whichever of the application's widgets has the focus, text field or not; with none
  // focused it does nothing.
  if (QWidget* w = QApplication::focusWidget()) w->clearFocus();
}

}  // namespace native
}  // namespace platform
