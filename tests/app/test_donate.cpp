// The donation screen and its purchase road: the simulator store's answers, and every road
// of a purchase through the engine's store (its desktop stand-in plays a store that sells,
// cancels, fails, never reports the consumption, or misbehaves).
#include <QtTest>

#include "app.h"
#include "app/study_fixtures.h"
#include "modules/IAPModule.h"
#include "modules/LocalStore.h"
#include "platform/composer.h"
#include "platform/log.h"
#include "screens/Donate.h"
#include "support/desktop.h"
#include "support/driver.h"
#include "utilities/ActivityIndicator.h"
#include "utilities/CustomPopUp.h"
#include "utilities/updateData.h"

using namespace testsupport;
using namespace platform;
using varnelle::app;
using varnelle::LocalStore;
using Outcome = platform::store::desktop::Outcome;

namespace {

// The heading and the message as alertText() joins them, with " / " between. Tests compare the
// whole string, so a change to the app's wording has to be made here too.
const QString kThanks = QStringLiteral("JazakAllah Khair! / Transaction succuessful");

// The indicator's text object is tested before it is read, so an indicator without one gives false
// and not a crash.
bool busyWith(const QString& text) {
  return app().activityIndicator->isPlaying() && app().activityIndicator->text() &&
         app().activityIndicator->text()->text() == text;
}

// The donation screen, on a device persona (the engine's store) or in the simulator.
void startDonate(AppDriver& d, const QString& environment = QStringLiteral("device"),
                 const QString& model = "Android") {
  Persona p;
  p.environment = environment;
  // The model decides which store the engine opens: the default "Android" leads to "google" and
  // "iPhone" to "apple", as the tests read from the store's record.
  p.model = model;
  d.start(p);
  QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 20000));
  d.advance(300);
  // A device switches logging off; the refusals are read from the log.
  log::setEnabled(true);
  composer::gotoScene("Donate");
  d.advance(600);
  QCOMPARE(d.currentScene(), QString("Donate"));
}

void shoot(AppDriver& d, const QString& name) { QVERIFY(d.screenshot(AppDriver::shotPath(name))); }

// Builds a store event with its error fields left at their defaults; a test that needs an error
// fills them in afterwards.
store::Transaction transaction(const QString& state, const QString& productId) {
  store::Transaction t;
  t.state = state;
  t.productId = productId;
  return t;
}

}  // namespace

class DonateTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls init() before each test and each data row. The store and the connectivity probe
  // are shared by the whole program, so without this a chosen outcome, a recorded purchase or the
  // offline probe would carry over into the next test.
  void init() {
    store::desktop::reset();
    network::desktop::setConnectivityProbe({});
  }

  // --- The simulator store -----------------------------------------------------------------

  void localStore_data() {
    QTest::addColumn<QVariant>("load");  // invalid: nothing loaded
    QTest::addColumn<QVariant>("buy");
    QTest::addColumn<QString>("state");  // the optional state given with the purchase
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("errorType");
    const QVariant small = QStringList{"zv.small"};
    QTest::newRow("bought") << small << small << QString() << "purchased" << QString();
    // One loaded id among those asked for is enough for the purchase to succeed, even when it
    // isn't the first in the list.
    QTest::newRow("one of the ids is loaded")
        << small << QVariant(QStringList{"zv.large", "zv.small"}) << QString() << "purchased" << QString();
    QTest::newRow("the state asked for") << small << small << "cancelled"
                                         << "cancelled" << QString();
    QTest::newRow("not loaded") << small << QVariant(QStringList{"zv.large"}) << QString() << "failed"
                                << "product that you want to purchased is not exist.";
    QTest::newRow("an empty request") << small << QVariant(QStringList{}) << QString() << "failed"
                                      << "product that you want to purchased is not exist.";
    // With no load at all the answer blames the missing product list. A load that was refused for
    // not being a list, as in the last row, counts as made and gives the unknown product answer
    // instead.
    QTest::newRow("nothing loaded") << QVariant() << small << QString() << "failed"
                                    << "You must provide product list in loadProducts() method.";
    QTest::newRow("one id, not a list") << small << QVariant("zv.small") << QString() << "failed"
                                        << "You must provide productId(s) in table.";
    QTest::newRow("a load that was not a list") << QVariant("zv.small") << small << QString() << "failed"
                                                << "product that you want to purchased is not exist.";
  }
  void localStore() {
    QFETCH(QVariant, load);
    QFETCH(QVariant, buy);
    QFETCH(QString, state);
    QFETCH(QString, answer);
    QFETCH(QString, errorType);
    LocalStore s;
    QList<store::Transaction> events;
    s.init([&](const store::Transaction& t) { events << t; });
    if (load.isValid()) {
      LocalStore::ProductsReply reply;
      // The reply is checked on the very next line with no clock involved, so loadProducts() must
      // answer before it returns.
      s.loadProducts(load, [&](const LocalStore::ProductsReply& r) { reply = r; });
      QCOMPARE(reply.name, QString("LocalStore"));
      // A row given as a QStringList keeps that type inside the QVariant, while a bare "zv.small"
      // becomes a QString. The difference decides whether the load is accepted or answered with an
      // error and no products.
      const bool isList = load.typeId() == QMetaType::QStringList;
      QCOMPARE(reply.isError, !isList);
      QCOMPARE(reply.errorDetails, isList ? QString() : QString("productIdentifiers must be in table."));
      QCOMPARE(reply.products, isList ? load.toStringList() : QStringList());
    }
    // An empty state in the row is passed as no state at all, and a purchase that succeeds then
    // answers "purchased". A given state such as "cancelled" comes back as it is.
    s.purchase(buy, state.isEmpty() ? std::nullopt : std::optional<QString>(state));
    // At once, inside the call.
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].state, answer);
    QCOMPARE(events[0].errorType, errorType);
    // Finishing gives true for a failed transaction as well as for a purchased one.
    QVERIFY(s.finishTransaction(events[0]));
  }

  // --- Purchases ------------------------------------------------------------------------

  void simulatorDonationsGoThroughTwice() {
    AppDriver d;
    startDonate(d, "simulator");
    // The second round shows that the first leaves nothing behind: the indicator is stopped, the
    // alert is closed and the same button takes another tap.
    for (int round = 0; round < 2; ++round) {
      QVERIFY(d.tapText("Donate $4.99"));
      d.advance(300);
      QCOMPARE(alertText(), kThanks);
      QVERIFY(!app().activityIndicator->isPlaying());
      QVERIFY(answerAlert(d, 1));
      d.advance(300);
    }
    // The simulator never touches the engine's store.
    QVERIFY(store::desktop::record().purchased.isEmpty());
  }

  void everySize_data() {
    QTest::addColumn<QString>("screen");
    for (const char* size : {"720x1280", "480x800", "iPad"}) QTest::newRow(size) << QString(size);
  }
  void everySize() {
    QFETCH(QString, screen);
    AppDriver d;
    const Persona p = studyfixtures::personaOf(screen);
    d.start(p);
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }, 20000));
    composer::gotoScene("Donate");
    d.advance(600);
    auto* donate = qobject_cast<varnelle::Donate*>(composer::getScene("Donate"));
    // The button count is checked before first() and last() are used, because those need a list
    // that isn't empty.
    QVERIFY(donate && donate->buttons.size() == 4);
    // The layout must hold on each screen: the appeal ends above the first button, and the last
    // button ends within the screen's height.
    QVERIFY(donate->appeal->contentBounds().bottom() < donate->buttons.first()->contentBounds().top());
    QVERIFY(donate->buttons.last()->contentBounds().bottom() <= app().H);
    const QString& size = screen;
    shoot(d, "donate-" + size);
    QVERIFY(d.tapText("Donate $0.99"));
    d.advance(300);
    QCOMPARE(alertText(), kThanks);
    shoot(d, "donate-thanks-" + size);
  }

  // The prompt after ten decks leads to this screen, and its back goes home.
  void fromThePrompt() {
    AppDriver d;
    d.start();
    QVERIFY(d.waitUntil([&] { return d.currentScene() == "MainMenu"; }));
    d.advance(300);
    // The test sets the counter to 10 directly, in place of finishing ten decks. It then leaves
    // the main menu and enters it again, which brings up the prompt.
    app().updateData->setValue("donateCounter", 10);
    composer::gotoScene("Donate");
    d.advance(600);
    composer::gotoScene("MainMenu");
    d.advance(600);
    QCOMPARE(alertText(),
             QString("Donate Us / If you like this App please donate for this good cause. JazakAllah Khair"));
    QVERIFY(answerAlert(d, 1));
    d.advance(600);
    QCOMPARE(d.currentScene(), QString("Donate"));
    QVERIFY(d.findText("Donate $99.99"));
    // Accepting the prompt sets the stored counter back to 0, so the count towards the next prompt
    // begins anew.
    QCOMPARE(d.setting("donateCounter").toInt(), 0);
    d.pressBack();
    d.advance(600);
    QCOMPARE(d.currentScene(), QString("MainMenu"));
  }

  void storeRoads_data() {
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("alert");
    // True where the store is asked to consume the purchase. It doesn't say that the "Finalising"
    // text is seen: the test expects that text for the Purchased outcome alone.
    QTest::addColumn<bool>("finalising");
    QTest::newRow("purchased and consumed") << int(Outcome::Purchased) << kThanks << true;
    QTest::newRow("cancelled") << int(Outcome::Cancelled) << "Transaction cancelled / Transaction cancelled by user."
                               << false;
    QTest::newRow("failed") << int(Outcome::Failed)
                            << "Transaction failed / paymentFailed The payment could not be made." << false;
    // The store never reports the consumption: "Finalising" still ends with the purchase.
    QTest::newRow("consumption never reported") << int(Outcome::NeverFinished) << kThanks << true;
  }
  void storeRoads() {
    QFETCH(int, outcome);
    QFETCH(QString, alert);
    QFETCH(bool, finalising);
    AppDriver d;
    startDonate(d);
    store::desktop::setOutcome(Outcome(outcome));
    QVERIFY(d.tapText("Donate $4.99"));
    // The indicator must already be playing when the tap returns, before any further time passes.
    QVERIFY(busyWith("Preparing purchases"));
    shoot(d, "donate-preparing");
    QStringList busyTexts;
    // Samples the indicator's text frame by frame, because "Finalising" may show only briefly. The
    // loop ends when an alert opens or after 80 frames, 1360 ms, so a store that never answers
    // fails the alert check and doesn't hang the test.
    for (int frame = 0; frame < 80 && !openAlert(); ++frame) {
      d.advance(17);
      if (app().activityIndicator->isPlaying()) busyTexts << app().activityIndicator->text()->text();
    }
    d.advance(300);
    QCOMPARE(alertText(), alert);
    QVERIFY(!app().activityIndicator->isPlaying());
    QCOMPARE(busyTexts.contains("Finalising"), finalising && Outcome(outcome) == Outcome::Purchased);
    const auto& r = store::desktop::record();
    QCOMPARE(r.initialised, QStringList{"google"});
    QCOMPARE(r.purchased, QStringList{"zv.medium"});
    QCOMPARE(r.consumed, finalising ? QStringList{"zv.medium"} : QStringList());
    // Every transaction reported is finished with the store.
    QCOMPARE(r.finished.size(), Outcome(outcome) == Outcome::Purchased ? 2 : 1);
    // Spaces in the row's name become hyphens for the file name, so "purchased and consumed" is
    // saved as donate-alert-purchased-and-consumed.
    shoot(d, QStringLiteral("donate-alert-%1").arg(QString(QTest::currentDataTag()).replace(' ', '-')));
    QVERIFY(answerAlert(d, 1));
    d.advance(300);
    // The screen can be used again at once.
    QVERIFY(d.tapText("Donate $0.99"));
    QVERIFY(busyWith("Preparing purchases"));
  }

  void setUpAlerts_data() {
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("canPurchase");
    QTest::addColumn<bool>("canLoad");
    QTest::addColumn<QString>("alert");
    // Each row switches off one of the three conditions and leaves the other two on, so the alert
    // can be traced to that condition alone.
    QTest::newRow("no store on the device")
        << false << true << true << "Varnelle / It seams your device is not compatible for in-app purchases.";
    QTest::newRow("purchases not allowed")
        << true << false << true << "Varnelle / Store purchases are not available, please try later";
    QTest::newRow("products cannot load")
        << true << true << false << "Varnelle / store can't load products. Please try again";
  }
  void setUpAlerts() {
    QFETCH(bool, available);
    QFETCH(bool, canPurchase);
    QFETCH(bool, canLoad);
    QFETCH(QString, alert);
    AppDriver d;
    startDonate(d, "device", "iPhone");
    // The switches are set after the screen has opened and still take effect, because the store is
    // set up when a button is tapped and not when the screen appears.
    store::desktop::setAvailable(available);
    store::desktop::setCanMakePurchases(canPurchase);
    store::desktop::setCanLoadProducts(canLoad);
    QVERIFY(d.tapText("Donate $9.99"));
    d.advance(300);
    QCOMPARE(alertText(), alert);
    QVERIFY(!app().activityIndicator->isPlaying());
    // Nothing is bought, nothing pretends to be.
    QVERIFY(store::desktop::record().purchased.isEmpty());
    // The store is initialised in all three rows, even where it then turns out to be unavailable.
    QCOMPARE(store::desktop::record().initialised, QStringList{"apple"});
    shoot(d, "donate-alert-" + QString(QTest::currentDataTag()).replace(' ', '-'));
  }

  void offline() {
    AppDriver d;
    startDonate(d);
    // The probe is pointed at a local port with no server expected behind it, so the check fails
    // without depending on the machine's network.
    network::desktop::setConnectivityProbe("127.0.0.1:1");
    QVERIFY(d.tapText("Donate $99.99"));
    // The connection is checked first: the indicator isn't playing after the tap, and the store
    // isn't even initialised.
    QVERIFY(!app().activityIndicator->isPlaying());
    d.advance(300);
    QCOMPARE(alertText(), QString("Oops! / Please check your internet connectivity as it seems to be down"));
    QVERIFY(store::desktop::record().initialised.isEmpty());
    shoot(d, "donate-alert-offline");
  }

  void failedAlertJoinsTheGivenParts_data() {
    QTest::addColumn<QString>("errorType");
    QTest::addColumn<QString>("errorString");
    QTest::addColumn<QString>("message");
    QTest::newRow("both") << "network"
                          << "No connection."
                          << "network No connection.";
    QTest::newRow("no type") << QString() << "No connection."
                             << "No connection.";
    QTest::newRow("no text") << "network" << QString() << "network";
    // With neither part given, the alert still opens, with its heading and an empty message.
    QTest::newRow("neither") << QString() << QString() << QString();
  }
  void failedAlertJoinsTheGivenParts() {
    QFETCH(QString, errorType);
    QFETCH(QString, errorString);
    QFETCH(QString, message);
    AppDriver d;
    startDonate(d);
    // A purchase that waits in the store, answered by the test.
    store::desktop::setOutcome(Outcome::Pending);
    // The purchase is made directly and not through a button, with an empty callback, since a
    // failure is reported by the alert.
    auto purchase = varnelle::IAPModule::create({{}, "zv.large"});
    store::Transaction t = transaction("failed", "zv.large");
    t.errorType = errorType;
    t.errorString = errorString;
    store::desktop::deliver(t);
    // Waits at most 30 frames, 510 ms, for the alert, then 300 ms more before its text is read.
    for (int i = 0; i < 30 && !openAlert(); ++i) d.advance(17);
    d.advance(300);
    QVERIFY(openAlert());
    // The parts are joined by a single space only when both are there: "network" and "No
    // connection." give "network No connection.", while a missing part leaves no stray space.
    QCOMPARE(alertText(), "Transaction failed / " + message);
  }

  // A failure from a store that names no product is this purchase's: "Preparing purchases"
  // stops, the failure shows, and the event is finished.
  void failureWithoutAProduct() {
    AppDriver d;
    startDonate(d);
    store::desktop::setOutcome(Outcome::Pending);
    auto purchase = varnelle::IAPModule::create({{}, "zv.large"});
    d.advance(50);
    QVERIFY(busyWith("Preparing purchases"));
    // The record may already hold finished events, so the test compares against this count and not
    // against a fixed number.
    const int finishedBefore = store::desktop::record().finished.size();
    store::Transaction t = transaction("failed", QString());
    t.errorString = "The store is down.";
    store::desktop::deliver(t);
    d.advance(400);
    QVERIFY(!app().activityIndicator->isPlaying());
    QCOMPARE(alertText(), QString("Transaction failed / The store is down."));
    QCOMPARE(store::desktop::record().finished.size(), finishedBefore + 1);
  }

  // A store that sends what no purchase asked for: refused, logged, nothing shown or paid,
  // and every event finished all the same.
  void misbehavingStore_data() {
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QStringList>("products");
    QTest::addColumn<int>("callbacks");
    QTest::newRow("an unknown product") << QStringList{"purchased"} << QStringList{"zv.gift"} << 0;
    QTest::newRow("another product's transaction") << QStringList{"purchased"} << QStringList{"zv.small"} << 0;
    // The first event completes the purchase and calls back once. The second finds nothing left to
    // pay for and is refused, yet both are finished.
    QTest::newRow("two purchases at once")
        << QStringList{"purchased", "purchased"} << QStringList{"zv.large", "zv.large"} << 1;
    QTest::newRow("a consumption never bought") << QStringList{"consumed"} << QStringList{"zv.large"} << 0;
  }
  void misbehavingStore() {
    QFETCH(QStringList, states);
    QFETCH(QStringList, products);
    QFETCH(int, callbacks);
    AppDriver d;
    startDonate(d);
    // The purchase waits in the store, which then sends what the row says.
    store::desktop::setOutcome(Outcome::Pending);
    int called = 0;
    auto purchase = varnelle::IAPModule::create({[&](const varnelle::IAPModule::Result& r) {
                                                   ++called;
                                                   // The result carries its ids as a list, even for a
                                                   // purchase of one product.
                                                   QCOMPARE(r.id, QStringList{"zv.large"});
                                                 },
                                                 "zv.large"});
    // Clears what start-up has logged, so a refusal found later must come from the events
    // delivered below.
    d.logLines().clear();
    const int finishedBefore = store::desktop::record().finished.size();
    // The events are delivered back to back with no time between them, so the second of two
    // purchases arrives before any frame has passed.
    for (int i = 0; i < states.size(); ++i) store::desktop::deliver(transaction(states[i], products[i]));
    d.advance(400);
    QCOMPARE(called, callbacks);
    QVERIFY(d.logged("is refused"));
    if (callbacks == 0) QVERIFY(!openAlert());
    QCOMPARE(store::desktop::record().finished.size(), finishedBefore + states.size());
  }
};

// Supplies main(), which makes this a test program of its own, apart from the one for the dials.
QTEST_MAIN(DonateTest)
#include "test_donate.moc"
