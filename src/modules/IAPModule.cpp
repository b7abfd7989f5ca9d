/*
 * Carries one purchase from the store's set-up to the consumption of the product, with a busy
 * indicator while it waits and an alert at its end. create runs start and then buy; from there the
 * store drives it through transactionListener, which lets refused sort out foreign or untimely
 * events and hands a "purchased" to purchased. The consumption asked for there reports to the same
 * listener. Because the simulator store answers at once, these calls can nest, so flags must be
 * set before the store is called.
 */
#include "modules/IAPModule.h"

#include "app.h"
#include "modules/LocalStore.h"
#include "platform/log.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/device.h"
#include "utilities/utils.h"

namespace varnelle {
using namespace platform;
using store::Transaction;

namespace {
const QString kApp = QStringLiteral("Varnelle");

// The store a purchase talks to: the simulator store in the simulator, the platform's
// store elsewhere. Chosen once a run, at the first purchase.
class Store {
 public:
  // Needed because the chosen store is deleted through a pointer to this base.
  virtual ~Store() = default;
  virtual void init(const QString& name, store::Listener listener) = 0;
  virtual bool isActive() const = 0;
  virtual bool canLoadProducts() const = 0;
  virtual bool canMakePurchases() const = 0;
  virtual void loadProducts(const QStringList& ids) = 0;
  virtual void purchase(const QString& productId) = 0;
  // True when the consumption is reported to the listener.
  virtual bool consumePurchase(const QString& productId, store::Listener listener) = 0;
  virtual void finishTransaction(const Transaction& t) = 0;
};

class PlatformStore : public Store {
 public:
  void init(const QString& name, store::Listener l) override { store::init(name, std::move(l)); }
  bool isActive() const override { return store::isActive(); }
  bool canLoadProducts() const override { return store::canLoadProducts(); }
  bool canMakePurchases() const override { return store::canMakePurchases(); }
  void loadProducts(const QStringList& ids) override {
    // The reply is only logged; the purchase does not wait for it.
    store::loadProducts(ids, [](const store::ProductsReply& r) {
      print(QStringLiteral("store products: %1; not sold: %2%3")
                .arg(r.products.join(QLatin1Char(',')), r.invalidProducts.join(QLatin1Char(',')),
                     r.isError ? QStringLiteral("; error: ") + r.errorDetails : QString()));
    });
  }
  void purchase(const QString& id) override { store::purchase(id); }
  bool consumePurchase(const QString& id, store::Listener l) override {
    return store::consumePurchase(id, std::move(l));
  }
  void finishTransaction(const Transaction& t) override { store::finishTransaction(t); }
};

// The simulator store has no active flag: it is there whenever the app runs in the simulator.
class SimulatorStore : public Store {
 public:
  void init(const QString&, store::Listener l) override { local_.init(std::move(l)); }
  bool isActive() const override { return true; }
  bool canLoadProducts() const override { return local_.canLoadProducts; }
  bool canMakePurchases() const override { return local_.canMakePurchases; }
  void loadProducts(const QStringList& ids) override {
    local_.loadProducts(QVariant(ids), [](const LocalStore::ProductsReply& r) {
      print(QStringLiteral("%1 products: %2%3")
                .arg(r.name, r.products.join(QLatin1Char(',')),
                     r.isError ? QStringLiteral("; error: ") + r.errorDetails : QString()));
    });
  }
  // The simulator store takes its ids as a list.
  void purchase(const QString& id) override { local_.purchase(QVariant(QStringList{id})); }
  bool consumePurchase(const QString& id, store::Listener l) override {
    local_.consumePurchase(id, l);
    // The simulator reports the consumption to the listener itself, so purchased must not end the
    // purchase a second time.
    return true;
  }
  void finishTransaction(const Transaction& t) override { local_.finishTransaction(t); }

 private:
  LocalStore local_;
};

// A type of its own, since the app's feature state is looked up by type; the store lives as long
// as that state.
struct StoreChoice {
  std::unique_ptr<Store> store;
};
Store& storeInUse() {
  StoreChoice& c = app().featureState<StoreChoice>();
  if (!c.store) {
    if (device().isSimulator)
      c.store = std::make_unique<SimulatorStore>();
    else
      c.store = std::make_unique<PlatformStore>();
  }
  return *c.store;
}

void busy(const QString& text) { app().activityIndicator->play(true, text); }
void idle() { app().activityIndicator->stop(); }
}  // namespace

// refused checks incoming transactions against this list, so a new product has to be added here or
// its purchase is turned down.
const QStringList& IAPModule::products() {
  static const QStringList ids{QStringLiteral("zv.small"), QStringLiteral("zv.medium"), QStringLiteral("zv.large"),
                               QStringLiteral("zv.xlarge")};
  return ids;
}

std::shared_ptr<IAPModule> IAPModule::create(const Options& options) {
  // The constructor is private, so make_shared cannot reach it. The shared pointer must exist
  // before start runs, because shared_from_this throws on an object that no shared pointer owns.
  std::shared_ptr<IAPModule> p(new IAPModule);
  p->productList_ = QStringList{options.productId};
  p->callback_ = options.callback;
  // Comes after the fields are set: in the simulator the whole purchase, callback included, can
  // run before create returns.
  p->start();
  return p;
}

void IAPModule::alert(const QString& title, const QString& message) {
  utils::showCustomAlert(title, message, QStringList{QStringLiteral("OK")});
}

void IAPModule::start() {
  busy(preparing);
  Store& s = storeInUse();
  // The store keeps the listener, and with it the purchase.
  std::shared_ptr<IAPModule> self = shared_from_this();
  const store::Listener listener = [self](const Transaction& t) { self->transactionListener(t); };
  if (device().isApple) {
    s.init(QStringLiteral("apple"), listener);
  } else {
    // Set for whatever is not an Apple device; it also skips the product-loading check below.
    isGoogle_ = true;
    s.init(QStringLiteral("google"), listener);
  }
  if (!s.isActive() && !device().isSimulator) {
    // Each early way out stops the indicator first, since no store event will come to do it.
    idle();
    alert(kApp, notCompatible);
    return;
  }
  if (!isGoogle_ && !s.canLoadProducts()) {
    idle();
    alert(kApp, QStringLiteral("store can't load products. Please try again"));
    return;
  }
  // Must precede buy: the simulator store sells only ids that were loaded and answers "failed" for
  // others.
  s.loadProducts(productList_);
  buy();
}

void IAPModule::buy() {
  Store& s = storeInUse();
  if (!s.isActive()) {
    idle();
    alert(kApp, notCompatible);
  } else if (!s.canMakePurchases()) {
    idle();
    alert(kApp, QStringLiteral("Store purchases are not available, please try later"));
  } else {
    // The indicator keeps running here; the listener stops it when an event of this purchase
    // arrives. first() relies on the one id that create put in the list.
    s.purchase(productList_.first());
  }
}

// The first test that matches gives the logged reason. For example, a "consumed" for the right
// product that comes before any "purchased" finds bought_ false and is refused, as is a second
// "consumed".
bool IAPModule::refused(const Transaction& t) {
  QString why;
  // A store that fails before it knows the product names none; the failure is this
  // purchase's, and it must end "Preparing purchases".
  const bool unnamedFailure = t.state == QLatin1String("failed") && t.productId.isEmpty();
  // Let through only while the purchase is open; after its end an unnamed failure falls to the
  // next test and is refused as an unknown product.
  if (unnamedFailure && !ended_) return false;
  if (!products().contains(t.productId))
    why = QStringLiteral("an unknown product \"%1\"").arg(t.productId);
  else if (t.productId != productList_.first())
    why = QStringLiteral("another product (%1, not %2)").arg(t.productId, productList_.first());
  else if (ended_)
    why = QStringLiteral("a purchase that has ended");
  else if (t.state == QLatin1String("purchased") && bought_)
    why = QStringLiteral("a second purchase at once");
  else if (t.state == QLatin1String("consumed") && (!bought_ || consumed_))
    why = QStringLiteral("a consumption without its purchase");
  if (why.isEmpty()) return false;
  print(QStringLiteral("store: a \"%1\" transaction for %2 is refused").arg(t.state, why));
  return true;
}

void IAPModule::transactionListener(const Transaction& t) {
  Store& s = storeInUse();
  // Every event is finished with the store, also one this purchase does not act on: an
  // unfinished transaction stays pending in a real store for ever.
  if (refused(t)) {
    s.finishTransaction(t);
    return;
  }
  // Comes after the refusal, so a stray event does not stop the indicator of a purchase still
  // waiting.
  idle();
  if (t.state == QLatin1String("purchased")) {
    // purchased finishes the transaction itself, hence the return before the call at the end.
    purchased(t);
    return;
  }
  if (t.state == QLatin1String("consumed")) {
    consumed_ = true;
    ended_ = true;
    alert(QStringLiteral("JazakAllah Khair!"), QStringLiteral("Transaction succuessful"));
  } else if (t.state == QLatin1String("cancelled")) {
    ended_ = true;
    alert(QStringLiteral("Transaction cancelled"), QStringLiteral("Transaction cancelled by user."));
  } else if (t.state == QLatin1String("failed")) {
    ended_ = true;
    QStringList parts;
    // Empty parts are dropped, so an error with only a type shows no trailing space.
    for (const QString& p : {t.errorType, t.errorString})
      if (!p.isEmpty()) parts << p;
    alert(QStringLiteral("Transaction failed"), parts.join(QLatin1Char(' ')));
  } else {
    // No flag changes in another state, so a later "purchased" or "failed" is still taken.
    print(QStringLiteral("store: a transaction in the state \"%1\" is left as it is").arg(t.state));
  }
  s.finishTransaction(t);
}

void IAPModule::purchased(const Transaction& t) {
  // Set before the consumption is asked for: the simulator reports "consumed" inside that call,
  // and refused would turn it down without this flag.
  bought_ = true;
  // The caller hears of the purchase here, before the consumption, and gets no call on
  // cancellation or failure.
  if (callback_) callback_(Result{QStringLiteral("purchased"), productList_});
  // Also before the consumption, whose report stops the indicator; started afterwards, it would
  // keep running in the simulator.
  busy(finalising);
  Store& s = storeInUse();
  std::shared_ptr<IAPModule> self = shared_from_this();
  const bool reported =
      s.consumePurchase(productList_.first(), [self](const Transaction& c) { self->transactionListener(c); });
  s.finishTransaction(t);
  // A store that does not report the consumption ends the purchase here: the donation was
  // made, and "Finalising" must not wait for an answer that never comes.
  if (!reported && !consumed_) {
    // Skipped when a "consumed" was taken during the call, so the thanks appear once.
    print(QStringLiteral("store: the consumption is not reported; the purchase ends with the purchase"));
    // From here a late "consumed" is refused as belonging to a purchase that has ended.
    ended_ = true;
    idle();
    alert(QStringLiteral("JazakAllah Khair!"), QStringLiteral("Transaction succuessful"));
  }
}

}  // namespace varnelle
