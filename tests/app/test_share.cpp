// The share flow from a share button: one capture, the preview that drops in, the panel
// of the platform's targets, the sheets and their alerts, and the roads that close it.
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "app.h"
#include "config.h"
#include "modules/SharingHandler.h"
#include "modules/sharing.h"
#include "platform/composer.h"
#include "platform/runtime.h"
#include "platform/share.h"
#include "support/desktop.h"
#include "support/driver.h"
#include "support/standIn.h"
#include "utilities/CustomPopUp.h"
#include "utilities/NavBar.h"
#include "utilities/colors.h"
#include "utilities/newButton.h"
#include "utilities/utilsScreen.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::COLORS;
using varnelle::CustomPopUp;
using varnelle::SharingHandler;
namespace newButton = varnelle::newButton;
namespace sharing = varnelle::sharing;
namespace utils = varnelle::utils;

namespace {

std::optional<double> g_captureBottom;

// A screen with a share button, as the nine screens that carry one have it.
class ShareStand : public StandIn {
 public:
  void create(const SceneEvent&) override {
    varnelle::NavBar::Options no;
    no.title = QStringLiteral("Chapter 12");
    varnelle::NavBar::create(view, no);
    TextOptions to;
    to.text = QStringLiteral("bounty");
    to.font = app().FONT1;
    to.fontSize = 30;
    to.align = Align::Center;
    to.x = app().w;
    to.y = 0.3 * app().H;
    auto* word = new Text(view, to);
    word->setTextColor(COLORS.red);
    newButton::Options bo;
    bo.label = QStringLiteral("Share");
    bo.width = 120;
    bo.onRelease = [this](Event&) {
      utils::CaptureBounds b;
      b.yMax = g_captureBottom;
      SharingHandler::shareScreen(view, b);
      return true;
    };
    shareButton = newButton::create(view, bo);
    shareButton->setPosition(app().w, 0.8 * app().H);
  }
  newButton::Button* shareButton = nullptr;
};

struct Fixture {
  AppDriver d;
  // `settle`: the time the screen has had before the test goes on (its top bar binds the
  // back key 500 ms after it was built).
  void start(const Persona& p = {}, double settle = 600) {
    share::desktop::reset();
    d.start(p);
    d.advance(700);
    standInWhereMissing<ShareStand>({"ShareStand", "Elsewhere"});
    // The home screen's first-launch offer is declined.
    if (auto* p = openAlert()) QVERIFY(answerAlert(d, int(p->buttons.size())));
    composer::gotoScene(QStringLiteral("ShareStand"), {});
    d.advance(settle);
  }
  ~Fixture() {
    share::desktop::reset();
    g_captureBottom.reset();
  }
  ShareStand* stand() const { return dynamic_cast<ShareStand*>(composer::currentScene()); }
  void pressShare() { QVERIFY(d.tap(stand()->shareButton)); }
  QList<DisplayObject*> handlers() const {
    return d.findAll([](DisplayObject* o) { return o->name == QLatin1String("SharingHandler"); }, false);
  }
  QList<DisplayObject*> previews() const {
    return d.findAll([](DisplayObject* o) { return o->name == QLatin1String("sharePreview"); }, false);
  }
  SharingHandler* handler() const {
    return handlers().isEmpty() ? nullptr : qobject_cast<SharingHandler*>(handlers().last());
  }
  sharing::Preview* preview() const {
    return previews().isEmpty() ? nullptr : qobject_cast<sharing::Preview*>(previews().last());
  }
  newButton::Button* button(const QString& label) const {
    for (newButton::Button* b : handler()->buttons())
      if (b->text() == label) return b;
    return nullptr;
  }
  QStringList labels() const {
    QStringList out;
    for (newButton::Button* b : handler()->buttons()) out << b->text();
    return out;
  }
  CustomPopUp* dialog() const { return alertOnStage(d); }
  QString alertText() const { return testsupport::alertText(); }
  // Press, 250 ms to the panel, and the 500 ms drop of the preview.
  void openPanel() {
    pressShare();
    d.advance(800);
    QVERIFY(handler());
    QVERIFY(handler()->panel()->isShown());
  }
  // The share pictures' own folder inside the temporary folder.
  QString temp(const QString& name) const { return utils::shareFilePath(name); }
};

timespec modified(const QString& path) {
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  return st.st_mtim;
}

}  // namespace

class ShareTest : public QObject {
  Q_OBJECT

 private slots:
  // Two quick presses: one capture, one panel, one preview.
  void twoQuickPressesShareOnce() {
    Fixture f;
    f.start();
    f.pressShare();
    QVERIFY(SharingHandler::isSharing());
    const timespec first = modified(f.temp("Screen_Captured.png"));
    f.d.advance(20);
    f.pressShare();
    const timespec second = modified(f.temp("Screen_Captured.png"));
    QCOMPARE(second.tv_sec, first.tv_sec);
    QCOMPARE(second.tv_nsec, first.tv_nsec);
    f.d.advance(100);
    QVERIFY(f.handlers().isEmpty());  // built 250 ms after the press
    f.d.advance(650);
    QCOMPARE(f.handlers().size(), 1);
    QCOMPARE(f.previews().size(), 1);
    QVERIFY(QFile::exists(f.temp("share.png")));
    // Only the user may look into the folder of the share pictures, a folder of the
    // temporary folder's own.
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(QFileInfo(f.temp("share.png")).path()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0700u);
    QCOMPARE(QFileInfo(QFileInfo(f.temp("share.png")).path()).dir().absolutePath(),
             QDir(f.d.temporary()).absolutePath());
  }

  // The temporary folder may be one that every user shares (mode 1777): the share keeps
  // its mode and writes into a folder of its own. A name of that folder taken by a link or
  // by another user's folder is left alone, and nothing is written through it.
  void sharedTemporaryFolderStaysOpen_data() {
    QTest::addColumn<QString>("squatter");
    QTest::newRow("nothing in the way") << "";
    QTest::newRow("a link in the way") << "link";
    QTest::newRow("another user's folder in the way") << "owner";
  }
  void sharedTemporaryFolderStaysOpen() {
    QFETCH(QString, squatter);
    if (squatter == "owner" && ::geteuid() != 0) QSKIP("giving a folder to another user needs root");
    Fixture f;
    const QByteArray temporary = QFile::encodeName(f.d.temporary());
    QCOMPARE(::chmod(temporary.constData(), 01777), 0);
    QTemporaryDir elsewhere;
    QCOMPARE(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0755), 0);
    f.start();
    const QString own = QFileInfo(f.temp("share.png")).path();
    if (squatter == "link") QVERIFY(QFile::link(elsewhere.path(), own));
    if (squatter == "owner") {
      QVERIFY(QDir().mkdir(own));
      QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0755), 0);
      QCOMPARE(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
    }
    f.pressShare();
    f.d.advance(800);
    struct stat st {};
    QCOMPARE(::stat(temporary.constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, 01777u);
    QCOMPARE(::stat(QFile::encodeName(elsewhere.path()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, 0755u);
    QVERIFY(QDir(elsewhere.path()).isEmpty());
    if (squatter.isEmpty()) {
      QCOMPARE(f.handlers().size(), 1);
      QCOMPARE(::lstat(QFile::encodeName(own).constData(), &st), 0);
      QVERIFY(S_ISDIR(st.st_mode));
      QCOMPARE(st.st_mode & 07777, 0700u);
      QVERIFY(QFile::exists(f.temp("share.png")));
    } else {
      // Without a folder of its own the share does not start, and the next may.
      QVERIFY(f.handlers().isEmpty());
      QVERIFY(!SharingHandler::isSharing());
      QCOMPARE(::lstat(QFile::encodeName(own).constData(), &st), 0);
      if (squatter == "owner") {
        QCOMPARE(st.st_mode & 07777, 0755u);
        QCOMPARE(st.st_uid, 65534u);
        QVERIFY(QDir(own).isEmpty());
      }
    }
  }

  // The preview: a capture of 320 : 288 shows 280 × 252 in a 290 × 262 frame, centred,
  // dropped from -300 to 0.25 × _H; share.png is that preview at device resolution.
  void previewFitsTheCapture() {
    Fixture f;
    f.start();
    g_captureBottom = 288;
    f.pressShare();
    f.d.advance(260);
    sharing::Preview* p = f.preview();
    QVERIFY(p);
    QCOMPARE(p->picture->contentBounds().size(), QSizeF(280, 252));
    QCOMPARE(p->frame->width(), 290.0);
    QCOMPARE(p->frame->height(), 262.0);
    QCOMPARE(p->frame->alpha(), 0.3);
    QCOMPARE(p->stroke->strokeWidth(), 7.0);
    QVERIFY(p->y() < 0);
    f.d.advance(600);
    QCOMPARE(p->x(), app().w);
    QCOMPARE(p->y(), 0.25 * app().H);
    QCOMPARE(p->picture->contentBounds().top(), 0.25 * app().H);
    const QImage shared(f.temp("share.png"));
    const double k = Runtime::instance().pixelsPerUnit();
    QVERIFY(!shared.isNull());
    // The frame and its 8 wide edge: 298 × 270 units.
    QCOMPARE(shared.width(), int(std::lround(298 * k)));
    QCOMPARE(shared.height(), int(std::lround(270 * k)));
    QVERIFY(f.d.screenshot(AppDriver::shotPath("share-preview-android")));
  }

  // Android: a 110 high panel with "Share" and "Cancel"; "Share" opens the mail composer
  // with the text, " @ " and the short link in one line, and share.png attached.
  void androidShareOpensTheMailComposer() {
    Fixture f;
    f.start();
    share::desktop::setAvailable("mail", true);
    f.openPanel();
    QCOMPARE(f.labels(), (QStringList{"Share", "Cancel"}));
    utils::Panel* panel = f.handler()->panel();
    QCOMPARE(panel->body()->height(), 110.0);
    QCOMPARE(panel->body()->width(), app().W);
    QCOMPARE(panel->body()->contentBounds().bottom(), app().H);
    QCOMPARE(f.button("Share")->y(), -24.0);
    QCOMPARE(f.button("Cancel")->y(), 24.0);
    QVERIFY(f.d.tap(f.button("Share")));
    f.d.advance(400);
    QCOMPARE(share::desktop::shown().size(), 1);
    const share::desktop::Shown s = share::desktop::shown().first();
    QCOMPARE(s.target, QStringLiteral("mail"));
    QCOMPARE(s.mail.body, QStringLiteral("Check out this amazing Varnelle app for learning Tehmar @ ") +
                              varnelle::config::shareLink());
    QCOMPARE(s.mail.attachment, f.temp("share.png"));
    QCOMPARE(s.mail.attachmentType, QStringLiteral("image/png"));
    QVERIFY(!SharingHandler::isSharing());
    QVERIFY(f.handlers().isEmpty());
    QVERIFY(f.previews().isEmpty());
  }

  // iOS: the four buttons, each 1.4 × the one before lower; the social sheets take the
  // text, the picture and the link.
  void appleTargets() {
    Fixture f;
    Persona p;
    p.model = "iPhone";
    f.start(p);
    share::desktop::setAvailable("facebook", true);
    f.openPanel();
    QCOMPARE(f.labels(), (QStringList{"Facebook", "Twitter", "Email", "Cancel"}));
    QCOMPARE(f.handler()->panel()->body()->height(), 220.0);
    QCOMPARE(f.button("Facebook")->y(), -0.33 * 220);
    QCOMPARE(f.button("Twitter")->y() - f.button("Facebook")->y(), 1.4 * 31);
    QCOMPARE(f.button("Email")->y() - f.button("Twitter")->y(), 1.4 * 31);
    QCOMPARE(f.button("Cancel")->y() - f.button("Email")->y(), 1.4 * 31);
    QCOMPARE(f.button("Facebook")->defaultRect->width(), 302.0);
    QCOMPARE(f.button("Facebook")->defaultRect->fill().color, varnelle::Palette::of(69, 101, 167));
    QVERIFY(f.d.screenshot(AppDriver::shotPath("share-panel-ios")));
    QVERIFY(f.d.tap(f.button("Facebook")));
    f.d.advance(400);
    QCOMPARE(share::desktop::shown().size(), 1);
    const share::desktop::Shown s = share::desktop::shown().first();
    QCOMPARE(s.target, QStringLiteral("facebook"));
    QCOMPARE(s.social.message, SharingHandler::shareText());
    QCOMPARE(s.social.image, f.temp("share.png"));
    QCOMPARE(s.social.url, varnelle::config::shareLink());
    QVERIFY(!SharingHandler::isSharing());
  }

  // A target the platform cannot serve: the simulator's alert, or on a device the
  // "Cannot send" alert naming the service twice; the panel is closed already.
  void targetsThatCannotBeServed_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("alert");
    const QString simulator = "Varnelle / Sharing is not supported in the simulator. Please try it on a device.";
    QTest::newRow("Twitter on a device")
        << "iPhone"
        << "device"
        << "Twitter"
        << "Varnelle / Cannot send twitter message.Please setup your twitter account or check "
           "your network connection.";
    QTest::newRow("Email on a device")
        << "iPhone"
        << "device"
        << "Email"
        << "Varnelle / Cannot send mail message.Please setup your mail account or check your "
           "network connection.";
    QTest::newRow("Android mail on a device")
        << "Android"
        << "device"
        << "Share"
        << "Varnelle / Cannot send mail message.Please setup your mail account or check "
           "your network connection.";
    QTest::newRow("Facebook in the simulator") << "iPad"
                                               << "simulator"
                                               << "Facebook" << simulator;
    QTest::newRow("Android in the simulator") << "Android"
                                              << "simulator"
                                              << "Share" << simulator;
  }
  void targetsThatCannotBeServed() {
    QFETCH(QString, model);
    QFETCH(QString, environment);
    QFETCH(QString, button);
    QFETCH(QString, alert);
    Fixture f;
    Persona p;
    p.model = model;
    p.environment = environment;
    f.start(p);
    f.openPanel();
    QVERIFY(f.d.tap(f.button(button)));
    f.d.advance(400);
    QCOMPARE(f.alertText(), alert);
    QVERIFY(share::desktop::shown().isEmpty());
    QVERIFY(!SharingHandler::isSharing());
    QVERIFY(f.handlers().isEmpty());
  }

  // "Cancel", a tap on the backdrop and the back key each close the panel, send the
  // preview back up, give the back key its action back and let the next share run at once.
  void closingRoads_data() {
    QTest::addColumn<QString>("road");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("backdrop") << "backdrop";
    QTest::newRow("back key") << "key";
  }
  void closingRoads() {
    QFETCH(QString, road);
    Fixture f;
    f.start();
    const varnelle::BackAction before = app().globalBackButton;
    QVERIFY(before);
    f.openPanel();
    QVERIFY(!(app().globalBackButton == before));
    QPointer<sharing::Preview> preview = f.preview();
    if (road == "cancel")
      QVERIFY(f.d.tap(f.button("Cancel")));
    else if (road == "backdrop")
      f.d.tapAt(app().w, 0.1 * app().H);
    else
      f.d.pressBack();
    f.d.advance(100);
    QVERIFY(!SharingHandler::isSharing());
    QVERIFY(app().globalBackButton == before);
    QVERIFY(preview);
    QVERIFY(preview->y() < 0.25 * app().H);
    f.d.advance(300);
    QVERIFY(!preview);
    QVERIFY(f.handlers().isEmpty());
    QVERIFY(share::desktop::shown().isEmpty());
    QVERIFY(!f.dialog());
    // The next share runs straight away.
    f.openPanel();
    QCOMPARE(f.handlers().size(), 1);
  }

  // A share pressed as the screen appears opens the panel before the top bar has taken the
  // back key; the bar's binding comes while the panel is open, and closing the panel must
  // not put back the empty slot it found, or the key would do nothing for the rest of the visit.
  void earlyShareKeepsTheBackKey_data() {
    QTest::addColumn<QString>("road");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("backdrop") << "backdrop";
  }
  void earlyShareKeepsTheBackKey() {
    QFETCH(QString, road);
    Fixture f;
    f.start({}, 50);
    QVERIFY(!app().globalBackButton);
    f.openPanel();
    if (road == "cancel")
      QVERIFY(f.d.tap(f.button("Cancel")));
    else
      f.d.tapAt(app().w, 0.1 * app().H);
    f.d.advance(400);
    QVERIFY(!SharingHandler::isSharing());
    QVERIFY(f.handlers().isEmpty());
    QVERIFY(app().globalBackButton);
    f.d.pressBack();
    f.d.advance(400);
    QCOMPARE(f.d.currentScene(), QString("MainMenu"));
  }

  // The screen is left before the panel is built: nothing is built, and the flag that
  // would block every later share is cleared.
  void screenLeftBeforeThePanel() {
    Fixture f;
    f.start();
    f.pressShare();
    composer::Options o;
    o.effect = Effect::Fade;
    o.time = 0;
    composer::gotoScene("Elsewhere", o);
    f.d.advance(400);
    QVERIFY(f.handlers().isEmpty());
    QVERIFY(f.previews().isEmpty());
    QVERIFY(!SharingHandler::isSharing());
    f.openPanel();
  }

  // A capture that is not there when the panel is due ends the flow.
  void missingCaptureEndsTheFlow() {
    Fixture f;
    f.start();
    f.pressShare();
    QVERIFY(QFile::remove(f.temp("Screen_Captured.png")));
    f.d.advance(400);
    QVERIFY(f.handlers().isEmpty());
    QVERIFY(!SharingHandler::isSharing());
  }

  // A screen that goes while its panel is open lets the next share run.
  void screenLeftWithThePanelOpen() {
    Fixture f;
    f.start();
    f.openPanel();
    QVERIFY(SharingHandler::isSharing());
    composer::Options o;
    o.effect = Effect::Fade;
    o.time = 0;
    composer::gotoScene("Elsewhere", o);
    f.d.advance(400);
    QVERIFY(f.handlers().isEmpty());
    QVERIFY(!SharingHandler::isSharing());
  }
};

QTEST_MAIN(ShareTest)
#include "test_share.moc"
