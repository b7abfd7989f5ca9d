#pragma once
// Work a service hands to the event loop, so that its completions never run inside the
// call that caused them, and that it can drop all at once when the app ends.
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace platform {

class Posted {
 public:
  // Runs fn from the event loop, unless dropAll() comes first.
  void later(std::function<void()> fn) {
    if (!context_) context_ = new QObject;
    QTimer::singleShot(0, context_.data(), std::move(fn));
  }
  // The context that work tied to this service (signal connections) lives on.
  QObject* context() {
    if (!context_) context_ = new QObject;
    return context_;
  }
  void dropAll() { delete context_.data(); }

 private:
  QPointer<QObject> context_;
};

}  // namespace platform
