#pragma once
// In-app purchases: the platform's store (Apple's or Google's), its product list, purchases
// of consumable products, their consumption and the finishing of transactions.
#include <QString>
#include <QStringList>

#include <functional>

namespace platform::store {

struct Transaction {
  QString state;        // "purchased", "consumed", "cancelled" or "failed"
  QString productId;    // the product the transaction is for
  QString identifier;   // the store's own id of the transaction
  QString errorType;    // failures only
  QString errorString;  // failures only
};
using Listener = std::function<void(const Transaction&)>;

struct ProductsReply {
  QStringList products;  // the ids the store sells of those asked for
  QStringList invalidProducts;
  bool isError = false;
  QString errorDetails;
};

// Sets the store up under its name ("apple" or "google"); every transaction event goes to
// the listener, which replaces the one before.
void init(const QString& storeName, Listener listener);
// Whether the device has a store at all, and what it allows.
bool isActive();
bool canLoadProducts();
bool canMakePurchases();
// Asks the store which of the ids it sells; the reply comes once, later.
void loadProducts(const QStringList& productIds, std::function<void(const ProductsReply&)> reply);
// Buys one product; its transaction comes to the listener, later.
void purchase(const QString& productId);
// Consumes a bought product, so that it can be bought again. True when the store reports
// the consumption ("consumed") to the listener; false when it does not report it.
bool consumePurchase(const QString& productId, Listener listener);
// Tells the store the app is done with the transaction.
void finishTransaction(const Transaction& transaction);

}  // namespace platform::store
