/*
 * Takes a share from the button press to the mail or social sheet. shareScreen sets a flag,
 * captures the screen and after a pause builds the preview and the panel; a button press then
 * reaches release, which closes the panel and hands the picture and text to the chosen service.
 * The flag lives in the app's state and blocks a second share. It is cleared when the panel
 * closes, when the handler is destroyed with its panel open, or when the share is dropped before
 * the panel is built.
 */
#include "modules/SharingHandler.h"

#include "app.h"
#include "config.h"
#include "modules/sharing.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/share.h"
#include "platform/storage.h"
#include "platform/timer.h"
#include "utilities/TransparentButton.h"
#include "utilities/colors.h"
#include "utilities/device.h"
#include "utilities/newButton.h"

namespace varnelle {
using namespace platform;

namespace {
const QString kCapture = QStringLiteral("Screen_Captured.png");

QString tempFile(const QString& name) { return utils::shareFilePath(name); }

// Kept in the app's state and not in the handler, because a share already runs during the 250 ms
// in which no handler exists.
struct ShareRun {
  bool sharing = false;
};
bool& sharingFlag() { return app().featureState<ShareRun>().sharing; }

void cannotShare(const QString& service) {
  if (device().isSimulator) {
    utils::showCustomAlert(QStringLiteral("Varnelle"),
                           QStringLiteral("Sharing is not supported in the simulator. Please try it on a device."));
    return;
  }
  utils::showCustomAlert(
      QStringLiteral("Varnelle"),
      QStringLiteral("Cannot send %1 message.Please setup your %1 account or check your network connection.")
          .arg(service),
      QStringList{QStringLiteral("OK")});
}
}  // namespace

QString SharingHandler::shareText() {
  return QStringLiteral("Check out this amazing Varnelle app for learning Tehmar");
}

SharingHandler* SharingHandler::create(const Options& options) {
  // Made without a parent; the caller inserts it. The buttons are built before show, so the panel
  // slides in complete.
  auto* h = new SharingHandler(nullptr);
  h->name = QStringLiteral("SharingHandler");
  h->options_ = options;
  // Two buttons need half the height of the four that the other platforms get.
  const double height = device().isAndroid ? 110 : 220;
  h->buildPanel(height);
  h->buildButtons(height);
  h->panel_->show();
  return h;
}

void SharingHandler::buildPanel(double height) {
  const AppState& a = app();
  // The panel slides along the bottom edge; while it is open the back key closes it.
  utils::PanelOptions po;
  po.location = QStringLiteral("bottom");
  po.width = a.W;
  po.height = height;
  po.speed = 250;
  po.inEasing = Easing::OutExpo;
  po.outEasing = Easing::OutExpo;
  QPointer<SharingHandler> self(this);
  po.onCall = [self](bool hiding) {
    // The panel calls this for showing as well as for hiding; only the hiding matters here.
    if (!hiding || !self) return;
    sharingFlag() = false;
    if (self->options_.onCancel) self->options_.onCancel(QVariantMap{{QStringLiteral("value"), true}});
    // The group goes once the panel is out of sight.
    timer::after(250, [self] {
      if (self) self->removeSelf();
    });
  };
  panel_ = utils::newPanel(po, this);

  // The buttons stand on a translucent white row.
  TransparentButton::Options bo;
  bo.width = a.W;
  bo.height = height;
  TransparentButton::create(panel_->content(), bo)->setBackgroundColor(Color(1, 1, 1, 0.5));
}

newButton::Button* SharingHandler::addButton(const QString& label, const QString& target, std::optional<double> w,
                                             std::optional<double> bh, std::optional<Paint> face,
                                             std::optional<Paint> pressed) {
  newButton::Options o;
  o.id = target;
  o.label = label;
  o.width = w;
  // Without a height the default of the button's options stands.
  if (bh) o.height = *bh;
  o.fillColorDefault = face;
  o.fillColorOver = pressed;
  // The buttons may outlive the handler for a moment, so the press goes through a guarded pointer.
  // The target is copied into the handler.
  QPointer<SharingHandler> s(this);
  o.onRelease = [s, target](Event&) {
    if (s) s->release(target);
    return true;
  };
  newButton::Button* b = newButton::create(panel_->content(), o);
  buttons_ << b;
  return b;
}

void SharingHandler::buildButtons(double height) {
  // Android hands the share to the system's own sheet; elsewhere each service has its own button.
  if (device().isAndroid) {
    newButton::Button* share = addButton(QStringLiteral("Share"), QStringLiteral("mail"), {}, {}, {}, {});
    // The two buttons stand 24 above and 24 below the middle (0.75 × 32).
    share->setPosition(0, -0.75 * 32);
    newButton::Button* cancel = addButton(QStringLiteral("Cancel"), QString(), {}, {}, {}, {});
    cancel->setPosition(0, 0.75 * 32);
    return;
  }
  const Paint pressed = Paint::gradient(Palette::of(90, 90, 90), Palette::of(24, 24, 24), Direction::Down);
  // Rows are 43.4 apart (1.4 × 31). With a height of 220 they stand at -72.6, -29.2, 14.2 and 57.6
  // from the panel's middle.
  double y = -0.33 * height;
  newButton::Button* facebook = addButton(QStringLiteral("Facebook"), QStringLiteral("facebook"), 302, 31,
                                          Paint::solid(Palette::of(69, 101, 167)), pressed);
  facebook->setPosition(0, y);
  y += 1.4 * 31;
  addButton(QStringLiteral("Twitter"), QStringLiteral("twitter"), 302, 31, Paint::solid(Palette::of(0, 172, 237)),
            pressed)
      ->setPosition(0, y);
  y += 1.4 * 31;
  addButton(QStringLiteral("Email"), QStringLiteral("mail"), 302, 31,
            Paint::gradient(Palette::of(70, 45, 28), Palette::of(75, 50, 20), Direction::Down), pressed)
      ->setPosition(0, y);
  y += 1.4 * 31;
  addButton(QStringLiteral("Cancel"), QString(), {}, {}, {}, {})->setPosition(0, y);
}

void SharingHandler::holdPreview(DisplayObject* preview) {
  if (!panel_ || !preview) return;
  // Inserting puts the preview on top of what the panel holds, so the panel's body has to be
  // brought forward again afterwards.
  panel_->insert(preview);
  panel_->body()->toFront();
}

SharingHandler::~SharingHandler() {
  // Only an open panel still owns the flag. Once it hides, onCall has cleared the flag, and a new
  // share may have set it again before this handler is removed.
  if (panel_ && panel_->isShown()) sharingFlag() = false;
}

void SharingHandler::release(const QString& target) {
  // The panel closes; its onCall clears the flag and takes the preview away.
  if (panel_) panel_->hide();
  // "Cancel" has no target.
  if (target.isEmpty()) return;
  const QString picture = tempFile(QStringLiteral("share.png"));
  const QString link = config::shareLink();
  if (target == QLatin1String("mail")) {
    if (!share::canShowMail()) {
      cannotShare(QStringLiteral("mail"));
      return;
    }
    share::MailRequest m;
    m.body = shareText() + QStringLiteral(" @ ") + link;
    m.attachment = picture;
    m.attachmentType = QStringLiteral("image/png");
    share::showMail(m);
    return;
  }
  // The button's target doubles as the service name, both for this question and in the alert.
  if (!share::canShowSocial(target)) {
    cannotShare(target);
    return;
  }
  share::SocialRequest r;
  r.service = target;
  r.message = shareText();
  r.image = picture;
  r.url = link;
  share::showSocial(r);
}

bool SharingHandler::isSharing() { return sharingFlag(); }

void SharingHandler::shareScreen(Group* view, const utils::CaptureBounds& bounds, std::optional<double> previewY) {
  // One share at a time.
  if (sharingFlag() || !view) return;
  // Set before the delay below, so that a second press within those 250 ms is refused. From here
  // on each way out has to clear it.
  sharingFlag() = true;
  // The capture goes into a folder that only the user can read; an earlier capture goes
  // first, so that a capture that fails cannot bring back an old one.
  storage::removeFile(tempFile(kCapture));
  utils::captureScreen(bounds);
  // The preview and the panel are for the screen of the press only.
  QPointer<Group> screen(view);
  const QString scene = composer::getSceneName(QStringLiteral("current"));
  timer::after(250, [screen, scene, previewY] {
    AppState& s = app();
    // Nothing is built if the view is gone, if another scene is current, or if the capture did not
    // arrive as a readable file. The flag is released so that the next share can start.
    if (!screen || screen->removed() || composer::getSceneName(QStringLiteral("current")) != scene ||
        !storage::isReadable(tempFile(kCapture))) {
      sharingFlag() = false;
      return;
    }
    sharing::Preview* preview = sharing::create(nullptr);
    if (!preview) {
      sharingFlag() = false;
      return;
    }
    // The preview can be gone before the panel closes, so the close handler only hides it if it
    // still exists.
    QPointer<sharing::Preview> shown(preview);
    Options o;
    o.onCancel = [shown](const QVariantMap&) {
      if (shown) shown->hide(true);
    };
    // The handler goes into the screen first, then the preview into its panel. Only then is the
    // preview placed at -300, above the top edge, from where it drops in.
    SharingHandler* handler = SharingHandler::create(o);
    screen->insert(handler);
    handler->holdPreview(preview);
    preview->setPosition(s.w, -300);
    preview->showWithTrans(std::nullopt, previewY);
  });
}

}  // namespace varnelle
