#pragma once
// Counts the writes of a key-value box from outside the app: inotify on the documents
// folder sees each time the box's file is renamed into place or written in place.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <functional>

#include <sys/inotify.h>
#include <unistd.h>

namespace testsupport {

// How many times the box `name` was written while `fn` ran; -1 without inotify.
inline int boxWritesDuring(const QString& documents, const std::function<void()>& fn,
                           const QByteArray& name = "data.json") {
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0 || inotify_add_watch(fd, QFile::encodeName(documents).constData(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
    qWarning("inotify is not available");
    if (fd >= 0) close(fd);
    return -1;
  }
  int writes = 0;
  auto drain = [&] {
    alignas(inotify_event) char buffer[1 << 16];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(at);
        if (e->len && QByteArray(e->name) == name) ++writes;
        at += sizeof(inotify_event) + e->len;
      }
    }
  };
  fn();
  drain();
  close(fd);
  return writes;
}

}  // namespace testsupport
