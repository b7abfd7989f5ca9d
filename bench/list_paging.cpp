// The received-challenges list paged to its end through the app: the list asks the cloud
// function getChallengeReceived ten records at a time (numberOfRecords 10, 20, 30 …) until a
// page comes back short, each page asked when the one before has been shown. Prints one
// JSON line: the wall time, the pages asked, the records shown and how many of them differ.
//
//   LIST_BENCH_TOKEN=… LIST_BENCH_USER=… build/bench/list_paging [--config FILE]
// bench/list-paging.sh makes the user and its challenges and runs it beside curl.
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSet>

#include <cstdio>

#include "app.h"
#include "modules/matchLists.h"
#include "platform/composer.h"
#include "platform/runtime.h"
#include "screens/AppScene.h"
#include "study_app.h"
#include "support.h"
#include "utilities/skylet.h"

namespace {
class Park : public varnelle::AppScene {};
}  // namespace

int main(int argc, char** argv) {
  bench::offscreenUnlessSet();
  QApplication qapp(argc, argv);
  const QString config = bench::configPath(argc, argv);
  const QString token = QString::fromUtf8(qgetenv("LIST_BENCH_TOKEN"));
  const QString user = QString::fromUtf8(qgetenv("LIST_BENCH_USER"));
  if (token.isEmpty() || user.isEmpty()) {
    std::fprintf(stderr, "LIST_BENCH_TOKEN and LIST_BENCH_USER name the user whose challenges are paged\n");
    return 2;
  }
  using namespace platform;
  namespace lists = varnelle::matchLists;
  bench::StudyApp app(config);
  composer::registerScene("Park", [] { return new Park; });
  varnelle::app().parse->saveUserCredentials(
      {{"sessionToken", token}, {"userObjId", user}, {"username", "bench"}, {"name", "Bench"}});
  composer::gotoScene("Park", {});
  Runtime& rt = Runtime::instance();
  rt.advance(50);

  int pages = 1;
  QElapsedTimer clock;
  clock.start();
  lists::ListOptions o;
  o.kind = lists::Kind::Challenge;
  lists::List* list = lists::List::create(composer::getScene("Park")->view, o);
  while (clock.elapsed() < 120000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
    rt.advance(1);
    if (list->pager->loading()) continue;
    if (!list->more) break;
    ++pages;
    list->nextPage();
  }
  const qint64 ms = clock.elapsed();
  QSet<QString> ids;
  for (const QJsonValue& v : list->records) ids.insert(v.toObject().value("objectId").toString());
  std::printf("{\"ms\": %lld, \"pages\": %d, \"records\": %d, \"unique\": %d}\n", static_cast<long long>(ms), pages,
              int(list->records.size()), int(ids.size()));
  return 0;
}
