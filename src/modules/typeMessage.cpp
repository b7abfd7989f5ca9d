#include "modules/typeMessage.h"

#include "app.h"
#include "platform/log.h"
#include "platform/native.h"
#include "platform/runtime.h"
#include "utilities/skylet.h"
#include "utilities/CircledAvatar.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"
#include "utilities/newButton.h"
#include "utilities/textField.h"
#include "utilities/utils.h"

namespace varnelle::typeMessage {
using namespace platform;

namespace {
QPointer<Editor> g_editor;
constexpr double kFieldDelayMs = 200;
}  // namespace

int bytesLeft(const QString& text) { return kLimitBytes - int(text.toUtf8().size()); }

Edit afterEdit(const QString& typed, const QString& lastWithin) {
  if (bytesLeft(typed) < 0) return {lastWithin, bytesLeft(lastWithin), true};
  return {typed, bytesLeft(typed), false};
}

Editor* Editor::current() { return g_editor && !g_editor->closed_ ? g_editor.data() : nullptr; }

Editor* Editor::create(const Options& options) {
  if (Editor* open = current()) open->close();
  auto* e = new Editor(Runtime::instance().stage());
  e->options_ = options;
  e->lastWithin_ = options.text.value_or(QString());
  if (bytesLeft(e->lastWithin_) < 0) e->lastWithin_.clear();
  g_editor = e;
  e->build();
  return e;
}

Editor::~Editor() { timer::cancel(fieldTimer_); }

void Editor::build() {
  const AppState& a = app();
  name = QStringLiteral("typeMessage");
  PixmapObject* shot = utils::screenShotWithEffect(QStringLiteral("blurGaussian"));
  insert(shot);
  auto* white = new Rect(this, a.w, a.h, a.W, a.H);
  white->setFill(Color{1, 1, 1, 0.8});
  utils::makeItModal(white);

  QPointer<Editor> self(this);
  NavBar::Options no;
  no.title = QStringLiteral("Type your Message");
  no.button.hide = true;
  // The back key cancels.
  no.button.onRelease = [self](Event&) {
    if (self) self->cancel();
    return true;
  };
  navBar = NavBar::create(this, no);

  auto labelButton = [this](const QString& id, const QString& label, double x, std::function<void()> action) {
    newButton::Options bo;
    bo.id = id;
    bo.label = label;
    bo.isLableButton = true;
    bo.fontSize = 15;
    bo.width = 70;
    bo.height = 30;
    bo.onRelease = [action](Event&) {
      action();
      return true;
    };
    newButton::Button* b = newButton::create(this, bo);
    b->setPosition(x, navBar->height() / 2);
  };
  labelButton(QStringLiteral("cancel"), QStringLiteral("Cancel"), 38, [self] {
    if (self) self->cancel();
  });
  labelButton(QStringLiteral("done"), QStringLiteral("Done"), a.W - 38, [self] {
    if (self) self->done();
  });

  CircledAvatar::Options ao;
  CircledAvatar::PhotoOptions po;
  po.scale = 0.35;
  const QJsonObject image = a.parse->getUserImage();
  po.fileURL = image.value(QLatin1String("url")).toString();
  po.photoName = image.value(QLatin1String("name")).toString(QStringLiteral("guest"));
  po.photoTag = a.parse->getUserPhotoTag();
  CircledAvatar* avatar = CircledAvatar::create(this, ao, po);
  avatar->setPosition(30, navBar->height() + 40);

  fieldTimer_ = timer::after(kFieldDelayMs, [self] {
    if (self && !self->closed_) self->buildField();
  });
}

void Editor::buildField() {
  const AppState& a = app();
  const double x = 60 + (a.W - 70) / 2;
  const double y = navBar->height() + 40;
  TextFieldBackground bo;
  bo.x = x;
  bo.y = y;
  bo.width = a.W - 70;
  bo.height = 30;
  TextFieldSettings fs;
  fs.font = a.FONT1;
  fs.x = x;
  field = newTextField(this, bo, fs);
  const QJsonObject to = options_.params.value(QLatin1String("player2")).toObject();
  field->setPlaceholder(
      QStringLiteral("Say somthing to %1").arg(to.value(QLatin1String("name")).toString(QStringLiteral("Opponent Name"))));
  field->setText(lastWithin_);
  QPointer<Editor> self(this);
  field->addEventListener(QStringLiteral("userInput"), [self](Event& e) {
    if (self) self->onInput(e);
    return true;
  });
  field->setKeyboardFocus(true);

  TextOptions co;
  co.text = QString::number(bytesLeft(lastWithin_));
  co.font = a.FONT1;
  co.fontSize = 15;
  co.x = x;
  co.y = y + 30;
  counter = new Text(this, co);
  counter->setTextColor(COLORS.red);
  counter->setAlpha(0.5);
}

void Editor::onInput(Event& e) {
  if (!field) return;
  switch (e.inputPhase) {
    case InputPhase::Editing: {
      const Edit edit = afterEdit(field->text(), lastWithin_);
      if (edit.undone) {
        field->setText(edit.text);
        return;  // the counter keeps its value
      }
      lastWithin_ = edit.text;
      if (counter) counter->setText(QString::number(edit.left));
      break;
    }
    case InputPhase::Ended:
    case InputPhase::Submitted:
      native::clearKeyboardFocus();
      break;
    default:
      break;
  }
}

void Editor::done() {
  if (closed_) return;
  // The field may hold an edit whose event has not come yet; only a text within the limit counts.
  const QString typed = field ? afterEdit(field->text(), lastWithin_).text : lastWithin_;
  auto callBack = options_.callBack;
  close();
  if (!callBack) return;
  if (utils::trimString(typed).isEmpty())
    callBack(std::nullopt);
  else
    callBack(typed);
}

void Editor::cancel() {
  if (closed_) return;
  auto onCancel = options_.onCancel;
  close();
  if (onCancel) onCancel();
}

void Editor::close() {
  closed_ = true;
  timer::cancel(fieldTimer_);
  if (field) field->disable();
  native::clearKeyboardFocus();
  removeSelf();
}

}  // namespace varnelle::typeMessage
