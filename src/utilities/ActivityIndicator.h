#pragma once
// The turning spinner, the app's one busy overlay built from it, and the information text.
#include <QPointer>
#include <QString>

#include <functional>

#include "platform/display.h"
#include "platform/transition.h"

namespace varnelle {

class Spinner : public platform::Group {
  Q_OBJECT
 public:
  explicit Spinner(platform::Group* parent = nullptr);
  void play(double x = 0, double y = 0);
  void stop();
  void resize(double factor);
  bool isPlaying() const { return playing_; }
  platform::Image* animation() const { return animation_; }

 private:
  void turn();
  bool playing_ = false;
  QPointer<platform::Image> animation_;
};

struct BusyOverlayOptions {
  bool enableText = false;
  QString text = QStringLiteral("Loading");
  QString font;  // FONT3 when empty
  double fontSize = 12;
};

class ActivityIndicator : public platform::Group {
  Q_OBJECT
 public:
  // The spinner alone, and at half scale.
  static Spinner* newSpinner(platform::Group* parent = nullptr);
  static Spinner* newSmall(platform::Group* parent = nullptr);
  // The full-screen busy overlay.
  static ActivityIndicator* newBig(const BusyOverlayOptions& options = {});

  // Without play options the overlay shows the text line as its build options say.
  void play();
  void play(bool enableText, const QString& text = QStringLiteral("Loading"));
  void stop();
  void setText(const QString& text);
  bool isPlaying() const { return playing_; }
  platform::Rect* rect() const { return rect_; }
  platform::Text* text() const { return text_; }
  platform::Image* panel() const { return panel_; }
  Spinner* spinner() const { return spinner_; }
  // Runs `then` once the overlay has stopped and has not started again by the end of that
  // event (one step of a road may hand it straight to the next); nothing when `context`
  // has gone by then. At once when it does not play.
  void whenStopped(QObject* context, std::function<void()> then);

 signals:
  // The overlay has stopped playing (native fields, which lie above everything drawn, may
  // come back).
  void stopped();

 private:
  ActivityIndicator(const BusyOverlayOptions& options);
  BusyOverlayOptions options_;
  bool playing_ = false;
  QPointer<platform::Rect> rect_;
  QPointer<platform::Image> panel_;
  QPointer<Spinner> spinner_;
  QPointer<platform::Text> text_;
};

struct InformationTextPart {
  bool given = false;
  QString text;
  double width = 0;  // _W when 0
  QString font;
  double fontSize = 0;
  platform::Align align = platform::Align::Center;
  platform::Color color{1, 1, 1};
};

class InformationText : public platform::Group {
  Q_OBJECT
 public:
  // Only the parts given are drawn; each takes its defaults for what it leaves out.
  static InformationText* create(platform::Group* parent, InformationTextPart heading, InformationTextPart message);
  static InformationTextPart heading(const QString& text = QStringLiteral("Heading"));
  static InformationTextPart message(const QString& text = QStringLiteral("You have no friends."));
  void show(double time = 250);
  void hide(double time = 250);
  void cancelTrans();
  platform::Text* headingText() const { return heading_; }
  platform::Text* messageText() const { return message_; }

 private:
  explicit InformationText(platform::Group* parent);
  platform::TweenHandle fade_;
  QPointer<platform::Text> heading_, message_;
};

}  // namespace varnelle
