#include "utilities/CircledAvatar.h"

#include "app.h"
#include "utilities/colors.h"
#include "utilities/utilsData.h"
#include "utilities/utilsScreen.h"

namespace varnelle {
using namespace platform;

namespace {
const QString kMask = QStringLiteral("assets/masks/avatarMask.png");
constexpr int kLineChars = 15;
constexpr double kLineHeight = 50;

// At most 15 characters, and no taller than 50 units.
void fitLine(Text* line, const QString& text) {
  // Trimming comes first, so that the font is fitted to the text that is really shown.
  line->setText(utils::trimText(text, kLineChars));
  utils::stringFontSize(line, kLineHeight);
}

Text* line(Group* parent, double size) {
  TextOptions to;
  to.font = app().FONT1;
  to.fontSize = size;
  to.align = Align::Center;
  auto* t = new Text(parent, to);
  t->setTextColor(COLORS.red);
  return t;
}
}  // namespace

CircledAvatar* CircledAvatar::create(Group* parent, const Options& o, const PhotoOptions& p) {
  auto* a = new CircledAvatar(parent);
  a->DisplayObject::name = QStringLiteral("circledAvatar");

  a->frameGroup = new Group(a);
  a->frameGroup->setScales(p.scale, p.scale);
  a->back = new Image(a->frameGroup, p.backPicture, Folder::Resource, p.backSize, p.backSize);
  a->back->setPosition(0, 0);
  a->back->setMaskImage(kMask);

  downloadUserPhotos::Options po;
  po.fileURL = p.fileURL;
  po.photoTag = p.photoTag;
  po.photoName = p.photoName;
  po.size = p.size;
  po.onComplete = p.onComplete;
  a->photo = downloadUserPhotos::getUserPhoto(a->frameGroup, po);
  a->photo->setMask(kMask);

  a->frame = new Image(a->frameGroup, QStringLiteral("assets/images/avatarFront.png"), Folder::Resource, 118, 118);
  a->frame->setPosition(0, 0);

  a->score = line(a, 10);
  a->score->setPosition(0, 0);
  if (o.score) fitLine(a->score, QStringLiteral("Score: ") + QString::number(*o.score));

  if (o.name) {
    a->name = line(a, o.nameFontSize);
    a->name->setAnchor(o.anchorX, o.anchorY);
    a->name->setPosition(o.nameX, o.nameY * p.scale);
    fitLine(a->name, *o.name);
  }
  return a;
}

void CircledAvatar::setText(const QVariant& text) {
  if (!name || text.typeId() != QMetaType::QString) return;
  fitLine(name, text.toString());
}

void CircledAvatar::setFillColorText(const Color& color) {
  if (name) name->setTextColor(color);
}

}  // namespace varnelle
