#pragma once
// The share panel: a panel that slides up from the bottom with the share targets of the
// platform (iOS: "Facebook", "Twitter", "Email", "Cancel"; Android: "Share", "Cancel"),
// and the share flow that every share button runs: capture, preview, panel.
#include <QPointer>
#include <QVariantMap>

#include <functional>

#include "platform/display.h"
#include "utilities/utilsScreen.h"

namespace varnelle {

namespace newButton {
class Button;
}

class SharingHandler : public platform::Group {
  Q_OBJECT
 public:
  struct Options {
    // Called with {value = true} when the panel closes, by any road.
    std::function<void(const QVariantMap& event)> onCancel;
  };
  // Builds the panel and shows it at once; the caller puts the group into its view.
  static SharingHandler* create(const Options& options);
  // A screen that goes while its panel is open lets the next share run.
  ~SharingHandler() override;

  // The share flow of a share button on the screen whose view is given: one share at a
  // time; the upper part of the screen (down to 0.6 × _H unless the bounds say otherwise)
  // is captured, and 250 ms later the preview drops in and the panel slides up. When the
  // screen has been left by then, nothing is built. The preview drops to 0.25 × _H, or to
  // previewY when given.
  static void shareScreen(platform::Group* view, const utils::CaptureBounds& bounds = {},
                          std::optional<double> previewY = std::nullopt);

  // Lays the preview over the panel's backdrop and under the panel itself.
  void holdPreview(platform::DisplayObject* preview);

  static QString shareText();
  // Whether a share runs: from the press until its panel closes (or the share is dropped
  // before the panel came up). One share at a time.
  static bool isSharing();
  utils::Panel* panel() const { return panel_; }
  QList<newButton::Button*> buttons() const { return buttons_; }

 private:
  using Group::Group;
  // The steps of create.
  void buildPanel(double height);
  void buildButtons(double height);
  newButton::Button* addButton(const QString& label, const QString& target, std::optional<double> width,
                               std::optional<double> height, std::optional<platform::Paint> face,
                               std::optional<platform::Paint> pressed);
  void release(const QString& target);
  Options options_;
  QPointer<utils::Panel> panel_;
  QList<newButton::Button*> buttons_;
};

}  // namespace varnelle
