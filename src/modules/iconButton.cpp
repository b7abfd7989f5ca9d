#include "modules/iconButton.h"

namespace varnelle {
using namespace platform;

utils::TouchButton* newIconButton(Group* parent, const QString& picture, double width, double height, const Color& normal,
                                  const Color& pressed) {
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

}  // namespace varnelle
