/*
 * Builds one form for two uses, signing up with five fields or editing a profile with three, and
 * takes it from typing to saving. Input slides the form clear of the keyboard; submit() slides it
 * back to restY, then runs checks() and save(), which goes on to signUpRoad() or profileRoad().
 * sliding_ marks a submit waiting for its slide, underWay_ a road not yet ended; either one turns
 * away input and further submits. Alerts leave the fields disabled until alertClosed() enables
 * them. cleanUp() also clears what lies outside the form: its touch layer and picture files.
 */
#include "modules/signUp.h"

#include "app.h"
#include "modules/pictureCrop.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "platform/native.h"
#include "screenNames.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/device.h"
#include "utilities/skylet.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;

namespace {
const QString kTitle = QStringLiteral("Varnelle");
constexpr double kFieldStep = 35;
constexpr double kAboveKeyboard = 66;
constexpr double kSlideTime = 200;
const QString kUserPicture = QStringLiteral("userPicture.png");

struct FieldLayout {
  const char* id;
  const char* placeholder;
  bool signupOnly;
  bool secure;
  const char* inputType;
};
// In order from the top of the form. The entries for signing up alone come last, so a profile form
// without them has no gap.
constexpr FieldLayout kFields[] = {
    {"username", "Username", false, false, "default"},
    {"name", "Display Name", false, false, "default"},
    {"email", "Email", false, false, "email"},
    {"password", "Password", true, true, "default"},
    {"rePassword", "Re-enter password", true, true, "default"},
};
}  // namespace

// Cuts the text to at most maxBytes of UTF-8 without splitting a character. With a limit of 30, 29
// ASCII letters and an "é" make 31 bytes; the byte at 30 is the second half of the "é", so the cut
// moves back to 29 and the letter goes as a whole.
QString signUp::cutToBytes(const QString& text, int maxBytes) {
  const QByteArray u = text.toUtf8();
  if (u.size() <= maxBytes) return text;
  int cut = maxBytes;
  // A continuation byte at the cut belongs to a character that began before it.
  while (cut > 0 && (uchar(u.at(cut)) & 0xC0) == 0x80) --cut;
  return QString::fromUtf8(u.left(cut));
}

signUp* signUp::create(Group* parent, const Options& options) {
  auto* f = new signUp(parent);
  f->options_ = options;
  // Every scene but "Profile" gives the sign-up form.
  f->mode = options.fromScene == QLatin1String("Profile") ? QStringLiteral("Profile") : QStringLiteral("Signup");
  f->build(parent);
  return f;
}

void signUp::build(Group* parent) {
  const AppState& a = app();
  QPointer<signUp> self(this);
  // Under the whole form, on the screen itself: a touch beside the fields puts the keyboard
  // away. It stays where the screen is while the form slides up for the keyboard, so the
  // bottom of the screen still answers then.
  touchLayer = new Rect(parent ? parent : this, a.w, a.h, a.W, a.H);
  touchLayer->toBack();
  // Fully transparent, yet it has to take touches, which is why it is made hit-testable
  // explicitly.
  touchLayer->setAlpha(0);
  touchLayer->setHitTestable(true);
  touchLayer->addEventListener(QStringLiteral("touch"), [self](Event& e) {
    if (self && e.phase == TouchPhase::Ended) self->resetTrans();
    return true;
  });
  touchLayer->addEventListener(QStringLiteral("tap"), [self](Event&) {
    if (self) self->resetTrans();
    return true;
  });

  DisplayPictureOptions po;
  po.fromScene = mode;
  po.callHideShow = [self](bool show) {
    if (self) self->showOrHideTextFields(show);
  };
  picture = displayPicture::create(this, po);
  picture->name = QStringLiteral("displayPicture");
  picture->setPosition(a.w, 0.25 * a.H);

  // Below the picture: half of its 118 height and a gap of 45. With H 480 the first field stands
  // at 120 + 59 + 45 = 224.
  double y = 0.25 * a.H + 118 / 2.0 + 45;
  double last = y;
  for (const FieldLayout& layout : kFields) {
    // The skipped fields keep null pointers in a profile form, so password and rePassword may be
    // used in "Signup" mode only.
    if (layout.signupOnly && mode != QLatin1String("Signup")) continue;
    AppTextField* f = addField(QString::fromLatin1(layout.id), QString::fromLatin1(layout.placeholder), y);
    f->setSecure(layout.secure);
    f->setInputType(QString::fromLatin1(layout.inputType));
    f->setReturnKey(QStringLiteral("next"));
    last = y;
    y += kFieldStep;
  }
  if (rePassword) rePassword->setReturnKey(QStringLiteral("done"));

  newButton::Options bo;
  bo.id = QStringLiteral("Submit");
  bo.label = mode == QLatin1String("Signup") ? QStringLiteral("Sign Up") : QStringLiteral("Save");
  bo.width = 0.8 * a.W;
  bo.height = 31;
  bo.onRelease = [self](Event&) {
    if (self) self->submit();
    return true;
  };
  submitButton = newButton::create(this, bo);
  // The press's tap is the button's: it must not reach the layer below and slide the form
  // away from under the submit.
  submitButton->addEventListener(QStringLiteral("tap"), [](Event&) { return true; });
  // last is the y of the lowest field really added, so the button follows three fields as closely
  // as five.
  const double by = last + 1.5 * kFieldStep;
  submitButton->setPosition(a.w, by);

  // A form taller than the screen is raised so that its button stays on it.
  const double overlap = by + 0.7 * 31 - a.H;
  restY = overlap >= 0 ? -overlap : 0;
  setPosition(0, restY);

  if (mode == QLatin1String("Profile")) {
    // Here the email is the last field. The three texts start out as the stored values that
    // changed() compares them with later.
    email->setReturnKey(QStringLiteral("done"));
    username->setText(a.parse->getUsername());
    name->setText(a.parse->getName());
    email->setText(a.parse->getUserEmail());
  }
}

AppTextField* signUp::addField(const QString& id, const QString& placeholder, double y) {
  TextFieldBackground bo;
  bo.y = y;
  AppTextField* f = newTextField(this, bo);
  f->name = id;
  f->setPlaceholder(placeholder);
  // The id decides which member points to the field; one with another id would be missing from
  // fields(), and so from enabling, disabling and the step to the next field.
  if (id == QLatin1String("username")) username = f;
  if (id == QLatin1String("name")) name = f;
  if (id == QLatin1String("email")) email = f;
  if (id == QLatin1String("password")) password = f;
  if (id == QLatin1String("rePassword")) rePassword = f;
  QPointer<signUp> self(this);
  QPointer<AppTextField> field(f);
  f->addEventListener(QStringLiteral("userInput"), [self, field](Event& e) {
    if (self && field) self->onInput(field, e);
    return true;
  });
  return f;
}

// The fields that exist, in their order on the form, which successor() relies on.
std::vector<AppTextField*> signUp::fields() const {
  std::vector<AppTextField*> out;
  for (AppTextField* f : {username.data(), name.data(), email.data(), password.data(), rePassword.data()})
    if (f) out.push_back(f);
  return out;
}

AppTextField* signUp::successor(AppTextField* field) const {
  const auto all = fields();
  // Written as i + 1 < size because the size is unsigned: size - 1 would wrap around for an empty
  // list. The last field, or one not in the list, has no successor.
  for (size_t i = 0; i + 1 < all.size(); ++i)
    if (all[i] == field) return all[i + 1];
  return nullptr;
}

// --- Keyboard and input ---------------------------------------------------------

void signUp::slideTo(double y, std::function<void()> then) {
  // One slide at a time: a new one replaces the one running, and the replaced slide's then is not
  // called.
  utils::cancelTrans(slide_);
  Tween t;
  t.y = y;
  t.time = kSlideTime;
  if (then) t.onComplete = [then](DisplayObject*) { then(); };
  slide_ = transition::to(this, t);
}

void signUp::placeAboveKeyboard(AppTextField* field) {
  // The y of the form that puts the field 66 above the keyboard. With H 480, a keyboard of 216 and
  // a field at 364 it is 480 - 216 - 66 - 364 = -166. It does not depend on where the form is now,
  // so asking again at each keystroke gives the same target. A field that is high enough gives 0
  // or more and moves nothing.
  const double d = app().H - device().keyboardHeight - kAboveKeyboard - field->y();
  if (d < 0) slideTo(d);
}

void signUp::resetTrans() {
  native::clearKeyboardFocus();
  // A submit waiting for its slide to the rest position keeps it: cancelled, it would wait for ever.
  if (!sliding_) slideTo(restY);
}

void signUp::onInput(AppTextField* field, Event& e) {
  // While a submit waits or a road runs, a slide started by a field would cancel the one that
  // submit() waits for.
  if (underWay_ || sliding_) {
    native::clearKeyboardFocus();
    return;
  }
  switch (e.inputPhase) {
    case InputPhase::Began:
      placeAboveKeyboard(field);
      break;
    case InputPhase::Editing: {
      placeAboveKeyboard(field);
      if (mode == QLatin1String("Signup") && (field == password || field == rePassword) &&
          utils::isSpaceOnStartOrEnd(field->text())) {
        const QString trimmed = utils::trimString(field->text());
        // Set only when trimming changed something, so an unchanged text is not written back into
        // the field being edited.
        if (trimmed != field->text()) field->setText(trimmed);
      }
      if (field == username && username->text().toUtf8().size() > usernameMaxBytes) {
        username->setText(cutToBytes(username->text(), usernameMaxBytes));
        // The alert opens once the keystroke is over, so the field is not edited under it.
        QPointer<signUp> self(this);
        // Further keystrokes over the limit replace the waiting alert, so they do not pile up
        // several.
        utils::cancelTimer(limitTimer_);
        limitTimer_ = timer::after(0, [self] {
          if (!self) return;
          native::clearKeyboardFocus();
          self->failCheck(QStringLiteral("Please choose a username consisting of 30 or less characters."));
        });
      }
      break;
    }
    case InputPhase::Submitted: {
      // Started before the focus moves on: the next field's own input events can then replace this
      // slide with one that suits its place. After the last field the form goes back to rest;
      // "done" does not submit it.
      slideTo(restY);
      if (AppTextField* next = successor(field))
        next->setKeyboardFocus(true);
      else
        native::clearKeyboardFocus();
      break;
    }
    default:
      break;
  }
}

void signUp::showOrHideTextFields(bool show) {
  for (AppTextField* f : fields()) show ? f->enable() : f->disable();
}

// --- Submit, checks and save ------------------------------------------------------

void signUp::submit() {
  // A second press during the slide or the road does nothing, so a form is not sent twice.
  if (underWay_ || sliding_) return;
  native::clearKeyboardFocus();
  QPointer<signUp> self(this);
  auto goOn = [self] {
    if (!self) return;
    // Cleared before the checks, so that after a failed one the fields take input and the button
    // answers again.
    self->sliding_ = false;
    if (!self->underWay_ && self->checks()) self->save();
  };
  // Compared with 0 and not with restY: a form whose rest position is raised takes the slide even
  // when it is already there, and goOn runs at its end.
  if (y() != 0) {
    // Set before the slide starts; from here on resetTrans() leaves the slide alone, and goOn is
    // sure to be reached by it.
    sliding_ = true;
    slideTo(restY, goOn);
  } else {
    goOn();
  }
}

void signUp::failCheck(const QString& text) {
  showOrHideTextFields(false);
  utils::showCustomAlert(kTitle, text, QStringList{QStringLiteral("OK")});
}

// Runs the table from the top and reports the first failure alone. The order matters: a username
// of nothing but spaces is reported as missing, not as containing spaces. When all checks pass,
// the fields stay disabled for the save that follows.
bool signUp::checks() {
  showOrHideTextFields(false);
  const QString user = username ? username->text() : QString();
  struct Check {
    bool signupOnly;
    std::function<bool()> fails;
    const char* text;
  };
  const Check table[] = {
      {false, [&] { return utils::trimString(user).isEmpty(); }, "All fields are mandatory. Please enter a username"},
      {false, [&] { return utils::isSpaceInStr(user); }, "username should not cantains the spaces"},
      {false, [&] { return utils::trimString(name->text()).isEmpty(); },
       "All fields are mandatory. Please enter a display name"},
      {false, [&] { return utils::trimString(email->text()).isEmpty(); },
       "All fields are mandatory. Please enter an email."},
      {true, [&] { return utils::trimString(password->text()).isEmpty(); },
       "All fields are mandatory. Please enter a password"},
      {true, [&] { return utils::isSpaceInStr(password->text()); }, "Password should not cantains the spaces"},
      {true, [&] { return password->text().toUtf8().size() < 6; }, "Password must have atleast 6 characters ."},
      {true, [&] { return rePassword->text() != password->text(); }, "Both passwords does not match please try again."},
  };
  for (const Check& c : table) {
    // Must come before c.fails(): in a profile form the password checks would go through null
    // pointers.
    if (c.signupOnly && mode != QLatin1String("Signup")) continue;
    if (c.fails()) {
      failCheck(QString::fromUtf8(c.text));
      return false;
    }
  }
  return true;
}

// Texts are compared exactly, so a change of case or an added space counts. A picture number of 1
// counts as a change whatever the texts say.
bool signUp::changed() const {
  const AppState& a = app();
  if (picture && picture->checkForImageNumber() == 1) return true;
  return username->text() != a.parse->getUsername() || name->text() != a.parse->getName() ||
         email->text() != a.parse->getUserEmail();
}

void signUp::moveTemporaryPicture() {
  if (!picture || picture->checkForImageNumber() != 1) return;
  const QString from =
      storage::pathForFile(pictureCrop::temporaryPictureName(app().isFromCropCounter), Folder::Documents);
  // A second call finds the file already moved and does nothing. This happens when the back button
  // has moved it and "Yes" then leads through submit() to save().
  if (!storage::exists(from)) return;
  // A failed move is logged and no more: the save goes on without it.
  if (!storage::renameFile(from, storage::pathForFile(kUserPicture, Folder::Documents)))
    print(QStringLiteral("signUp: the picture could not be moved to %1").arg(kUserPicture));
}

void signUp::save() {
  moveTemporaryPicture();
  if (mode == QLatin1String("Profile")) {
    // A profile without changes goes back at once, with no request sent.
    if (!changed()) {
      leaveToProfile();
      return;
    }
    profileRoad();
    return;
  }
  signUpRoad();
}

void signUp::leaveToProfile() {
  composer::Options o;
  o.effect = Effect::Fade;
  o.time = 150;
  composer::gotoScene(screens::profile, o);
}

// --- Back -----------------------------------------------------------------------

void signUp::backBtnPressed() {
  // A running road cannot be left with the back button; it has to end first.
  if (underWay_) return;
  // Signing up is left without a question, whatever has been typed.
  if (mode == QLatin1String("Signup")) {
    composer::Options o;
    o.effect = Effect::Fade;
    o.time = 150;
    composer::gotoScene(screens::registration, o);
    return;
  }
  showOrHideTextFields(false);
  native::clearKeyboardFocus();
  moveTemporaryPicture();
  if (!changed()) {
    leaveToProfile();
    return;
  }
  QPointer<signUp> self(this);
  utils::showCustomAlert(
      kTitle, QStringLiteral("It seams you are leaving without saving your changes. Do you want to save changes?"),
      QStringList{QStringLiteral("Yes"), QStringLiteral("No")}, [self](const utils::AlertEvent& e) {
        if (!self) return;
        // Buttons count from 1, so 1 is "Yes". Any other index leaves without saving.
        if (e.index == 1) {
          // As the submit button does: back to the rest position first, then the checks.
          self->submit();
          return;
        }
        self->showOrHideTextFields(true);
        app().activityIndicator->stop();
        self->leaveToProfile();
      });
}

// --- Alerts -----------------------------------------------------------------------

void signUp::alert(const QString& title, const QString& text, const QString& button, std::function<void()> then) {
  // Without a next step the alert ends the road, so alertClosed() can enable the fields. With one,
  // underWay_ stays set and the form stays locked until that step has run. The test has to come
  // before then is moved away.
  if (!then) endRoad();
  afterAlert_ = std::move(then);
  app().activityIndicator->stop();
  showOrHideTextFields(false);
  utils::showCustomAlert(title, text, QStringList{button});
}

void signUp::endRoad() { underWay_ = false; }

void signUp::alertClosed() {
  if (afterAlert_) {
    // Taken out and cleared before the call, because the step may open another alert with a step
    // of its own; clearing afterwards would wipe that one.
    auto then = std::move(afterAlert_);
    afterAlert_ = nullptr;
    then();
    return;
  }
  // The fields stay disabled while a road runs or while an overlay or the picture's panel is open
  // above them.
  if (!underWay_ && !overlayOpen && !(picture && picture->panel && picture->panel->isShown()))
    showOrHideTextFields(true);
}

// --- Clean-up ---------------------------------------------------------------------

void signUp::cleanUp() {
  if (cleaned_) return;
  cleaned_ = true;
  utils::cancelTrans(slide_);
  utils::cancelTimer(limitTimer_);
  // Each number up to the counter may have left a temporary file: a counter of 3 removes 1, 2 and
  // 3. At 0, number 1 is still looked for.
  const int last = std::max(1, app().isFromCropCounter);
  for (int n = 1; n <= last; ++n) {
    const QString path = storage::pathForFile(pictureCrop::temporaryPictureName(n), Folder::Documents);
    if (storage::exists(path)) storage::removeFile(path);
  }
  const QString user = storage::pathForFile(kUserPicture, Folder::Documents);
  if (storage::exists(user)) storage::removeFile(user);
  if (touchLayer) touchLayer->removeSelf();
  // An account that was made but never bound is not signed in: its token goes no further.
  if (!pendingAccount_.isEmpty() && app().parse) app().parse->dropUnsavedSessionToken();
  // Before removeSelf(), because the picture is a child of the form.
  if (picture) picture->cleanUp();
  removeSelf();
}

}  // namespace varnelle
