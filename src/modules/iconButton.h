#pragma once
// A button of one picture in two tints: the normal face and the pressed face.
#include <QString>

#include "platform/display.h"
#include "utilities/utilsScreen.h"

namespace varnelle {

utils::TouchButton* newIconButton(platform::Group* parent, const QString& picture, double width, double height,
                                  const platform::Color& normal, const platform::Color& pressed);

}  // namespace varnelle
