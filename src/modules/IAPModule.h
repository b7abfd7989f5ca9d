#pragma once
// One donation: a purchase of a consumable product from the store's set-up to the
// consumption of what was bought, with its alerts.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "platform/store.h"

namespace varnelle {

class IAPModule : public std::enable_shared_from_this<IAPModule> {
 public:
  struct Result {
    QString state;   // "purchased"
    QStringList id;  // the product list
  };
  struct Options {
    std::function<void(const Result&)> callback;
    QString productId;  // required
  };

  // The four donations the stores sell.
  static const QStringList& products();

  // Starts the purchase at once. The purchase lives as long as the store holds its listener.
  static std::shared_ptr<IAPModule> create(const Options& options);

  const QStringList& productList() const { return productList_; }
  bool isGoogle() const { return isGoogle_; }

  static inline const QString preparing = QStringLiteral("Preparing purchases");
  static inline const QString finalising = QStringLiteral("Finalising");
  static inline const QString notCompatible =
      QStringLiteral("It seams your device is not compatible for in-app purchases.");

 private:
  IAPModule() = default;
  void start();
  void buy();
  void transactionListener(const platform::store::Transaction& t);
  // A transaction that is not this purchase's, or comes when none can: logged, nothing done.
  bool refused(const platform::store::Transaction& t);
  void purchased(const platform::store::Transaction& t);
  void alert(const QString& title, const QString& message);

  QStringList productList_;
  std::function<void(const Result&)> callback_;
  bool isGoogle_ = false;
  bool bought_ = false;    // a "purchased" was taken
  bool consumed_ = false;  // and its consumption reported
  bool ended_ = false;     // nothing more is taken
};

}  // namespace varnelle
