#pragma once
// The portrait in the random-opponent search: while the search runs, the default avatar
// in a red ring with a magnifier circling it and "Searching an opponent."; once an
// opponent is found, the opponent's picture and name.
#include <QJsonObject>

#include "platform/display.h"
#include "platform/transition.h"

namespace varnelle {

class OpponentPhoto : public platform::Group {
  Q_OBJECT
 public:
  static OpponentPhoto* create(platform::Group* parent);
  ~OpponentPhoto() override;
  // The searching look, circling.
  void start();
  // The searching look hidden, the circling stopped.
  void stop();
  // As stop, the circling group fading out in 200 ms.
  void hide(std::function<void()> onComplete = {});
  // Shows the opponent of the match record (by the player key).
  void update(const QJsonObject& record);
  bool circling() const { return circling_; }

  platform::Group* searching = nullptr;  // backing, default avatar and ring
  platform::Group* orbit = nullptr;      // turns once a second, the magnifier on it
  platform::Image* magnifier = nullptr;
  platform::Group* found = nullptr;  // the opponent's avatar
  platform::Text* text = nullptr;

 private:
  explicit OpponentPhoto(platform::Group* parent) : Group(parent) {}
  void turn();
  bool circling_ = false;
  platform::TweenHandle orbitTween_, iconTween_, fade_;
};

}  // namespace varnelle
