// Writes the box "data" in a tight loop until it is killed; the test that starts it
// kills it at a random moment and reads the box.
#include <QCoreApplication>
#include <QJsonArray>

#include "platform/storage.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  platform::storage::setFolder(platform::Folder::Documents, QString::fromLocal8Bit(argv[1]));
  platform::Box box(QStringLiteral("data"));
  box.load();
  QJsonArray progress;
  for (int i = 0; i < 30; ++i) progress.append(-1);
  // A large value makes each write take long enough to be cut in the middle.
  const QString filler(20000, QLatin1Char('x'));
  for (qint64 n = 0;; ++n) {
    progress[int(n % 30)] = QString::number(n % 100);
    box.set(QStringLiteral("lessonsDownloadingProgress"), progress);
    box.set(QStringLiteral("counter"), double(n));
    box.set(QStringLiteral("filler"), filler);
  }
}
