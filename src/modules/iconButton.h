#pragma once
// Buttons of one picture in two tints: the normal face and the pressed face.
#include <QString>

#include <optional>

#include "platform/display.h"
#include "utilities/utilsScreen.h"

namespace varnelle {

utils::TouchButton* newIconButton(platform::Group* parent, const QString& picture, double width, double height,
                                  const platform::Color& normal, const platform::Color& pressed);

// The share button of a study screen, at the middle of the width: it shares the screen
// that holds `owner`, captured from the top down to captureBottom; the preview drops to
// previewY, or to the share flow's own place.
utils::TouchButton* newShareButton(platform::Group* owner, double y, double captureBottom,
                                   std::optional<double> previewY = std::nullopt);

}  // namespace varnelle
