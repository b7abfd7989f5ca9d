/*
 * Builds touch buttons from one picture drawn twice in different tints, and on top of that a share
 * button that finds the screen to capture when it is released.
 */
#include "modules/iconButton.h"

#include <QPointer>

#include "app.h"
#include "modules/SharingHandler.h"
#include "platform/composer.h"
#include "utilities/colors.h"

namespace varnelle {
using namespace platform;

// Both faces are children of the button, one over the other at the same size, with the pressed one
// hidden at first. They are assigned before the button starts listening.
utils::TouchButton* newIconButton(Group* parent, const QString& picture, double width, double height,
                                  const Color& normal, const Color& pressed) {
  auto* b = new utils::TouchButton(parent);
  auto* n = new Image(b, picture, Folder::Resource, width, height);
  n->setTint(normal);
  auto* p = new Image(b, picture, Folder::Resource, width, height);
  p->setTint(pressed);
  p->hide();
  b->defaultFace = n;
  b->overFace = p;
  b->listenToTouches();
  return b;
}

utils::TouchButton* newShareButton(Group* owner, double y, double captureBottom, std::optional<double> previewY) {
  auto* b = newIconButton(owner, QStringLiteral("assets/images/share-icon.png"), 32, 32, COLORS.red, COLORS.blue);
  b->name = QStringLiteral("share");
  b->setPosition(app().w, y);
  QPointer<Group> self(owner);
  b->onRelease = [self, captureBottom, previewY](Event&) {
    // The panel goes into the whole screen, so that its backdrop dims the top bar too.
    Group* screen = self;
    // Climbs to the ancestor directly under the stage group, or to the topmost one if the owner is
    // not on the stage. If the owner is gone, screen is null and nothing is shared.
    while (screen && screen->parentGroup() && screen->parentGroup() != composer::stageGroup())
      screen = screen->parentGroup();
    if (screen)
      SharingHandler::shareScreen(screen, {std::nullopt, std::nullopt, std::nullopt, captureBottom}, previewY);
    return true;
  };
  return b;
}

}  // namespace varnelle
