/*
 * Translates between enum values and their text names in both directions. Each enum has a table of
 * pairs, and the two function templates search the table of the type they are asked for, so one
 * row serves reading and writing alike. The templates are defined here and not in the header, so
 * they are instantiated explicitly at the end for each enum that has a table.
 */
#include "platform/values.h"

#include <utility>

#include "platform/log.h"

namespace platform {
namespace {

// Declared without a body, so that asking for the names of an enum without a specialisation does
// not compile. A value missing from an existing table does compile, but then has no name.
template <typename E>
struct Names;

// None has no row, so it gives an empty name and no text can produce it; the same holds for the
// other enums that have a None.
template <>
struct Names<TouchPhase> {
  static constexpr const char* what = "touch phase";
  static constexpr std::pair<TouchPhase, const char*> table[] = {
      {TouchPhase::Began, "began"},         {TouchPhase::Moved, "moved"}, {TouchPhase::Ended, "ended"},
      {TouchPhase::Cancelled, "cancelled"}, {TouchPhase::Press, "press"}, {TouchPhase::Release, "release"},
  };
};

// "began" and "ended" are touch phases too; the type asked for decides which table is searched, so
// the same text may stand in several.
template <>
struct Names<InputPhase> {
  static constexpr const char* what = "input phase";
  static constexpr std::pair<InputPhase, const char*> table[] = {
      {InputPhase::Began, "began"},
      {InputPhase::Editing, "editing"},
      {InputPhase::Submitted, "submitted"},
      {InputPhase::Ended, "ended"},
  };
};

template <>
struct Names<SceneEventName> {
  static constexpr const char* what = "scene event";
  static constexpr std::pair<SceneEventName, const char*> table[] = {
      {SceneEventName::Create, "create"},
      {SceneEventName::Show, "show"},
      {SceneEventName::Hide, "hide"},
      {SceneEventName::Destroy, "destroy"},
      {SceneEventName::OverlayBegin, "overlayBegin"},
      {SceneEventName::OverlayEnded, "overlayEnded"},
  };
};

// Show and hide events carry these to tell their two rounds apart, so the names are kept apart
// from the event names.
template <>
struct Names<ScenePhase> {
  static constexpr const char* what = "scene phase";
  static constexpr std::pair<ScenePhase, const char*> table[] = {{ScenePhase::Will, "will"}, {ScenePhase::Did, "did"}};
};

template <>
struct Names<Effect> {
  static constexpr const char* what = "screen-change effect";
  static constexpr std::pair<Effect, const char*> table[] = {
      {Effect::Fade, "fade"},           {Effect::CrossFade, "crossFade"},
      {Effect::SlideLeft, "slideLeft"}, {Effect::SlideRight, "slideRight"},
      {Effect::SlideUp, "slideUp"},     {Effect::SlideDown, "slideDown"},
      {Effect::FromLeft, "fromLeft"},   {Effect::FromRight, "fromRight"},
      {Effect::FromTop, "fromTop"},     {Effect::FromBottom, "fromBottom"},
  };
};

// A new easing needs a row here for its name and one in the curve table of transition.cpp, without
// which it would run as linear.
template <>
struct Names<Easing> {
  static constexpr const char* what = "easing";
  static constexpr std::pair<Easing, const char*> table[] = {
      {Easing::Linear, "linear"},
      {Easing::InQuad, "inQuad"},
      {Easing::OutQuad, "outQuad"},
      {Easing::InOutQuad, "inOutQuad"},
      {Easing::OutInQuad, "outInQuad"},
      {Easing::InCubic, "inCubic"},
      {Easing::OutCubic, "outCubic"},
      {Easing::InOutCubic, "inOutCubic"},
      {Easing::InQuart, "inQuart"},
      {Easing::OutQuart, "outQuart"},
      {Easing::InOutQuart, "inOutQuart"},
      {Easing::InQuint, "inQuint"},
      {Easing::OutQuint, "outQuint"},
      {Easing::InOutQuint, "inOutQuint"},
      {Easing::InSine, "inSine"},
      {Easing::OutSine, "outSine"},
      {Easing::InOutSine, "inOutSine"},
      {Easing::InExpo, "inExpo"},
      {Easing::OutExpo, "outExpo"},
      {Easing::InOutExpo, "inOutExpo"},
      {Easing::InCirc, "inCirc"},
      {Easing::OutCirc, "outCirc"},
      {Easing::InOutCirc, "inOutCirc"},
      {Easing::InBack, "inBack"},
      {Easing::OutBack, "outBack"},
      {Easing::InOutBack, "inOutBack"},
      {Easing::InElastic, "inElastic"},
      {Easing::OutElastic, "outElastic"},
      {Easing::InOutElastic, "inOutElastic"},
      {Easing::InBounce, "inBounce"},
      {Easing::OutBounce, "outBounce"},
      {Easing::InOutBounce, "inOutBounce"},
  };
};

template <>
struct Names<Direction> {
  static constexpr const char* what = "direction";
  static constexpr std::pair<Direction, const char*> table[] = {
      {Direction::Down, "down"}, {Direction::Up, "up"}, {Direction::Left, "left"}, {Direction::Right, "right"}};
};

template <>
struct Names<Align> {
  static constexpr const char* what = "alignment";
  static constexpr std::pair<Align, const char*> table[] = {
      {Align::Left, "left"}, {Align::Center, "center"}, {Align::Right, "right"}};
};

}  // namespace

// Returns the first row that matches, so a value should stand in its table once. A value without a
// row gives an empty string and, unlike an unknown name in fromName, no log line.
template <typename E>
QString nameOf(E value) {
  for (const auto& [v, n] : Names<E>::table)
    if (v == value) return QString::fromLatin1(n);
  return {};
}

// The comparison is exact, case included: as an Effect, "slideLeft" gives SlideLeft, while
// "slideleft" gives no value and logs: unknown screen-change effect "slideleft". Callers must
// handle the empty result.
template <typename E>
std::optional<E> fromName(const QString& name) {
  for (const auto& [v, n] : Names<E>::table)
    if (name == QLatin1String(n)) return v;
  // Both texts go in through one arg call, so a name that itself contains "%1" is not filled in
  // again.
  print(QStringLiteral("unknown %1 \"%2\"").arg(QLatin1String(Names<E>::what), name));
  return std::nullopt;
}

// Other source files see only the declarations, so an enum left out of this list would fail to
// link wherever its names are used.
#define PLATFORM_VALUE_NAMES(E)  \
  template QString nameOf<E>(E); \
  template std::optional<E> fromName<E>(const QString&);
PLATFORM_VALUE_NAMES(TouchPhase)
PLATFORM_VALUE_NAMES(InputPhase)
PLATFORM_VALUE_NAMES(SceneEventName)
PLATFORM_VALUE_NAMES(ScenePhase)
PLATFORM_VALUE_NAMES(Effect)
PLATFORM_VALUE_NAMES(Easing)
PLATFORM_VALUE_NAMES(Direction)
PLATFORM_VALUE_NAMES(Align)
#undef PLATFORM_VALUE_NAMES

}  // namespace platform
