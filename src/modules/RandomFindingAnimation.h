#pragma once
// What the home screen and the match result screen need of the random-opponent search
// overlay, their `animator`: start a search, hand it a match that an opponent joined,
// and tell whether it runs. The multiplayer module builds the overlay itself and gives
// its builder here; until it has, no overlay is built and no search can start.
#include <QString>
#include <functional>

#include "platform/display.h"

namespace varnelle {

class RandomFindingAnimation : public platform::Group {
  Q_OBJECT
 public:
  using Group::Group;
  // The search runs: the push controller hands a joined match to it instead of asking.
  virtual bool isFindingAnimPlaying() const = 0;
  // Starts the search for a random opponent.
  virtual void createRandomMatch() = 0;
  // An opponent joined the match the search made: load it and open the match.
  virtual void loadMatchAndGoNext(const QString& matchId) = 0;

  using Builder = std::function<RandomFindingAnimation*(platform::Group* parent)>;
  static void setBuilder(Builder builder);
  // A new overlay in the parent; none while no builder is given.
  static RandomFindingAnimation* create(platform::Group* parent);
};

}  // namespace varnelle
