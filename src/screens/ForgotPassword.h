#pragma once
#include <QPointer>

#include <functional>

#include "platform/display.h"
#include "screens/AppScene.h"
#include "utilities/newButton.h"
#include "utilities/skylet.h"
#include "utilities/textField.h"

namespace varnelle {

class NavBar;

// The password-reset form, shown modally over the sign-in screen: the backend mails the
// reset instructions to the address given.
class ForgotPassword : public AppScene {
  Q_OBJECT
 public:
  using Callback = std::function<void()>;
  static void registerScreen();
  // Shows the form with its first e-mail text; `callback` runs whenever it closes.
  static void open(Callback callback = {}, const QString& text = {});

  void create(const platform::SceneEvent& e) override;
  void destroy(const platform::SceneEvent& e) override;
  void alertClosed() override;

  void submit();
  void close();

  QPointer<NavBar> bar;
  QPointer<AppTextField> email;
  QPointer<platform::Text> hint;
  QPointer<newButton::Button> submitButton;
  bool underWay = false;

 private:
  void onInput(platform::Event& e);
  void onReply(const ResponseEvent& e);
  void alert(const QString& text, std::function<void()> onOk = {});

  Callback callback_;
  bool closing_ = false;
};

}  // namespace varnelle
