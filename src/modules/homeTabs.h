#pragma once
// A bar of three tabs, "Your Turn", "Challenge" and "Result", each followed by its count,
// that tells which tab was chosen. The sheets the tabs would switch are not part of the
// app, and no screen loads the bar.
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

#include "platform/display.h"

namespace varnelle::homeTabs {

enum class Tab { YourTurn, Challenge, Result };

struct Options {
  double top = 0;
  double height = 30;
  std::function<void(Tab)> onSelect;
};

class Bar : public platform::Group {
  Q_OBJECT
 public:
  Bar(platform::Group* parent, const Options& options);
  void setCount(Tab tab, int count);
  void select(Tab tab);
  Tab selected() const { return selected_; }
  // The label of a tab with its count ("Your Turn 2").
  QString label(Tab tab) const;

  std::array<QPointer<platform::Text>, 3> labels;
  QPointer<platform::Rect> marker;  // under the chosen tab

 private:
  Options options_;
  std::array<int, 3> counts_{};
  Tab selected_ = Tab::YourTurn;
};

Bar* create(platform::Group* parent, const Options& options = {});

}  // namespace varnelle::homeTabs
