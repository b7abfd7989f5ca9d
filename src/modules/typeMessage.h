#pragma once
// The message editor of the challenge screen and the match result: a layer over the whole
// screen with a top bar ("Cancel", "Done"), the user's avatar and a field for one short
// message of at most 50 bytes, with a counter of the bytes left.
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "platform/display.h"
#include "platform/timer.h"
#include "utilities/textField.h"

namespace varnelle {
class NavBar;
}

namespace varnelle::typeMessage {

// Bytes of UTF-8 a message may take.
inline constexpr int kLimit = 50;

// What an edit leaves: the text the field keeps and the bytes left. An edit past the limit
// is undone whole, back to the last text within it, so no character is ever cut.
struct Edit {
  QString text;
  int left = kLimit;
  bool undone = false;
};
Edit afterEdit(const QString& typed, const QString& lastWithin);
int bytesLeft(const QString& text);

struct Options {
  QVariantMap params;  // its `player2` is the addressee
  // Gets the message as typed, or nothing when it is blank.
  std::function<void(const std::optional<QString>& message)> callBack;
  std::function<void()> onCancel;
  std::optional<QString> text;  // the initial text
};

class Editor : public platform::Group {
  Q_OBJECT
 public:
  explicit Editor(platform::Group* parent) : Group(parent) {}
  ~Editor() override;
  void done();
  void cancel();

  QPointer<NavBar> bar;
  QPointer<AppTextField> field;  // made 200 ms after the editor
  QPointer<platform::Text> counter;

 private:
  friend Editor* create(platform::Group*, const Options&);
  void buildField();
  void onInput(platform::Event& e);
  void close();

  Options options_;
  QString lastText_;  // the last text within the limit
  platform::TimerHandle fieldTimer_;
  bool closed_ = false;
};

// The editor, built in `parent` (the screen's view). One editor at a time: a new one
// removes the one before.
Editor* create(platform::Group* parent, const Options& options);
// The editor on the screen, if any.
Editor* current();

// The addressee's name in the params' `player2`, or "Opponent Name".
QString addresseeName(const QVariantMap& params);

}  // namespace varnelle::typeMessage
