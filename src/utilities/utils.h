#pragma once
// The app's shared routines.
#include <QString>
#include <QVariantMap>
#include <optional>

#include "platform/values.h"

#include "utilities/utilsData.h"
#include "utilities/utilsScreen.h"

namespace varnelle {
class FacebookHandler;
}

namespace varnelle::utils {

// The two ordinary screen changes, in the app's transition time: a move forward slides
// the new screen in from the right, a move back from the left. Other moves (a fade) give
// their options to the composer themselves.
void goForward(const QString& screen, const QVariantMap& params = {});
void goBack(const QString& screen, const QVariantMap& params = {});

struct GotoMenuOptions {
  std::optional<platform::Effect> effect;  // the way back (slideRight) when not given
  std::optional<double> transTime;         // the transition time (250 ms) when not given
};
// Opens the home screen.
void gotoMenu(const GotoMenuOptions& options = {});

// Submits the score of a match that was ended by the app going away.
void setScoreOfKilledMatch();

// One more opening of the lesson word-card screen for the donation check under
// `donateCounter`; an absent counter counts as 0.
void donateCounterIncreament();

// The donation check of the home screen: once the word-card screen has been opened
// donateLimit times since the last answer, asks for a donation (unless another alert is
// open; then it asks at the next occasion).
void donateNow();

// The app's one social-network login handler, made with the network's application id the
// first time it is asked for; it lives as long as the run.
FacebookHandler& facebookHandler();

}  // namespace varnelle::utils
