#pragma once
// Controls of the desktop's photo library. A desktop has no library: a pick opens a file
// dialog when the window is shown; off screen (tests, tools) the pick waits until it is
// answered here.
#include <QString>

namespace platform::photos::desktop {

// Answers the waiting pick with a path (empty: the user cancelled); false when none waits.
bool answer(const QString& path);
// The next pick is answered with this path at once, without waiting.
void answerNextWith(const QString& path);
// How many picks have been opened since the last reset.
int picksOpened();
// Nothing waiting, nothing queued, the count back to 0.
void reset();

}  // namespace platform::photos::desktop
