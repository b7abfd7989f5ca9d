#include "ifc/screens.h"

#include "ifc/Chapters.h"
#include "ifc/ForgotPassword.h"
#include "ifc/Learning.h"
#include "ifc/Lessons.h"
#include "ifc/MainMenu.h"
#include "ifc/Match.h"
#include "ifc/Quiz.h"
#include "ifc/QuizResult.h"
#include "ifc/Registration.h"
#include "ifc/Result.h"
#include "ifc/SignIn.h"
#include "ifc/Splash.h"

namespace varnelle {

void registerScreens() {
  Splash::registerScreen();
  MainMenu::registerScreen();
  Learning::registerScreen();
  Quiz::registerScreen();
  QuizResult::registerScreen();
  Result::registerScreen();
  Lessons::registerScreen();
  Chapters::registerScreen();
  Registration::registerScreen();
  SignIn::registerScreen();
  ForgotPassword::registerScreen();
  Match::registerScreen();
}

}  // namespace varnelle
