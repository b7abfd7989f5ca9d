#include "utilities/CustomPopUp.h"

#include "platform/runtime.h"
#include "platform/timer.h"
#include "screenNames.h"
#include "utilities/AlertHost.h"
#include "utilities/colors.h"
#include "utilities/utilsScreen.h"

namespace varnelle {
using namespace platform;

namespace {
constexpr double kButtonWidth = PopupBackground::kWidth - 60;  // 200
constexpr double kButtonHeight = 24;
constexpr double kButtonPitch = 1.45 * kButtonHeight;  // 34.8
constexpr double kCheckBoxSize = 25;
// The message's size; the quote and the check box's label are a size smaller.
constexpr double kMessageSize = 14;

// The dialog that is closing, if any: a dialog that opens during its last milliseconds
// keeps what that one would give back, not its close, which goes with it.
QPointer<CustomPopUp> g_closing;
BackAction g_closingKept;
BackAction g_closingOwn;
// The dialog opened last.
QPointer<CustomPopUp> g_last;

struct PopUpRun {
  bool open = false;
};
bool& openFlag() { return app().featureState<PopUpRun>().open; }

// Cuts a wrapped text at a word and ends it with an ellipsis until it is at most
// maxHeight high; one line always stays.
void cutToHeight(Text* text, double maxHeight) {
  if (!text || text->height() <= maxHeight) return;
  const QString full = text->text();
  auto shortened = [&](int n) {
    QString s = full.left(n);
    const int space = s.lastIndexOf(QLatin1Char(' '));
    if (space > 0 && n < full.size()) s = s.left(space);
    return s.trimmed() + QChar(0x2026);
  };
  int lo = 0, hi = int(full.size());
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    text->setText(shortened(mid));
    if (text->height() <= maxHeight)
      lo = mid;
    else
      hi = mid - 1;
  }
  text->setText(shortened(std::max(lo, 1)));
}
}  // namespace

// --- The panel -------------------------------------------------------------------

PopupBackground::PopupBackground(Group* parent) : Group(parent) {
  shadow = new RoundedRect(this, 5, 5, kWidth, kWidth, 6);
  shadow->setFill(Color(0, 0, 0, 0.3));
  face = new RoundedRect(this, 0, 0, kWidth, kWidth, 6);
  face->setFill(Paint::gradient(COLORS.skin, COLORS.lightSkin, Direction::Down));
  face->setStroke(Color(COLORS.graySkin.r, COLORS.graySkin.g, COLORS.graySkin.b, 0.45), 1);
}

void PopupBackground::update(std::optional<double> height) {
  const double h = height.value_or(kWidth);
  shadow->setHeight(h);
  face->setHeight(h);
}

void PopupBackground::show() {
  transition::cancel(tween_);
  setAlpha(1);
  setScales(0.1, 0.1);
  Tween t;
  t.xScale = 1;
  t.yScale = 1;
  t.time = 250;
  t.easing = Easing::OutElastic;
  tween_ = transition::to(this, t);
}

void PopupBackground::hide(double time, std::function<void()> onComplete) {
  transition::cancel(tween_);
  Tween t;
  t.alpha = 0;
  t.xScale = 0;
  t.yScale = 0;
  t.time = time;
  if (onComplete) t.onComplete = [onComplete](DisplayObject*) { onComplete(); };
  tween_ = transition::to(this, t);
}

// --- The dialog ------------------------------------------------------------------

CustomPopUp::CustomPopUp(Group* parent) : Group(parent) { name = QStringLiteral("CustomPopUp"); }

CustomPopUp* CustomPopUp::create(const std::optional<QString>& title, const std::optional<QString>& message,
                                 const std::optional<QStringList>& buttonLabels, utils::AlertListener listener,
                                 const std::optional<QString>& quote,
                                 const std::optional<utils::AlertCheckBox>& checkBox) {
  auto* d = new CustomPopUp(Runtime::instance().stage());
  g_last = d;
  d->listener_ = std::move(listener);
  d->checkBox_ = checkBox;
  // The screen told when the dialog has closed: an overlay when one is up, else the screen.
  d->opener_ = composer::getSceneName(QStringLiteral("overlay")).isEmpty()
                   ? composer::currentScene()
                   : composer::getScene(composer::getSceneName(QStringLiteral("overlay")));
  d->borrowBackKey();
  d->buildPanel();
  d->buildTexts(title.value_or(QStringLiteral("Alert")),
                message.value_or(QStringLiteral("This is code generated text")));
  if (quote) d->buildQuote(*quote);
  if (checkBox) d->buildCheckBox(checkBox->text);
  // An empty list counts as none given.
  QStringList labels = buttonLabels.value_or(QStringList{});
  if (labels.isEmpty()) labels = QStringList{QStringLiteral("OK")};
  d->buildButtons(labels);
  d->layOut(int(labels.size()));
  d->popIn();
  return d;
}

void CustomPopUp::borrowBackKey() {
  AppState& a = app();
  // What the slot held goes back to it when the dialog closes. A dialog that is closing
  // still holds the slot: what it would give back is kept, not its own close.
  kept_ = a.globalBackButton;
  if (g_closing && kept_ == g_closingOwn) kept_ = g_closingKept;
  QPointer<CustomPopUp> self(this);
  ownClose_ = BackAction([self] {
    if (self) self->close(2, true);
  });
  a.globalBackButton = ownClose_;
}

void CustomPopUp::buildPanel() {
  const AppState& a = app();
  dim = new Rect(this, a.w, a.h, a.W, a.H);
  dim->setFill(Color(0, 0, 0, 0.5));
  // Nothing below the dialog takes a touch while it is open.
  modal = utils::newModalLayer(this);
  modal->enable();
  panel = new PopupBackground(this);
  panel->setPosition(a.w, a.h);
  panel->setScales(0.1, 0.1);
}

void CustomPopUp::buildTexts(const QString& title, const QString& message) {
  const AppState& a = app();
  const double pw = PopupBackground::kWidth;
  TextOptions to;
  to.text = title;
  to.font = a.FONT1;
  to.fontSize = 20;
  to.align = Align::Center;
  titleText = new EmbossedText(panel, to);
  titleText->setTextColor(COLORS.red);
  utils::stringFontSizeFromWidth(titleText, pw - 20);

  TextOptions mo;
  mo.text = message;
  mo.font = a.FONT1;
  mo.fontSize = kMessageSize;
  mo.width = pw - 20;
  mo.align = Align::Center;
  messageText = new EmbossedText(panel, mo);
  messageText->setTextColor(COLORS.red);
  // A lighter edge than the title's: small wrapped lines stay crisp.
  messageText->setEmbossColors(Color(1, 1, 1, 0.55), Color(0, 0, 0, 0.08));
}

void CustomPopUp::buildQuote(const QString& quote) {
  TextOptions qo;
  qo.text = quote;
  qo.font = app().FONT2;
  qo.fontSize = kMessageSize - 1;
  qo.width = 0.8 * PopupBackground::kWidth;
  qo.align = Align::Center;
  quoteText = new Text(panel, qo);
  quoteText->setTextColor(COLORS.red);
  quoteIcon = new Image(panel, QStringLiteral("assets/images/Chatting/message-icon.png"), Folder::Resource, 9, 7);
  quoteIcon->setTint(COLORS.blue);
}

void CustomPopUp::buildCheckBox(const QString& text) {
  checkBox = new RoundedRect(panel, 0, 0, kCheckBoxSize, kCheckBoxSize, 3);
  utils::showTickBox(checkBox, false);
  tick = new Image(panel, QStringLiteral("assets/images/SettingScreen/tick.png"), Folder::Resource, 52, 40);
  tick->hide();
  TextOptions co;
  co.text = text;
  co.font = app().FONT1;
  co.fontSize = kMessageSize - 1;
  // A label too long for the line beside the box wraps.
  const double room = PopupBackground::kWidth - 20 - kCheckBoxSize - 8;
  if (Text::measure(co.text, co.font, co.fontSize).width() > room) co.width = room;
  checkLabel = new Text(panel, co);
  checkLabel->setTextColor(COLORS.red);
  checkLabel->setAnchor(0, 0.5);
  // A touch that ends on the box ticks or clears it; the dialog stays open.
  QPointer<CustomPopUp> self(this);
  RoundedRect* box = checkBox;
  box->addEventListener(QStringLiteral("touch"), [self, box](Event& e) {
    if (!self || self->closing_) return true;
    if (e.phase == TouchPhase::Began) {
      Runtime::instance().setFocus(box, e.id);
    } else if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) {
      Runtime::instance().setFocus(nullptr, e.id);
      const QRectF b = box->contentBounds();
      if (e.phase == TouchPhase::Ended && b.contains(QPointF(e.x, e.y))) {
        self->ticked = !self->ticked;
        self->tick->setVisible(self->ticked);
        utils::showTickBox(self->checkBox, self->ticked);
        if (self->checkBox_ && self->checkBox_->callback) self->checkBox_->callback(self->ticked);
      }
    }
    return true;
  });
}

void CustomPopUp::buildButtons(const QStringList& labels) {
  QPointer<CustomPopUp> self(this);
  for (int i = 0; i < labels.size(); ++i) {
    newButton::Options bo;
    bo.id = QStringLiteral("alertButton%1").arg(i + 1);
    bo.label = labels[i];
    bo.font = app().FONT1;
    bo.fontSize = 14;
    bo.width = kButtonWidth;
    bo.height = kButtonHeight;
    // The listener hears the button's place in the list, counted from 1.
    const int index = i + 1;
    bo.onRelease = [self, index](Event&) {
      if (self) self->close(index, false);
      return true;
    };
    auto* b = newButton::create(panel, bo);
    const double size = utils::stringFontSizeFromWidth(b->defaultLabel, kButtonWidth);
    b->overLabel->setFontSize(size);
    buttons.push_back(b);
  }
}

void CustomPopUp::popIn() {
  toFront();
  openFlag() = true;
  panel->show();
}

void CustomPopUp::layOut(int n) {
  fitTexts(n);
  placeParts(n);
}

void CustomPopUp::fitTexts(int n) {
  const AppState& a = app();
  const double hT = titleText->height();
  const double hQ = quoteText ? quoteText->height() : 0;
  const double hC = checkBox ? std::max(kCheckBoxSize, checkLabel->height()) : 0;
  const double stack = n > 0 ? (n - 1) * kButtonPitch + kButtonHeight : 0;

  // On a screen that the dialog would overfill, the message is drawn smaller first, until
  // the estimate is at most 310 units.
  auto estimate = [&] {
    return 24.0 * n + 20 + hT + messageText->height() + (quoteText ? quoteText->height() : 0) + hC;
  };
  if (estimate() > a.H - 10)
    while (estimate() > 310 && messageText->fontSize() > kSmallestMessageSize)
      messageText->setFontSize(messageText->fontSize() - 1);

  // The panel must stay on the screen whatever the texts: what still does not fit is cut,
  // the message first, keeping up to a third of the room for the quote.
  const double limit = a.H - 20;
  const double fixed = hT + hC + stack;
  if (1.3 * (fixed + messageText->height() + hQ) > limit) {
    const double room = std::max(0.0, limit / 1.3 - fixed);
    if (quoteText) {
      const double quoteRoom = std::max(room - messageText->height(), std::min(quoteText->height(), room / 3));
      cutToHeight(messageText, room - quoteRoom);
      cutToHeight(quoteText, room - messageText->height());
    } else {
      cutToHeight(messageText, room);
    }
  }
}

void CustomPopUp::placeParts(int n) {
  const double hT = titleText->height();
  const double hM = messageText->height();
  const double hQuote = quoteText ? quoteText->height() : 0;
  const double hC = checkBox ? std::max(kCheckBoxSize, checkLabel->height()) : 0;
  const double stack = n > 0 ? (n - 1) * kButtonPitch + kButtonHeight : 0;
  const double sum = hT + hM + hQuote + hC + stack;
  const double height = 1.3 * sum;
  panel->update(height);

  // Top to bottom, the room left over shared out evenly between the parts.
  const int parts = 2 + (quoteText ? 1 : 0) + (n > 0 ? 1 : 0) + (checkBox ? 1 : 0);
  const double gap = 0.3 * sum / (parts + 1);
  double y = -height / 2 + gap;
  titleText->setPosition(0, y + hT / 2);
  y += hT + gap;
  messageText->setPosition(0, y + hM / 2);
  y += hM + gap;
  if (quoteText) {
    quoteText->setPosition(0, y + hQuote / 2);
    quoteIcon->setPosition(-0.4 * PopupBackground::kWidth, y + hQuote / 2);
    y += hQuote + gap;
  }
  for (int i = 0; i < n; ++i) buttons[size_t(i)]->setPosition(0, y + kButtonHeight / 2 + i * kButtonPitch);
  if (n > 0) y += stack + gap;
  if (checkBox) {
    const double line = kCheckBoxSize + 8 + checkLabel->width();
    const double left = -line / 2;
    const double cy = y + hC / 2;
    checkBox->setPosition(left + kCheckBoxSize / 2, cy);
    tick->setPosition(left + kCheckBoxSize / 2, cy);
    checkLabel->setPosition(left + kCheckBoxSize + 8, cy);
  }
}

bool CustomPopUp::isOpen() { return openFlag(); }

CustomPopUp* CustomPopUp::current() {
  return g_last && !g_last->closing_ && !g_last->removed() ? g_last.data() : nullptr;
}

void CustomPopUp::close(int index, bool byBackKey) {
  if (closing_) return;
  closing_ = true;
  closedIndex_ = index;
  closedByBackKey_ = byBackKey;
  g_closing = this;
  g_closingKept = kept_;
  g_closingOwn = ownClose_;
  QPointer<CustomPopUp> self(this);
  panel->hide(100, [self] {
    if (self) self->finish();
  });
  // A moment into the close the screen below takes touches again and another dialog
  // may open.
  timer::after(1, [self] {
    if (self && self->modal) self->modal->disable();
    openFlag() = false;
  });
}

void CustomPopUp::finish() {
  AppState& a = app();
  // A newer action that took the slot meanwhile (a top bar's binding) stays.
  if (a.globalBackButton == ownClose_) a.globalBackButton = kept_;
  if (g_closing == this) {
    g_closing = nullptr;
    g_closingKept = nullptr;
    g_closingOwn = nullptr;
  }
  const utils::AlertListener listener = listener_;
  const QPointer<Scene> opener = opener_;
  const int index = closedIndex_;
  const bool byBackKey = closedByBackKey_;
  const std::function<void()> backKey = onClosedByBackKey;
  kept_ = nullptr;
  ownClose_ = nullptr;
  removeSelf();
  if (auto* screen = dynamic_cast<AlertHost*>(opener.data())) screen->alertClosed();
  if (byBackKey && backKey) {
    backKey();
    return;
  }
  if (!listener) return;
  if (!byBackKey)
    listener(utils::AlertEvent{index});
  else if (composer::getSceneName(QStringLiteral("current")) == screens::match)
    // On the match screen the back key answers as the second button ("No" on its quit question).
    listener(utils::AlertEvent{2});
}

}  // namespace varnelle
