#pragma once
// Native services: text fields, opening URLs, device facts and the process signals.
#include <QLineEdit>
#include <QPointer>
#include <QString>

#include <any>
#include <functional>

#include "platform/display.h"

namespace platform {

struct TextFieldOptions {
  double x = 0, y = 0, width = 200, height = 30;  // centre and size in content units
  // Options that an installed factory reads; the platform's own constructor ignores them.
  std::any factoryOptions;
};

// A native text field. It lies above everything drawn on the stage and follows the
// position of its display object. It sends "userInput" events with the phases began,
// editing, submitted and ended.
class TextField : public DisplayObject {
  Q_OBJECT
 public:
  TextField(Group* parent, const TextFieldOptions& options);
  ~TextField() override;

  QString text() const;
  void setText(const QString& t);
  void setPlaceholder(const QString& p);
  QString placeholder() const;
  void setSecure(bool on);
  bool isSecure() const;
  void setFontName(const QString& family, double size);
  void setTextColor(const Color& c);
  // The placeholder's own font (at the field's size) and colour; without them it takes the
  // text's font and the platform's placeholder colour.
  void setPlaceholderStyle(const QString& family, const Color& c);
  void setAlign(Align align);
  // Room between the field's edges and its text, in content units.
  void setTextMargins(double left, double right);
  void setReturnKey(const QString& key) { returnKey_ = key; }
  QString returnKey() const { return returnKey_; }
  void setInputType(const QString& type) { inputType_ = type; }
  QString inputType() const { return inputType_; }
  void setEditable(bool on);
  bool isEditable() const;
  void setHasBackground(bool on);
  void setNativeVisible(bool on);
  bool nativeVisible() const { return nativeVisible_; }
  void setKeyboardFocus(bool on);
  bool hasKeyboardFocus() const;
  QString textContent() const override { return text().isEmpty() ? placeholder() : text(); }

  QLineEdit* widget() const { return edit_; }

 protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void draw(QPainter*) override {}

 private:
  void place();
  void emitInput(InputPhase phase, const QString& oldText = QString(), const QString& newText = QString());
  QPointer<QLineEdit> edit_;
  // The same widget as a plain QObject, to tell its events apart: it still sends some while
  // it is being destroyed, when it is no longer a QLineEdit and edit_ must not be read.
  const QObject* editObject_ = nullptr;
  QString returnKey_ = QStringLiteral("done");
  QString inputType_ = QStringLiteral("default");
  bool nativeVisible_ = true;
  double marginLeft_ = 0, marginRight_ = 0;
  QString family_, placeholderFamily_;
  int frameListener_ = 0;
  QString lastText_;
};

namespace native {

// The text-field constructor. The app may put its own factory in its place.
using TextFieldFactory = std::function<TextField*(Group* parent, const TextFieldOptions& options)>;
TextField* newTextField(Group* parent, const TextFieldOptions& options);
void setTextFieldFactory(TextFieldFactory factory);
TextField* newNativeTextField(Group* parent, const TextFieldOptions& options);  // the platform's own

// Opens a URL in the system. Returns whether it could be handed on.
bool openURL(const QString& url);
// Hands the keyboard focus away from every field.
void clearKeyboardFocus();

// The system's requests to stop the process (SIGTERM and SIGINT) end the app through its
// normal exit.
void installSignalHandlers();

}  // namespace native
}  // namespace platform
