#pragma once
#include <QPointer>

#include "platform/display.h"
#include "screens/AppScene.h"
#include "utilities/newButton.h"

namespace varnelle {

class NavBar;

// The about screen: what the app is for, where its meanings come from, and "Write to us".
class Info : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;

  // The about text, with the number of words the word database holds.
  static QString aboutText();
  // The words of every lesson table in the word database.
  static int wordCount();
  static inline const QString subject = QStringLiteral("Suggestion/Comments");
  void writeToUs();
  void goBack();

  QPointer<NavBar> bar;
  QPointer<platform::Text> about;
  QPointer<newButton::Button> write;
};

}  // namespace varnelle
