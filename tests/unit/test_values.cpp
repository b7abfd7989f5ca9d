// The engine's closed sets of values and their names: every name gives its value and
// back, an unknown name gives none and is logged, and every easing has its own curve.
#include <QtTest>

#include <initializer_list>
#include <optional>
#include <utility>

#include "platform/log.h"
#include "platform/transition.h"
#include "platform/values.h"
#include "support/desktop.h"

using namespace platform;

Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Turns the value of whichever set into a plain number, so that one test body can serve sets of
// different types. The optional is kept because an unknown name must stay apart from a value that
// is 0; returning a bare int would lose that difference.
template <typename E>
std::optional<int> parse(const QString& name) {
  const std::optional<E> v = fromName<E>(name);
  return v ? std::optional<int>(int(*v)) : std::nullopt;
}

// The value of a name, as a number, for the set called kind.
std::optional<int> parseAs(const QString& kind, const QString& name) {
  // The kind strings here must stay the same as those in nameAs, because the names test passes one
  // kind to both functions.
  if (kind == "touch") return parse<TouchPhase>(name);
  if (kind == "input") return parse<InputPhase>(name);
  if (kind == "scene") return parse<SceneEventName>(name);
  if (kind == "scenePhase") return parse<ScenePhase>(name);
  if (kind == "effect") return parse<Effect>(name);
  if (kind == "easing") return parse<Easing>(name);
  if (kind == "direction") return parse<Direction>(name);
  if (kind == "align") return parse<Align>(name);
  // qFatal ends the whole run rather than failing one row, since an unlisted kind is a mistake in
  // the test data and not a result to report. It does not return, so the function needs no value
  // after it.
  qFatal("no such set");
}

// The reverse of parseAs. The number is cast to the set's type without a check, so callers must
// pass one that came from a value of that same set.
QString nameAs(const QString& kind, int value) {
  if (kind == "touch") return nameOf(TouchPhase(value));
  if (kind == "input") return nameOf(InputPhase(value));
  if (kind == "scene") return nameOf(SceneEventName(value));
  if (kind == "scenePhase") return nameOf(ScenePhase(value));
  if (kind == "effect") return nameOf(Effect(value));
  if (kind == "easing") return nameOf(Easing(value));
  if (kind == "direction") return nameOf(Direction(value));
  if (kind == "align") return nameOf(Align(value));
  qFatal("no such set");
}

template <typename E>
void rows(const char* kind, std::initializer_list<std::pair<const char*, E>> list) {
  // The tag joins kind and name because several sets share names: "began" is in both touch and
  // input, and becomes "touch began" and "input began". The three streamed values must follow the
  // order of the columns, which have to be added before this is called.
  for (const auto& [name, value] : list)
    QTest::addRow("%s %s", kind, name) << QString(kind) << QString(name) << int(value);
}

// Every value from the first to the last, None included.
template <typename E>
QStringList allNames(E last) {
  QStringList names;
  // Casting the counter relies on the values running from 0 to last without gaps. The position of
  // a name in the list is then its value.
  for (int i = 0; i <= int(last); ++i) names << nameOf(E(i));
  return names;
}

}  // namespace

// Qt Test runs each private slot as a test and finds its rows in the slot of the same name ending
// in _data. The class has no fields, but the log sink that unknownNames sets outlives a test, so
// that test has to put it back.
class ValuesTest : public QObject {
  Q_OBJECT

 private slots:
  void names_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    // The names are spelt out here instead of being asked from nameOf, so a changed spelling fails
    // a row even when both conversions still agree with each other.
    rows<TouchPhase>("touch", {{"began", TouchPhase::Began},
                               {"moved", TouchPhase::Moved},
                               {"ended", TouchPhase::Ended},
                               {"cancelled", TouchPhase::Cancelled},
                               {"press", TouchPhase::Press},
                               {"release", TouchPhase::Release}});
    rows<InputPhase>("input", {{"began", InputPhase::Began},
                               {"editing", InputPhase::Editing},
                               {"submitted", InputPhase::Submitted},
                               {"ended", InputPhase::Ended}});
    rows<SceneEventName>("scene", {{"create", SceneEventName::Create},
                                   {"show", SceneEventName::Show},
                                   {"hide", SceneEventName::Hide},
                                   {"destroy", SceneEventName::Destroy},
                                   {"overlayBegin", SceneEventName::OverlayBegin},
                                   {"overlayEnded", SceneEventName::OverlayEnded}});
    rows<ScenePhase>("scenePhase", {{"will", ScenePhase::Will}, {"did", ScenePhase::Did}});
    rows<Effect>("effect", {{"fade", Effect::Fade},
                            {"crossFade", Effect::CrossFade},
                            {"slideLeft", Effect::SlideLeft},
                            {"slideRight", Effect::SlideRight},
                            {"slideUp", Effect::SlideUp},
                            {"slideDown", Effect::SlideDown},
                            {"fromLeft", Effect::FromLeft},
                            {"fromRight", Effect::FromRight},
                            {"fromTop", Effect::FromTop},
                            {"fromBottom", Effect::FromBottom}});
    // Ten families in their in, out and inOut forms, plus linear and outInQuad, make 32 rows.
    rows<Easing>("easing", {{"linear", Easing::Linear},
                            {"inQuad", Easing::InQuad},
                            {"outQuad", Easing::OutQuad},
                            {"inOutQuad", Easing::InOutQuad},
                            {"outInQuad", Easing::OutInQuad},
                            {"inCubic", Easing::InCubic},
                            {"outCubic", Easing::OutCubic},
                            {"inOutCubic", Easing::InOutCubic},
                            {"inQuart", Easing::InQuart},
                            {"outQuart", Easing::OutQuart},
                            {"inOutQuart", Easing::InOutQuart},
                            {"inQuint", Easing::InQuint},
                            {"outQuint", Easing::OutQuint},
                            {"inOutQuint", Easing::InOutQuint},
                            {"inSine", Easing::InSine},
                            {"outSine", Easing::OutSine},
                            {"inOutSine", Easing::InOutSine},
                            {"inExpo", Easing::InExpo},
                            {"outExpo", Easing::OutExpo},
                            {"inOutExpo", Easing::InOutExpo},
                            {"inCirc", Easing::InCirc},
                            {"outCirc", Easing::OutCirc},
                            {"inOutCirc", Easing::InOutCirc},
                            {"inBack", Easing::InBack},
                            {"outBack", Easing::OutBack},
                            {"inOutBack", Easing::InOutBack},
                            {"inElastic", Easing::InElastic},
                            {"outElastic", Easing::OutElastic},
                            {"inOutElastic", Easing::InOutElastic},
                            {"inBounce", Easing::InBounce},
                            {"outBounce", Easing::OutBounce},
                            {"inOutBounce", Easing::InOutBounce}});
    rows<Direction>(
        "direction",
        {{"down", Direction::Down}, {"up", Direction::Up}, {"left", Direction::Left}, {"right", Direction::Right}});
    // "left" and "right" are also directions, so a name has a meaning only together with its kind.
    rows<Align>("align", {{"left", Align::Left}, {"center", Align::Center}, {"right", Align::Right}});
  }
  void names() {
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(int, value);
    // Both ways are checked on the same row. A second spelling accepted for a value would pass
    // this line, but the next one would get the other spelling back.
    QCOMPARE(parseAs(kind, name), std::optional<int>(value));
    QCOMPARE(nameAs(kind, value), name);
  }

  // A name that is almost right is no value: it is logged, and the caller decides.
  void unknownNames_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    // Differs from "slideLeft" in one capital only, so the lookup has to be case-sensitive.
    QTest::newRow("effect in other case") << "effect"
                                          << "slideleft";
    QTest::newRow("effect with a capital") << "effect"
                                           << "Fade";
    // The trailing space must not be trimmed away, or "fade " would pass as "fade".
    QTest::newRow("effect with a space") << "effect"
                                         << "fade ";
    QTest::newRow("no effect named") << "effect"
                                     << "";
    QTest::newRow("easing misspelt") << "easing"
                                     << "outExp";
    QTest::newRow("easing of another library") << "easing"
                                               << "easeOutQuad";
    // "press" is a real name, but of the touch set. This row and the next show that a name known
    // to one set is not accepted by another.
    QTest::newRow("touch phase of a button to a text field") << "input"
                                                             << "press";
    QTest::newRow("touch phase of a text field to a touch") << "touch"
                                                            << "editing";
    QTest::newRow("scene phase") << "scenePhase"
                                 << "done";
    // Two letters short of "overlayEnded": the start of a name is not enough.
    QTest::newRow("scene event") << "scene"
                                 << "overlayEnd";
    QTest::newRow("direction") << "direction"
                               << "top";
    QTest::newRow("alignment in British") << "align"
                                          << "centre";
  }
  void unknownNames() {
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QStringList lines;
    // Logging has to be on and the sink in place before parseAs runs, since the message is caught
    // while the lookup is happening.
    log::setEnabled(true);
    log::desktop::setSink([&](const QString& l) { lines << l; });
    const std::optional<int> v = parseAs(kind, name);
    // The sink holds a reference to the local list, so it is removed before the first check. A
    // failed QCOMPARE returns from the function at once and would otherwise leave the sink
    // pointing at a list that no longer exists.
    log::desktop::setSink(nullptr);
    QCOMPARE(v, std::nullopt);
    // Exactly one line: an unknown name may neither pass in silence nor be reported twice.
    QCOMPARE(lines.size(), 1);
    // The name is looked for inside its double quotes, so that a stray space such as the one in
    // "fade " has to show in the message.
    QVERIFY2(lines.first().contains("unknown") && lines.first().contains('"' + name + '"'), qPrintable(lines.first()));
  }

  // A value added to a set without a name would be missing from every script and log.
  void everyValueHasItsOwnName() {
    // Each call names the last value of its set. When a value is added after it, the new last one
    // has to be put here, or the loop stops short of it.
    const QList<QStringList> sets{
        allNames(TouchPhase::Release), allNames(InputPhase::Ended),  allNames(SceneEventName::OverlayEnded),
        allNames(ScenePhase::Did),     allNames(Effect::FromBottom), allNames(Easing::InOutBounce),
        allNames(Direction::Right),    allNames(Align::Right)};
    // Each list is taken by copy because the loop may remove its first entry.
    for (QStringList names : sets) {
      // The None values (first of the sets that have one) have no name; no other is empty.
      if (names.first().isEmpty()) names.removeFirst();
      // A null QString equals an empty one, so this finds a value without a name wherever it
      // stands in the list.
      QVERIFY2(!names.contains(QString()), qPrintable(names.join(',')));
      // The set drops repeats, so a smaller size means that two values share a name.
      QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    }
  }

  // An easing missing from the curve table would run linear, as a misspelt name once did.
  void everyEasingHasItsCurve() {
    for (int i = 0; i <= int(Easing::InOutBounce); ++i) {
      const Easing e = Easing(i);
      // Back and elastic curves leave the range 0 to 1 on their way, yet they too must start at 0
      // and finish at 1, or the eased value would jump at the ends.
      QCOMPARE(transition::ease(e, 0), 0.0);
      QCOMPARE(transition::ease(e, 1), 1.0);
      // Measured at 0.3 because the symmetric curves cross the straight line at 0.5, where they
      // could not be told from linear. At 0.3 inOutQuad gives 0.18, for example.
      if (e != Easing::Linear) QVERIFY2(qAbs(transition::ease(e, 0.3) - 0.3) > 1e-3, qPrintable(nameOf(e)));
    }
    // Being different from linear does not show that a curve is the right one, so two pairs are
    // compared by steepness: about 0.875 against 0.51 here, and 0.027 against 0.09 on the next
    // line.
    QVERIFY(transition::ease(Easing::OutExpo, 0.3) > transition::ease(Easing::OutQuad, 0.3));
    QVERIFY(transition::ease(Easing::InCubic, 0.3) < transition::ease(Easing::InQuad, 0.3));
  }
};

QTEST_MAIN(ValuesTest)
#include "test_values.moc"
