#pragma once
#include <QPointer>

#include "platform/display.h"
#include "screens/AppScene.h"
#include "utilities/newButton.h"
#include "utilities/skylet.h"

namespace varnelle {

class NavBar;

// The settings screen: the push switch (signed-in users only) kept on the backend, the
// study preferences kept in the settings store, and the ways to download every lesson,
// rate the app and read about it.
class Setting : public AppScene {
  Q_OBJECT
 public:
  // Two pictures at one place: the one that shows the state is opaque, the other all but
  // transparent, so that the switch takes touches in both states.
  class Switch : public platform::Group {
   public:
    explicit Switch(platform::Group* parent);
    void set(bool on);
    bool isOn() const { return on_; }
    platform::Image* onPicture = nullptr;
    platform::Image* offPicture = nullptr;

   private:
    bool on_ = false;
  };
  // A red square under the tick picture. `touchOnTick`: the tick takes the touches, so it
  // stays all but transparent when not ticked; otherwise the square takes them and the
  // tick goes fully transparent.
  class TickBox : public platform::Group {
   public:
    TickBox(platform::Group* parent, bool touchOnTick);
    void set(bool ticked);
    bool isTicked() const { return ticked_; }
    platform::RoundedRect* square = nullptr;
    platform::Image* tick = nullptr;

   private:
    bool touchOnTick_;
    bool ticked_ = false;
  };

  static void registerScreen();
  void create(const platform::SceneEvent& e) override;

  // The touches that end on a control.
  void togglePush();
  void toggleReverse();
  void toggleArabic();
  void toggleAuto();
  void touchPractice(bool english);
  void touchTest(bool english);
  void downloadAllLessons();
  void rateUs();
  void aboutApp();

  QPointer<NavBar> bar;
  QPointer<platform::Group> pushRow;  // none for a guest
  QPointer<Switch> pushSwitch, reverseSwitch, arabicSwitch;
  QPointer<TickBox> autoBox, practiceEnglish, practiceUrdu, testEnglish, testUrdu;
  QPointer<newButton::Button> downloadButton, rateButton, aboutButton;

  static inline const QString updatingNotifications = QStringLiteral("Updating notifications");

 private:
  platform::Group* row(double height, const QString& name);
  platform::Text* label(platform::Group* parent, const QString& text, double x, double y, double size = 12,
                        platform::Align align = platform::Align::Left);
  Switch* switchIn(platform::Group* parent, const std::function<void()>& onTouch);
  TickBox* tickIn(platform::Group* parent, double x, double y, bool touchOnTick, const std::function<void()>& onTouch);
  void buildRows();
  void buildButtons();
  void placeButtons();
  void checkLessonsPresent();
  void pushReply(bool wanted, const ResponseEvent& e);

  double nextRowTop_ = 0;
  double buttonsTop_ = 0;
};

}  // namespace varnelle
