#include "utilities/textField.h"

#include "app.h"
#include "platform/storage.h"
#include "utilities/colors.h"
#include "utilities/utilsScreen.h"

namespace varnelle {
using namespace platform;

namespace {

AppTextField* build(Group* parent, const AppTextFieldOptions& o) {
  const AppState& a = app();
  const TextFieldBackground& bo = o.background;
  const double bx = bo.x.value_or(a.w);
  const double by = bo.y.value_or(bo.isSearch ? 0.5 * a.H : 0.45 * a.H);
  const double bw = bo.width.value_or(bo.isSearch ? a.W : 293);
  const double bh = bo.height.value_or(bo.isSearch ? 27 : 35);
  const double heightFactor = bo.isSearch ? 1 : 1.25;

  // The background goes in the parent group, under the field.
  std::vector<QPointer<DisplayObject>> pieces;
  if (bo.isSearch) {
    auto* bar = new Rect(parent, bx, by, bw, bh);
    bar->setFill(COLORS.barBack);
    auto* icon = new Image(parent, QStringLiteral("assets/images/search-icon.png"), Folder::Resource, 14, 14);
    icon->setPosition(bx - bw / 2 + 15, by);
    pieces = {bar, icon};
  } else {
    auto* back = new Image(parent, QStringLiteral("assets/images/textBarBack.png"), Folder::Resource, bw, bh);
    back->setPosition(bx, by);
    if (bo.hide) back->setVisible(false);
    pieces = {back};
  }

  // The native field, made where asked and then moved into place.
  const TextFieldSettings& fo = o.field;
  TextFieldOptions native;
  native.x = fo.centerX.value_or(0);
  native.y = fo.centerY.value_or(by);
  native.width = fo.width.value_or(bw);
  native.height = fo.height.value_or(bh * heightFactor);
  auto* field = new AppTextField(nullptr, native);
  field->setHasBackground(false);
  // What the user typed stands out from the placeholder: the placeholder keeps the field's
  // font in a pale grey, the typed text is in the red of the app's texts and never lighter
  // than the body font (the light font, the fields' own, reads as a placeholder).
  const QString font = fo.font.isEmpty() ? a.FONT2 : fo.font;
  field->setFontName(font == a.FONT2 ? a.FONT1 : font, fo.size);
  field->setTextColor(COLORS.red);
  field->setPlaceholderStyle(font, COLORS.graySkin);
  // The text keeps clear of the background's rounded ends.
  field->setTextMargins(8, 8);
  field->setPosition(fo.x.value_or(a.w), fo.y.value_or(by + *utils::textFieldHeightMargine(std::nullopt, 3)));
  if (parent) parent->insert(field);
  field->background = std::move(pieces);
  return field;
}

}  // namespace

void AppTextField::disable() { setVisible(false); }
void AppTextField::enable() { setVisible(true); }

void AppTextField::hide() {
  setVisible(false);
  // A piece may be destroyed before the field; its QPointer then reads null and is skipped.
  for (auto& p : background)
    if (p) p->setVisible(false);
}

void AppTextField::show() {
  setVisible(true);
  for (auto& p : background)
    if (p) p->setVisible(true);
}

void installTextFieldFactory() {
  native::setTextFieldFactory([](Group* parent, const TextFieldOptions& o) -> TextField* {
    // Both records may be missing: then every option takes its default.
    const auto* given = std::any_cast<AppTextFieldOptions>(&o.factoryOptions);
    return build(parent, given ? *given : AppTextFieldOptions{});
  });
}

AppTextField* newTextField(Group* parent, const TextFieldBackground& background, const TextFieldSettings& field) {
  TextFieldOptions o;
  o.factoryOptions = AppTextFieldOptions{background, field};
  return qobject_cast<AppTextField*>(native::newTextField(parent, o));
}

}  // namespace varnelle
