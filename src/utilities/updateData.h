#pragma once
// The settings store over the key-value box "data".
#include <QJsonValue>
#include <QString>

#include <functional>

#include "platform/storage.h"

namespace platform {
struct SystemEvent;
}

namespace varnelle {

class UpdateData {
 public:
  // Opens the box, writing the first-run defaults when it does not exist yet.
  static UpdateData* create();

  // The stored value, or undefined when the key is absent.
  QJsonValue getValue(const QString& key) const;
  // Stores the value and saves at once, also a value the box already holds; an undefined
  // or null value removes the key.
  void setValue(const QString& key, const QJsonValue& value);
  // Lesson 1..30's download progress as a number.
  double getLessonsDownloadingProgress(int lesson) const;
  void setLessonsDownloadingProgress(int lesson, const QJsonValue& value);
  // The start routine. The shell hands in its handler of application events: it knows the
  // screens that a suspend concerns.
  void setStartValues(const std::function<void(const platform::SystemEvent&)>& onSystemEvent);
  // The per-start values, saved together.
  void resetPerStartValues();

  const platform::Box& box() const { return box_; }

 private:
  UpdateData();
  // Stores the values in one save.
  void store(const QJsonObject& values);
  platform::Box box_;
};

}  // namespace varnelle
