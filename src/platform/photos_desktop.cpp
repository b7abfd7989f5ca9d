// The desktop's photo library: a file dialog when the window is shown, else a pick that a
// test or tool answers.
#include "platform/photos_desktop.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>

#include <optional>

#include "platform/log.h"
#include "platform/photos.h"
#include "platform/runtime.h"

namespace platform::photos {
namespace {
// An empty `waiting` means no pick is open. `next` is optional because an empty path is itself an
// answer (the user cancelled), distinct from no answer queued.
struct State {
  std::function<void(const QString&)> waiting;
  std::optional<QString> next;
  int opened = 0;
};
State& state() {
  static State s;
  return s;
}

// Takes the callback out of the state before calling it, so the callback can start a new pick
// without that one being cleared afterwards; with nothing waiting it does nothing.
void finish(const QString& path) {
  auto done = std::move(state().waiting);
  // A moved-from std::function has an unspecified value, and picking() relies on this one being
  // empty.
  state().waiting = nullptr;
  if (done) done(path);
}
}  // namespace

void pick(std::function<void(const QString& path)> done) {
  State& s = state();
  ++s.opened;
  if (s.waiting) {
    // One pick at a time: the earlier one counts as cancelled.
    auto earlier = std::move(s.waiting);
    s.waiting = nullptr;
    Runtime::instance().callLater([earlier] { earlier(QString()); });
  }
  s.waiting = std::move(done);
  if (s.next) {
    const QString path = *s.next;
    // The queued answer serves a single pick; the one after it waits or opens a dialog again.
    s.next.reset();
    Runtime::instance().callLater([path] { finish(path); });
    return;
  }
  const bool windowShown =
      Runtime::instance().options().showWindow && QGuiApplication::platformName() != QLatin1String("offscreen");
  if (!windowShown) {
    print(QStringLiteral("photos: a pick waits for its answer"));
    return;
  }
  auto* dialog = new QFileDialog(nullptr, QStringLiteral("Choose a photo"), QString(),
                                 QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.webp);;All files (*)"));
  dialog->setFileMode(QFileDialog::ExistingFile);
  // The dialog has no parent and open() returns at once, so closing it is what frees it.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QFileDialog::fileSelected, [](const QString& file) { finish(file); });
  QObject::connect(dialog, &QFileDialog::rejected, [] { finish(QString()); });
  dialog->open();
}

bool picking() { return bool(state().waiting); }

namespace desktop {
bool answer(const QString& path) {
  if (!state().waiting) return false;
  finish(path);
  return true;
}
void answerNextWith(const QString& path) { state().next = path; }
int picksOpened() { return state().opened; }
// A waiting callback is dropped uncalled here, unlike one replaced by a newer pick, which gets an
// empty path.
void reset() { state() = State(); }
}  // namespace desktop

}  // namespace platform::photos
