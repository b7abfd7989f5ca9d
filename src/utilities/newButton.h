#pragma once
// The push button: a rounded face with a pressed face under it, or a text-only button.
#include <optional>

#include "utilities/utilsScreen.h"

namespace varnelle::newButton {

struct Options {
  QString id = QStringLiteral("button");
  QString label;
  std::optional<platform::Color> labelColorDefault, labelColorOver;  // skin of COLORS
  QString font;                                                      // FONT1 when empty
  double fontSize = 18;
  std::optional<double> width;  // 0.9 × _W
  double height = 32;
  std::optional<platform::Paint> fillColorDefault;  // red of COLORS
  std::optional<platform::Paint> fillColorOver;     // blue of COLORS
  // Only the label shows (red, blue while pressed); the whole rectangle still takes touches.
  bool isLableButton = false;
  platform::Listener onPress, onDrag, onRelease, onEvent;
};

class Button : public utils::TouchButton {
  Q_OBJECT
 public:
  explicit Button(platform::Group* parent) : TouchButton(parent) {}
  // The label of both faces.
  void setText(const QString& text);
  // The normal face's label colour; the pressed face keeps its own.
  void setTextColor(const platform::Color& color);
  QString text() const;
  platform::Text* defaultLabel = nullptr;
  platform::Text* overLabel = nullptr;
  platform::RoundedRect* defaultRect = nullptr;
  platform::RoundedRect* overRect = nullptr;
};

// The button, already listening to touches.
Button* create(platform::Group* parent, const Options& options = {});

}  // namespace varnelle::newButton
