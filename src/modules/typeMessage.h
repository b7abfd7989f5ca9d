#pragma once
// The message editor of the result screen's chat and the challenge screen: a blurred copy
// of the screen under a white layer, a top bar with "Cancel" and "Done", the user's avatar
// and a field that holds at most 50 bytes of UTF-8, with a counter of the bytes left. One
// editor at a time.
#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "platform/display.h"
#include "platform/timer.h"

namespace varnelle {
class NavBar;
class AppTextField;
}  // namespace varnelle

namespace varnelle::typeMessage {

inline constexpr int kLimitBytes = 50;

// What an edit leaves: the text the field keeps and the counter's value. An edit past
// the limit is undone whole, back to the last text within it, so no character is ever cut.
struct Edit {
  QString text;
  int left = kLimitBytes;
  bool undone = false;
};
Edit afterEdit(const QString& typed, const QString& lastWithin);
// The bytes left for a text.
int bytesLeft(const QString& text);

struct Options {
  QJsonObject params;  // its `player2` is the addressee
  // Gets the message, or nothing when the text is blank.
  std::function<void(const std::optional<QString>& message)> callBack;
  std::function<void()> onCancel;
  std::optional<QString> text;  // the initial text
};

class Editor : public platform::Group {
  Q_OBJECT
 public:
  // Builds the editor over the whole stage; an editor already open is removed first.
  static Editor* create(const Options& options);
  ~Editor() override;
  // The editor that is open; none otherwise.
  static Editor* current();

  void done();
  void cancel();

  NavBar* navBar = nullptr;
  platform::Text* counter = nullptr;
  QPointer<AppTextField> field;

 private:
  using Group::Group;
  void build();
  void buildField();
  void onInput(platform::Event& e);
  void close();
  Options options_;
  QString lastWithin_;
  bool closed_ = false;
  platform::TimerHandle fieldTimer_;
};

}  // namespace varnelle::typeMessage
