#include "screens/Ranking.h"

#include "app.h"
#include "platform/composer.h"
#include "screenNames.h"
#include "utilities/NavBar.h"

namespace varnelle {
using namespace platform;

void Ranking::registerScreen() {
  composer::registerScene(screens::ranking, [] { return new Ranking; });
}

void Ranking::create(const SceneEvent& e) {
  const AppState& a = app();
  NavBar::Options no;
  no.title = QStringLiteral("Ranking");
  bar = NavBar::create(view, no);
  rankingList::Options o;
  o.categoryName = e.params.value(QStringLiteral("category"), QStringLiteral("Vocabulary")).toString();
  o.top = no.height;
  o.w = a.W;
  list = rankingList::List::create(view, o);
  // The bar stays above the list's rows as they scroll under it.
  bar->toFront();
}

}  // namespace varnelle
