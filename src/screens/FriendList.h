#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <memory>
#include <vector>

#include "modules/facebookFriends.h"
#include "modules/friendRows.h"
#include "platform/display.h"
#include "platform/transition.h"
#include "platform/widget.h"
#include "screens/AppScene.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/newButton.h"
#include "utilities/skylet.h"

namespace varnelle {

class NavBar;

// The friend list: the user's friends on the backend and at the social network, in two
// tabs; a friend is challenged with a tap and removed after a left swipe.
class FriendList : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;
  void destroy(const platform::SceneEvent& e) override;
  void overlayEnded(const platform::SceneEvent& e) override;

  enum class Tab { App, Facebook };
  struct FriendRow {
    QJsonObject record;
    QPointer<friendRows::Row> row;
    QPointer<platform::Image> challengeIcon, deleteButton;
    bool deleteOut = false;
    platform::TweenHandle slide;
  };

  // Removes the tab's content and builds the chosen one afresh, with a new fetch.
  void selectTab(Tab tab);
  // The reply of the app friends, or the social friends handed over as a reply.
  void fill(const ResponseEvent& e);
  void updateEmptyState();

  Tab tab = Tab::App;
  QPointer<NavBar> bar;
  QPointer<platform::Image> selectedTab;
  QPointer<platform::Group> content;
  QPointer<platform::widget::ScrollView> list;
  QPointer<InformationText> emptyText, failureText;
  QPointer<newButton::Button> addButton, seeAllButton;
  QPointer<facebookFriends::List> social;
  std::vector<std::shared_ptr<FriendRow>> rows;

 private:
  void buildBar();
  void buildTabBar(double top);
  void addRow(const QJsonObject& record);
  void layOutRows();
  void showNearRows();
  void buildRow(const std::shared_ptr<FriendRow>& row);
  void gesture(const std::shared_ptr<FriendRow>& row, friendRows::Gesture g);
  void slideDelete(const std::shared_ptr<FriendRow>& row, bool out);
  void askRemoval(const std::shared_ptr<FriendRow>& row);
  void removeFriend(const std::shared_ptr<FriendRow>& row);
  void challenge(const QJsonObject& record);

  QPointer<platform::Rect> extent_;  // reaches down to the last friend's row
  bool left_ = false;
  int generation_ = 0;  // of the tab content: a reply for an earlier one is dropped
};

}  // namespace varnelle
