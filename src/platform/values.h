#pragma once
// The engine's closed sets of values: touch and text-input phases, screen lifecycle
// events, screen-change effects, easings, gradient directions and text alignment. Code
// names them by value, so that a misspelt one does not build; a name that comes as text
// (a parameter record, a test's script) becomes a value once, through fromName.
#include <QString>

#include <optional>

namespace platform {

// The phase of a touch event. The app's own buttons hand their handlers Press for the
// touch that begins on them and Release for one that ends inside them. None: the event is
// not a touch (a tap, the app's own events).
enum class TouchPhase { None, Began, Moved, Ended, Cancelled, Press, Release };

// The phase of a text field's "userInput" event.
enum class InputPhase { None, Began, Editing, Submitted, Ended };

// A screen's lifecycle events; show and hide come twice, before (Will) and after (Did)
// the change.
enum class SceneEventName { Create, Show, Hide, Destroy, OverlayBegin, OverlayEnded };
enum class ScenePhase { None, Will, Did };

// How a screen change moves the screens. None changes them at once.
enum class Effect {
  None,
  Fade,
  CrossFade,
  SlideLeft,
  SlideRight,
  SlideUp,
  SlideDown,
  FromLeft,
  FromRight,
  FromTop,
  FromBottom
};

// How a tween's progress runs over its time.
enum class Easing {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  OutInQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce
};

// Where a gradient's second colour lies.
enum class Direction { Down, Up, Left, Right };

// The horizontal alignment of a text.
enum class Align { Left, Center, Right };

// The name of a value as the app's documents and logs spell it: "began", "slideLeft",
// "outExpo", "down", "center". Empty for the None values, which have no name.
template <typename E>
QString nameOf(E value);
// The value a name stands for; an unknown name is logged and gives no value.
template <typename E>
std::optional<E> fromName(const QString& name);

}  // namespace platform
