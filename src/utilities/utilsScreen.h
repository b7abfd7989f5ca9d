#pragma once
// The shared routines for the screen and the user: the touch handling of the app's own
// buttons, the alert entry points, modal layers, text fitting, the sliding panel,
// picture fitting, screen captures and a few small helpers.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

#include "app.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "platform/transition.h"
#include "utilities/TransparentButton.h"

namespace varnelle::utils {

// Seconds of a match question, counted by the question timer.
inline constexpr int scoresPerQuestion = 10;
// Openings of the word-card screen after which the donation check asks.
inline constexpr int donateLimit = 10;
// The row-background module.
using transparentButton = TransparentButton;

// A button that the app draws itself. Its looks and handlers are all optional; the
// handlers get the touch event renamed "buttonEvent" with the button as its target and
// the phases Press, Moved and Release.
class TouchButton : public platform::Group {
  Q_OBJECT
 public:
  explicit TouchButton(platform::Group* parent = nullptr);
  QPointer<platform::DisplayObject> defaultFace;  // the normal look (`default`)
  QPointer<platform::DisplayObject> overFace;     // the pressed look (`over`)
  platform::Listener onEvent, onPress, onDrag, onRelease, onFocusLost;
  bool isFocus = false;
  QString id;
  // Sends the button's touches through buttonTouchHandle.
  void listenToTouches();
};

// The touch listener of every button the app draws. Returns what the last handler it
// called returned, or true when it called none; phases after the first are ignored
// (false) on a button that does not hold the touch.
bool buttonTouchHandle(TouchButton* button, platform::Event& event);

// --- Alerts -------------------------------------------------------------------

struct AlertEvent {
  int index = 0;  // the pressed button, from 1 in label order
  QString action = QStringLiteral("clicked");
};
using AlertListener = std::function<void(const AlertEvent&)>;
struct AlertCheckBox {
  QString text;
  std::function<void(bool ticked)> callback;
};

// Opens the alert dialog, unless one is open: then the request is dropped. Missing
// arguments take the dialog's defaults.
void showCustomAlert(const std::optional<QString>& title = std::nullopt,
                     const std::optional<QString>& message = std::nullopt,
                     const std::optional<QStringList>& buttons = std::nullopt, AlertListener listener = {},
                     const std::optional<QString>& quote = std::nullopt,
                     const std::optional<AlertCheckBox>& checkBox = std::nullopt);
// The short forms: nothing, a message only, or a title and message with optional
// buttons ({"Ok"}) and listener (one that logs the answer).
void showAlert();
void showAlert(const QString& message);
void showAlert(const QString& title, const QString& message, const QStringList& buttons = {},
               std::function<void(int index)> listener = {});

// --- Modal layers ---------------------------------------------------------------

// An invisible rectangle over the whole content area. It takes touches only once enabled;
// then touches and taps go to its handler, or are swallowed when it has none.
class ModalLayer : public platform::Rect {
  Q_OBJECT
 public:
  ModalLayer(platform::Group* parent, platform::Listener handler);
  void enable();
  void disable();
  void destroy();
  bool enabled() const { return hitTestable(); }
};
// Built in the parent, or on the stage when there is none.
ModalLayer* newModalLayer(platform::Group* parent = nullptr, platform::Listener handler = {});
// Makes the object swallow every touch and tap that reaches it.
void makeItModal(platform::DisplayObject* object);

// --- Text fitting ---------------------------------------------------------------

// Lowers the text's font size one point at a time while it is higher (wider) than the
// limit, down to 1 point at the least; returns the size it keeps.
double stringFontSize(platform::Text* text, double maxHeight);
double stringFontSizeFromWidth(platform::Text* text, double maxWidth);

// What those two make of a text laid out with the options (at the options' font size):
// its size before fitting and the font size it keeps. Measuring a text means laying it
// out, for Urdu even painting it, once per point it is lowered; a fitting is remembered
// for the run, so a text fitted once under the same options and limit is not measured
// again, and a screen can build the text at its kept size straight away.
struct TextFit {
  double width = 0, height = 0;  // before fitting
  double fontSize = 0;           // kept
};
enum class FitLimit { Height, Width };
const TextFit& fitText(const platform::TextOptions& options, FitLimit limit, double max);
// Forgets every remembered fitting (benchmarks of a run's first screens).
void forgetTextFits();

// The size an Urdu title is shown at, given its fit to a height: a Nastaliq word rises and
// falls far more than a line of Latin letters, and one that stands on a single line at the
// size asked keeps that size where it has the room (lowered for its height alone it became a
// small glyph with its dots run together); a text that wraps takes its fitted size.
double urduFontSize(const platform::TextOptions& options, const TextFit& fit);

// A tick box's square: filled red while ticked, a red outline on a pale ground while not,
// so that a box without its tick does not read as a ticked one.
void showTickBox(platform::RoundedRect* square, bool ticked);

// Loads, in idle frames one step a frame, the fonts the word cards and the quiz set their
// texts in at the sizes they use, so that the first of those screens in a run opens within
// its frame. Once a run; later calls do nothing.
void warmStudyFonts();

// --- Sliding panel --------------------------------------------------------------

struct PanelOptions {
  QString location = QStringLiteral("top");  // top, bottom, left or right
  std::optional<double> width, height;       // by default a third of the content area across the edge
  double speed = 500;
  platform::Easing inEasing = platform::Easing::Linear;
  platform::Easing outEasing = platform::Easing::Linear;
  // false when the panel starts to show, true when it starts to hide.
  std::function<void(bool hiding)> onCall;
};

// A panel that slides in from an edge over a dark backdrop. Callers put their contents
// into content(), centred on the panel.
class Panel : public platform::Group {
  Q_OBJECT
 public:
  Panel(platform::Group* parent, const PanelOptions& options);
  void show();
  void hide();
  bool isShown() const { return shown_; }
  platform::Group* content() const { return body_->content(); }
  platform::Container* body() const { return body_; }
  platform::Rect* backdrop() const { return backdrop_; }
  QPointF shownPosition() const;
  QPointF hiddenPosition() const;

 private:
  void slide(QPointF to, platform::Easing easing);
  PanelOptions options_;
  platform::Container* body_ = nullptr;
  platform::Rect* backdrop_ = nullptr;
  platform::TweenHandle slide_;
  bool shown_ = false;
  BackAction saved_;
  BackAction ownClose_;  // the close this panel put in the back-key slot
};
// Built in the parent, or on the stage when there is none.
Panel* newPanel(const PanelOptions& options = {}, platform::Group* parent = nullptr);

// --- Pictures and the screen ----------------------------------------------------

// Scales the picture to fit the box; without enlarging, a picture that would grow stays.
void fitImage(platform::DisplayObject* picture, double boxWidth, double boxHeight, bool enlarge);
// The size a picture takes in the box; 200 × 200 when it would have to grow but may not.
std::pair<double, double> scalingPorperties(double width, double height, double boxWidth, double boxHeight,
                                            bool enlarge);

struct CaptureBounds {
  std::optional<double> xMin, xMax, yMin, yMax;  // 0, _W, 0 and 0.6 × _H when not given
};
// The share pictures stay in a folder that only the user can open, inside the temporary
// folder, which may be one that every user of the system shares. The name of such a
// picture relative to the temporary folder, and its full path.
QString shareFileName(const QString& file);
QString shareFilePath(const QString& file);
// Saves the rectangle of the screen as "Screen_Captured.png" among the share pictures, at
// the device's resolution.
void captureScreen(const CaptureBounds& bounds = {});
// A copy of the whole screen, blurred, centred on the stage.
platform::PixmapObject* screenShotWithEffect(const QString& effect = QStringLiteral("blurGaussian"));

// --- Small routines -------------------------------------------------------------

// Cancels a running transition or timer kept in a field, and clears the field.
void cancelTrans(platform::TweenHandle& trans);
void cancelTimer(platform::TimerHandle& timer);
// A deep copy of a table (a map or a list); anything else gives nothing.
QVariant copyTable(const QVariant& table);
// On Android a given height grows by 12 and a margin alone becomes 1; elsewhere the value
// is unchanged. Returns the height when one is given, else the margin.
std::optional<double> textFieldHeightMargine(std::optional<double> height, std::optional<double> margin);

}  // namespace varnelle::utils
