#pragma once
// The app's text field. The start routine puts the app's factory in the place of the
// platform's text-field constructor, so every screen that asks the platform for a field
// gets this one: a native field in the app's font and colour over a picture background
// or a search bar.
#include <QPointer>
#include <optional>
#include <vector>

#include "platform/native.h"

namespace varnelle {

struct TextFieldBackground {
  bool isSearch = false;                      // a search bar instead of the picture background
  bool hide = false;                          // build the picture background hidden
  std::optional<double> x, y, width, height;  // _w; 0.5 × _H (search) or 0.45 × _H; _W or 293; 27 or 35
};

struct TextFieldSettings {
  std::optional<double> centerX, centerY;  // where the native field is made: 0 and the background's y
  std::optional<double> width, height;     // the background's width; its height × 1 (search) or × 1.25
  QString font;                            // FONT2 when empty
  double size = 15;
  std::optional<double> x, y;  // where the field ends up: _w and the background's y + the field margin
};

// What the app's factory reads from the platform's options.
struct AppTextFieldOptions {
  TextFieldBackground background;
  TextFieldSettings field;
};

class AppTextField : public platform::TextField {
  Q_OBJECT
 public:
  AppTextField(platform::Group* parent, const platform::TextFieldOptions& options) : TextField(parent, options) {}
  // The field alone, or the field with its background.
  void disable();
  void enable();
  void hide();
  void show();
  std::vector<QPointer<platform::DisplayObject>> background;
};

void installTextFieldFactory();

// Asks the platform for a text field with the app's two option records.
AppTextField* newTextField(platform::Group* parent, const TextFieldBackground& background = {},
                           const TextFieldSettings& field = {});

}  // namespace varnelle
