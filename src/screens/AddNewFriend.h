#pragma once
#include <QJsonObject>
#include <QPointer>
#include <QSet>

#include <memory>
#include <vector>

#include "modules/friendRows.h"
#include "platform/widget.h"
#include "screens/AppScene.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/skylet.h"
#include "utilities/textField.h"

namespace varnelle {

class NavBar;

// The user search: users found by the typed text, each added as a friend with a tap.
class AddNewFriend : public AppScene {
  Q_OBJECT
 public:
  static void registerScreen();
  void create(const platform::SceneEvent& e) override;
  void hide(const platform::SceneEvent& e) override;
  void destroy(const platform::SceneEvent& e) override;

  struct UserRow {
    QJsonObject record;
    QPointer<friendRows::Row> row;
  };

  // The text as submitted: an empty one shows the no-results text, any other is searched.
  void search(const QString& text);
  void showResults(const ResponseEvent& e);
  // Sends addFriend for the row's user, unless one is under way or done for that user.
  void add(const std::shared_ptr<UserRow>& row);

  QPointer<NavBar> bar;
  QPointer<AppTextField> field;
  QPointer<InformationText> hint, noResults;
  QPointer<platform::widget::ScrollView> list;
  std::vector<std::shared_ptr<UserRow>> rows;

 private:
  void clearRows();
  void addRow(const QJsonObject& record);
  void layOutRows();
  void onInput(platform::Event& e);

  double listTop_ = 0;
  bool left_ = false;
  int generation_ = 0;   // of the result table: a reply for an earlier search is dropped
  QSet<QString> asked_;  // users whose addFriend is under way or has succeeded
};

}  // namespace varnelle
