// The photo cache and the circled avatar, with pictures served by the development
// backend's file store: the photo-tag rules, the cache folder, hostile picture names,
// error replies, and the avatar's lines.
#include <QtTest>

#include <QCryptographicHash>
#include <QImage>

#include "app.h"
#include "platform/network.h"
#include "platform/runtime.h"
#include "platform/storage.h"
#include "support/backendUsers.h"
#include "support/driver.h"
#include "support/localServer.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CircledAvatar.h"
#include "utilities/downloadUserPhotos.h"
#include "utilities/skylet.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::CircledAvatar;
namespace photos = varnelle::downloadUserPhotos;

namespace {

// A single flat colour means one sampled pixel is enough to tell which picture is on the stage.
// The PNG is encoded in memory, so the same bytes can be written to a file and compared with it
// later.
QByteArray png(const QColor& colour) {
  QImage img(40, 40, QImage::Format_ARGB32);
  img.fill(colour);
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return bytes;
}

// A file that can't be opened reads as empty, just like one that is empty. A test that compares
// contents before and after must therefore first check that the bytes are not empty, as
// hostileNames does.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The folder is made first because QFile creates no folders and init() removes the cache folder
// before each test. A failed QVERIFY here returns from this helper only: the calling test is
// marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Uploads a picture to the backend's file store and returns its address.
QString uploadPicture(AppDriver& d, const QColor& colour) {
  const QString name = "face.png";
  writeFile(storage::pathForFile(name, Folder::Temporary), png(colour));
  QString url;
  bool done = false;
  // The backend takes files from signed-in users: the picture is a new account's.
  app().parse->setSessionToken(testsupport::newBackendUser(d, "Picture").token);
  app().parse->uploadFile({name, Folder::Temporary}, [&](const varnelle::ResponseEvent& e) {
    if (e.name == "parseResponse") {
      done = true;
      if (!e.failed()) url = e.response.toObject().value("url").toString();
    }
  });
  if (!d.waitUntil([&] { return done; })) qWarning("the backend did not answer the upload");
  app().parse->setSessionToken(QString());
  return url;
}

// The colour of the photo group as drawn, beside the spinner at its middle.
QString colourAt(const DisplayObject* g) {
  // The spinner turns at the centre and would spoil a sample taken there. On the 100 by 100
  // placeholder, 30 to the right and 30 down is still 20 inside the edges.
  const QPointF c = g->contentBounds().center() + QPointF(30, 30);
  const QImage img = Runtime::instance().renderRegion(QRectF(c.x() - 2, c.y() - 2, 4, 4));
  const QColor px = img.pixelColor(img.width() / 2, img.height() / 2);
  if (px.red() > 200 && px.green() < 60 && px.blue() < 60) return "red";
  if (px.blue() > 200 && px.red() < 60 && px.green() < 60) return "blue";
  // The placeholder's grey is 0.8 in each channel, and 0.8 * 255 = 204. Channels from 201 to 207
  // pass, which leaves room for rounding in the drawing.
  if (qAbs(px.red() - 204) < 4 && qAbs(px.green() - 204) < 4 && qAbs(px.blue() - 204) < 4) return "grey";
  // The channel values go into the text so that a failed QCOMPARE prints what was really drawn.
  return QString("other(%1,%2,%3)").arg(px.red()).arg(px.green()).arg(px.blue());
}

// A group without a spinner counts as not spinning, so callers need no null check of their own.
bool spinning(photos::PhotoGroup* g) { return g->spinner && g->spinner->isPlaying(); }

QString documentsPath(const QString& relative) { return storage::pathForFile(relative, Folder::Documents); }

constexpr int kNoTag = 1000;  // a table value: the record has no tag

}  // namespace

class AvatarsTest : public QObject {
  Q_OBJECT

  QString redURL_, missingURL_;
  AppDriver d_;
  // Moves the pictures elsewhere: "/to-red" and "/to-missing" answer 302 with the
  // backend's addresses, "/loop" redirects to itself for ever.
  std::unique_ptr<LocalServer> mover_;
  QString addressOf(const QString& word) const {
    if (word == "red") return redURL_;
    if (word == "missing") return missingURL_;
    if (word == "none") return QString();
    if (word.startsWith('/')) return mover_->url(word);
    return word;
  }
  // The options of an uploaded user picture (photo tag 1) of that address and name.
  static photos::Options uploaded(const QString& url, const QString& name) {
    photos::Options o;
    o.photoTag = 1;
    o.fileURL = url;
    o.photoName = name;
    return o;
  }
  // A photo group on the stage, centred on (x, 100).
  static photos::PhotoGroup* placed(const photos::Options& o, double x) {
    auto* g = photos::getUserPhoto(Runtime::instance().stage(), o);
    g->setPosition(x, 100);
    return g;
  }

 private slots:
  void initTestCase() {
    d_.start();
    d_.advance(100);
    redURL_ = uploadPicture(d_, Qt::red);
    QVERIFY2(redURL_.startsWith("http://"), "the development backend must be running (scripts/servers test-start)");
    missingURL_ = redURL_.left(redURL_.lastIndexOf('/') + 1) + "0123456789abcdef_missing.png";
    mover_ = std::make_unique<LocalServer>([this](LocalServer::Received& r) {
      const QByteArray to = r.target == "/to-red"       ? redURL_.toUtf8()
                            : r.target == "/to-missing" ? missingURL_.toUtf8()
                                                        : r.target;
      LocalServer::send(r,
                        "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
  }

  // Runs before every test function and every table row. The rows reuse the name alice.png with
  // different colours, so both the files on disk and the images held in memory have to go, or a
  // row could show the picture of an earlier one.
  void init() {
    QDir(documentsPath(photos::kCacheFolder)).removeRecursively();
    Image::clearCache();
  }

  // --- The photo-tag rules ------------------------------------------------------

  void photoTags_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("cached");      // a blue picture is in the cache under the name
    QTest::addColumn<QString>("address");  // "red", "missing" (a 404), "none", a path of the mover, or an address
    QTest::addColumn<QString>("decision");
    QTest::addColumn<bool>("fetches");
    QTest::addColumn<QString>("shown");  // what the group finally shows
    QTest::addColumn<bool>("spins");     // the spinner still turns at the end

    QTest::newRow("1, cached") << 1 << true << "red"
                               << "found" << false << "blue" << false;
    QTest::newRow("1, not cached") << 1 << false << "red"
                                   << "not found" << true << "red" << false;
    QTest::newRow("no tag, not cached") << kNoTag << false << "red"
                                        << "not found" << true << "red" << false;
    QTest::newRow("no tag, cached") << kNoTag << true << "red"
                                    << "found" << false << "blue" << false;
    QTest::newRow("0, cached: fetched all the same") << 0 << true << "red"
                                                     << "not found" << true << "red" << false;
    QTest::newRow("-1 is 0") << -1 << true << "red"
                             << "not found" << true << "red" << false;
    QTest::newRow("5: the default avatar") << 5 << false << "red"
                                           << "localImage" << false << "avatar" << false;
    QTest::newRow("2, cached: the default avatar") << 2 << true << "none"
                                                   << "localImage" << false << "avatar" << false;
    QTest::newRow("0, no address") << 0 << false << "none"
                                   << "url missing" << false << "grey" << false;
    QTest::newRow("1, no address, not cached") << 1 << false << "none"
                                               << "url missing" << false << "grey" << false;
    QTest::newRow("-3 with an address") << -3 << false << "red"
                                        << "not found" << false << "grey" << true;
    QTest::newRow("1, a 404") << 1 << false << "missing"
                              << "not found" << true << "grey" << true;
    QTest::newRow("0, a 404 over a cached picture") << 0 << true << "missing"
                                                    << "not found" << true << "grey" << true;
    QTest::newRow("1, moved with a 302") << 1 << false << "/to-red"
                                         << "not found" << true << "red" << false;
    QTest::newRow("0, moved to a 404 over a cached picture") << 0 << true << "/to-missing"
                                                             << "not found" << true << "grey" << true;
    QTest::newRow("1, redirected for ever") << 1 << false << "/loop"
                                            << "not found" << true << "grey" << true;
    QTest::newRow("a local file address") << 1 << false << "file:///etc/hostname"
                                          << "url missing" << false << "grey" << false;
    QTest::newRow("another scheme") << 0 << false << "ftp://127.0.0.1/face.png"
                                    << "url missing" << false << "grey" << false;
  }
  void photoTags() {
    QFETCH(int, tag);
    QFETCH(bool, cached);
    QFETCH(QString, address);
    QFETCH(QString, decision);
    QFETCH(bool, fetches);
    QFETCH(QString, shown);
    QFETCH(bool, spins);
    const QString file = documentsPath(photos::kCacheFolder + "/alice.png");
    const QByteArray blue = png(Qt::blue);
    if (cached) writeFile(file, blue);

    photos::Options o;
    if (tag != kNoTag) o.photoTag = tag;
    o.fileURL = addressOf(address);
    o.photoName = "alice.png";
    QList<photos::Location> completions;
    o.onComplete = [&](const photos::Location& l) { completions << l; };

    const int before = network::pendingCount();
    const photos::Decision dec = photos::downloadFile(o);
    QCOMPARE(dec.result, decision);
    QCOMPARE(network::pendingCount() - before, fetches ? 1 : 0);
    QVERIFY(d_.waitUntil([] { return network::pendingCount() == 0; }));
    // The same again through the photo group, from the same start.
    completions.clear();
    QDir(documentsPath(photos::kCacheFolder)).removeRecursively();
    if (cached) writeFile(file, blue);

    auto* g = photos::getUserPhoto(Runtime::instance().stage(), o);
    g->setPosition(160, 200);
    QCOMPARE(network::pendingCount(), fetches ? 1 : 0);  // a picture of the cache or the app is there at once
    QVERIFY(d_.waitUntil([] { return network::pendingCount() == 0; }));
    // A fetched picture is decoded on a worker before it shows, and the caller hears of it
    // once it shows.
    const int completed = shown == "grey" ? 0 : 1;
    QVERIFY(d_.waitUntil([&] { return completions.size() >= completed; }));
    d_.advance(50);
    if (shown == "avatar") {
      QVERIFY(g->picture);
      QCOMPARE(g->picture->path(), photos::kDefaultAvatar);
    } else {
      QCOMPARE(colourAt(g), shown);
    }
    QCOMPARE(spinning(g), spins);
    QCOMPARE(completions.size(), shown == "grey" ? 0 : 1);
    if (!completions.isEmpty()) {
      QCOMPARE(completions[0].path, shown == "avatar" ? photos::kDefaultAvatar : photos::kCacheFolder + "/alice.png");
      QCOMPARE(completions[0].dir, shown == "avatar" ? Folder::Resource : Folder::Documents);
    }
    // What the cache holds afterwards: the fetched picture, the old one, or nothing.
    if (shown == "red")
      QCOMPARE(readFile(file), readFile(storage::pathForFile("face.png", Folder::Temporary)));
    else if (cached)
      QCOMPARE(readFile(file), blue);
    else
      QVERIFY(!QFile::exists(file));
    g->removeSelf();
  }

  // Two users without a picture name share the cache file "guest": the second one shows
  // the first one's picture without a fetch.
  void guestNameShared() {
    photos::Options o = uploaded(redURL_, "");
    auto* first = placed(o, 100);
    QVERIFY(d_.waitUntil([&] { return first->picture != nullptr; }));
    QVERIFY(QFile::exists(documentsPath(photos::kCacheFolder + "/guest")));
    o.fileURL = missingURL_;
    auto* second = placed(o, 220);
    QCOMPARE(network::pendingCount(), 0);
    d_.advance(20);
    QCOMPARE(colourAt(second), QString("red"));
    first->removeSelf();
    second->removeSelf();
  }

  // A photo found in the cache that no picture has shown yet is decoded on a worker before
  // it shows, as a fetched one is: a list building its rows as it scrolls would otherwise
  // decode each one in the frame that first draws it. One already shown shows at once.
  void cachedPhotoDecodedBeforeItShows() {
    const QString relative = photos::kCacheFolder + "/dora.png";
    writeFile(documentsPath(relative), png(Qt::blue));
    const photos::Options o = uploaded(missingURL_, "dora.png");
    auto* first = placed(o, 100);
    QVERIFY(!first->picture);
    QVERIFY(first->spinner);
    QVERIFY(Image::isDecoded(relative, Folder::Documents));  // handed to the workers
    QCOMPARE(network::pendingCount(), 0);
    QVERIFY(d_.waitUntil([&] { return first->picture != nullptr; }));
    QVERIFY(!first->spinner);
    d_.advance(20);
    QCOMPARE(colourAt(first), QString("blue"));
    auto* second = placed(o, 220);
    QVERIFY(second->picture);
    d_.advance(20);
    QCOMPARE(colourAt(second), QString("blue"));
    first->removeSelf();
    second->removeSelf();
  }

  // A picture that was shown from the cache and is then fetched anew shows the new one.
  void refetchedPictureShowsFresh() {
    writeFile(documentsPath(photos::kCacheFolder + "/carol.png"), png(Qt::blue));
    photos::Options o = uploaded(redURL_, "carol.png");
    auto* cachedOne = placed(o, 100);
    // Decoded on a worker first, as every user photo is.
    QVERIFY(d_.waitUntil([&] { return cachedOne->picture != nullptr; }));
    d_.advance(20);
    QCOMPARE(colourAt(cachedOne), QString("blue"));
    o.photoTag = 0;
    auto* fetched = placed(o, 220);
    QVERIFY(d_.waitUntil([&] { return fetched->picture != nullptr; }));
    d_.advance(20);
    QCOMPARE(colourAt(fetched), QString("red"));
    cachedOne->removeSelf();
    fetched->removeSelf();
  }

  // A picture name from a user record never reaches a file outside the cache folder.
  void hostileNames_data() {
    QTest::addColumn<QString>("photoName");
    QTest::newRow("the word database") << "../TehmarDictionary";
    QTest::newRow("the settings box") << "../data.json";
    QTest::newRow("the session box, absolute") << (QDir::tempPath() + "/parse.json");
    QTest::newRow("a folder") << "sub/face.png";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("a hidden name") << ".face.png";
    QTest::newRow("a backslash") << "..\\data.json";
    QTest::newRow("a variant name") << "face@2x.png";
  }
  void hostileNames() {
    QFETCH(QString, photoName);
    const QString db = documentsPath("TehmarDictionary"), box = documentsPath("data.json");
    const QByteArray dbBytes = readFile(db), boxBytes = readFile(box);
    // Without this check a missing database would read as empty both before and after, and the
    // comparison below would prove nothing.
    QVERIFY(!dbBytes.isEmpty());
    // Hidden files are listed too, so that a stray file such as ".face.png" would be noticed.
    const QStringList docsBefore = QDir(storage::folder(Folder::Documents)).entryList(QDir::Files | QDir::Hidden);

    const QString cacheName = photos::cacheFileName(photoName);
    QVERIFY(cacheName.startsWith("h-"));
    // Such a name is replaced as a whole, not repaired: the prefix "h-" and 40 more characters
    // make 42.
    QCOMPARE(cacheName.size(), 42);

    photos::Options o;
    // Tag 0 makes sure that the picture is fetched and a file really written under the replaced
    // name.
    o.photoTag = 0;
    o.fileURL = redURL_;
    o.photoName = photoName;
    auto* g = photos::getUserPhoto(Runtime::instance().stage(), o);
    g->setPosition(160, 200);
    QVERIFY(d_.waitUntil([&] { return g->picture != nullptr; }));
    d_.advance(20);
    QCOMPARE(colourAt(g), QString("red"));
    QCOMPARE(readFile(db), dbBytes);
    QCOMPARE(readFile(box), boxBytes);
    QCOMPARE(QDir(storage::folder(Folder::Documents)).entryList(QDir::Files | QDir::Hidden), docsBefore);
    // init() emptied the folder, so the one file in it must be the one this fetch wrote.
    QCOMPARE(QDir(documentsPath(photos::kCacheFolder)).entryList(QDir::Files | QDir::Hidden), QStringList{cacheName});
    QVERIFY(!QFile::exists(QDir::tempPath() + "/parse.json"));
    g->removeSelf();
  }

  // Ordinary names must pass through unchanged. "guest" is among them because users without a
  // picture name share the file of that name.
  void plainNamesKeepTheirName() {
    for (const QString& n : {"guest", "a1b2_face-01.png", "9f86d081884c7d659a2feaa0c55ad015_userPicture.png"})
      QCOMPARE(photos::cacheFileName(n), n);
  }

  // The placeholder: the default avatar at a numeric size, else a grey rectangle.
  void placeholders() {
    photos::Options o;
    o.photoTag = 1;
    o.fileURL = missingURL_;
    o.photoName = "nobody.png";
    o.size = 53.1;
    auto* sized = photos::getUserPhoto(Runtime::instance().stage(), o);
    auto* avatar = qobject_cast<Image*>(sized->placeholder);
    QVERIFY(avatar);
    QCOMPARE(avatar->path(), photos::kDefaultAvatar);
    QCOMPARE(avatar->width(), 53.1);
    QCOMPARE(avatar->height(), 53.1);
    QVERIFY(spinning(sized));
    o.size.reset();
    auto* plain = photos::getUserPhoto(Runtime::instance().stage(), o);
    QVERIFY(!qobject_cast<Image*>(plain->placeholder));
    QCOMPARE(plain->placeholder->width(), 100.0);
    QCOMPARE(plain->placeholder->height(), 100.0);
    QCOMPARE(plain->placeholder->fill().color, Color(0.8, 0.8, 0.8));
    // Both groups have asked for the missing picture. Their requests must end here, or they would
    // still be counted as pending in the next test.
    QVERIFY(d_.waitUntil([] { return network::pendingCount() == 0; }));
    sized->removeSelf();
    plain->removeSelf();
  }

  // A download that ends after its group went leaves the file and shows nothing.
  void groupGoneBeforeTheDownload() {
    photos::Options o;
    o.photoTag = 1;
    o.fileURL = redURL_;
    o.photoName = "late.png";
    int calls = 0;
    o.onComplete = [&](const photos::Location&) { ++calls; };
    auto* g = photos::getUserPhoto(Runtime::instance().stage(), o);
    // The group goes before the event loop has had a chance to deliver the reply, so the download
    // always ends without it. The stored file remains of use: the next request for late.png can
    // take it from the cache.
    g->removeSelf();
    QVERIFY(d_.waitUntil([] { return network::pendingCount() == 0; }));
    d_.advance(20);
    QCOMPARE(calls, 0);
    QVERIFY(QFile::exists(documentsPath(photos::kCacheFolder + "/late.png")));
  }

  void setImageNeedsAPath() {
    photos::Options o;
    o.photoTag = 1;
    auto* g = photos::getUserPhoto(Runtime::instance().stage(), o);
    // Older lines are dropped so that the message found below must come from this setImage call.
    d_.logLines().clear();
    g->setImage({});
    QVERIFY(d_.logged("A path is required in the parameters"));
    QVERIFY(!g->picture);
    QVERIFY(g->placeholder);
    g->removeSelf();
  }

  // --- The circled avatar -------------------------------------------------------

  void avatarLines_data() {
    QTest::addColumn<QVariant>("name");   // invalid: none
    QTest::addColumn<QVariant>("score");  // invalid: none
    QTest::addColumn<QString>("nameLine");
    QTest::addColumn<QString>("scoreLine");
    QTest::newRow("no score") << QVariant("Amna") << QVariant() << "Amna"
                              << "";
    QTest::newRow("score 0") << QVariant("Amna") << QVariant(0.0) << "Amna"
                             << "Score: 0";
    QTest::newRow("score 70") << QVariant("Amna") << QVariant(70.0) << "Amna"
                              << "Score: 70";
    QTest::newRow("15 characters stay") << QVariant("Abcdefghijklmno") << QVariant() << "Abcdefghijklmno"
                                        << "";
    QTest::newRow("20 characters are cut") << QVariant("Abcdefghijklmnopqrst") << QVariant() << "Abcdefghijkl..."
                                           << "";
  }
  void avatarLines() {
    QFETCH(QVariant, name);
    QFETCH(QVariant, score);
    QFETCH(QString, nameLine);
    QFETCH(QString, scoreLine);
    CircledAvatar::Options o;
    if (name.isValid()) o.name = name.toString();
    if (score.isValid()) o.score = score.toDouble();
    auto* a = CircledAvatar::create(Runtime::instance().stage(), o);
    QVERIFY(a->name);
    QCOMPARE(a->name->text(), nameLine);
    QCOMPARE(a->score->text(), scoreLine);
    a->removeSelf();
  }

  void avatarLayout() {
    CircledAvatar::Options o;
    o.name = "Bilal";
    o.nameFontSize = 14;
    o.nameX = 10;
    o.nameY = 100;
    o.anchorX = 0;
    CircledAvatar::PhotoOptions p;
    p.scale = 0.5;
    p.photoTag = 2;
    auto* a = CircledAvatar::create(Runtime::instance().stage(), o, p);
    a->setPosition(160, 200);
    // The photo and frame scale; the name keeps its size and only its place scales.
    QCOMPARE(a->frameGroup->xScale(), 0.5);
    // At scale 0.5 a width of 59 means that the frame is 118 wide at full size.
    QCOMPARE(a->frame->contentBounds().width(), 59.0);
    QCOMPARE(a->name->fontSize(), 14.0);
    // Only the vertical offset follows the photo's scale: 100 * 0.5 = 50, while the horizontal 10
    // stays as given.
    QCOMPARE(a->name->pos(), QPointF(10, 50));
    QCOMPARE(a->name->anchorX(), 0.0);
    QCOMPARE(a->photo->picture->path(), photos::kDefaultAvatar);
    // Bottom to top: the back, the photo, the frame; then the score and the name.
    QCOMPARE(a->frameGroup->children(), (std::vector<DisplayObject*>{a->back, a->photo, a->frame}));
    // The score line is a child even though no score was set, whereas the name object exists only
    // when a name was given.
    QCOMPARE(a->children(), (std::vector<DisplayObject*>{a->frameGroup, a->score, a->name}));
    a->setText(QString("Bilal Ahmed Qureshi Khan"));
    // The 12 characters kept include the space after "Ahmed", which is why a space stands before
    // the dots.
    QCOMPARE(a->name->text(), QString("Bilal Ahmed ..."));
    a->setText(42);  // not a text
    QCOMPARE(a->name->text(), QString("Bilal Ahmed ..."));
    a->setFillColorText(Color(0, 0, 1));
    QCOMPARE(a->name->fill().color, Color(0, 0, 1));
    a->removeSelf();

    // Without a name there is no text object, so the two setters must do nothing instead of using
    // a null pointer. With no photo options the scale is 0.6.
    auto* nameless = CircledAvatar::create(Runtime::instance().stage());
    QVERIFY(!nameless->name);
    nameless->setText(QString("x"));
    nameless->setFillColorText(Color(0, 0, 1));
    QCOMPARE(nameless->frameGroup->xScale(), 0.6);
    nameless->removeSelf();
  }

  // An avatar whose picture has to be fetched fills in when it arrives, cut round.
  void avatarPhotoArrives() {
    CircledAvatar::PhotoOptions p;
    p.photoTag = 1;
    p.fileURL = redURL_;
    p.photoName = "bilal.png";
    p.scale = 1;
    bool done = false;
    p.onComplete = [&](const photos::Location&) { done = true; };
    auto* a = CircledAvatar::create(Runtime::instance().stage(), {}, p);
    a->setPosition(160, 200);
    // The reply can only arrive once the event loop runs, so right after creation there is no
    // picture yet.
    QVERIFY(!a->photo->picture);
    QVERIFY(d_.waitUntil([&] { return done; }));
    d_.advance(20);
    QCOMPARE(colourAt(a->photo), QString("red"));
    // The corner of the square picture is cut away by the round mask.
    const QImage img = Runtime::instance().renderRegion(QRectF(160 - 50, 200 - 50, 100, 100));
    // This pixel lies near the top left corner of the area around the avatar, where a square
    // picture would still be red but a round one no longer reaches.
    const QColor corner = img.pixelColor(3, 3);
    QVERIFY2(!(corner.red() > 200 && corner.green() < 60), "the photo is not cut round");
    // Beside it, the default avatar at the usual scale with its two lines.
    CircledAvatar::Options lines;
    lines.name = "Amna Siddiqui";
    lines.score = 70;
    CircledAvatar::PhotoOptions plain;
    plain.photoTag = 2;
    plain.size = 100;
    auto* other = CircledAvatar::create(Runtime::instance().stage(), lines, plain);
    other->setPosition(160, 360);
    other->score->setY(-50);
    d_.advance(20);
    // The picture is written for people to look at; the check only makes sure that it could be
    // taken.
    QVERIFY(d_.screenshot(AppDriver::shotPath("avatar")));
    a->removeSelf();
    other->removeSelf();
  }
};

QTEST_MAIN(AvatarsTest)
#include "test_avatars.moc"
