#include "ifc/screens.h"

#include "ifc/AddNewFriend.h"
#include "ifc/BeforeChallenge.h"
#include "ifc/Chapters.h"
#include "ifc/ForgotPassword.h"
#include "ifc/FriendList.h"
#include "ifc/Learning.h"
#include "ifc/Lessons.h"
#include "ifc/MainMenu.h"
#include "ifc/Match.h"
#include "ifc/MatchResult.h"
#include "ifc/Quiz.h"
#include "ifc/QuizResult.h"
#include "ifc/Ranking.h"
#include "ifc/Registration.h"
#include "ifc/Result.h"
#include "ifc/SignIn.h"
#include "ifc/Splash.h"
// Common words, bookmarks and search.
#include "ifc/BookMark.h"
#include "ifc/BookmarkWord.h"
#include "ifc/CW.h"
#include "ifc/CWLearning.h"
#include "ifc/CWQuiz.h"
#include "ifc/CWQuizResult.h"
#include "ifc/Search.h"
#include "ifc/SearchWord.h"
// The sign-up form and the overlays of its picture.
#include "ifc/Crop.h"
#include "ifc/Signup.h"
#include "ifc/avatarList.h"
#include "ifc/Donate.h"
#include "ifc/Info.h"
#include "ifc/Profile.h"
#include "ifc/Setting.h"
// The match lists.
#include "ifc/ChallengeNotifications.h"
#include "ifc/History.h"
#include "ifc/ResultsNotifications.h"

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
  // Friends and the ranking.
  FriendList::registerScreen();
  AddNewFriend::registerScreen();
  Ranking::registerScreen();
  // Common words, bookmarks and search.
  CW::registerScreen();
  CWLearning::registerScreen();
  CWQuiz::registerScreen();
  CWQuizResult::registerScreen();
  BookMark::registerScreen();
  BookmarkWord::registerScreen();
  Search::registerScreen();
  SearchWord::registerScreen();
  // The sign-up form and the overlays of its picture.
  Signup::registerScreen();
  Crop::registerScreen();
  avatarList::registerScreen();
  // Settings, about, profile and donations.
  Setting::registerScreen();
  Info::registerScreen();
  Profile::registerScreen();
  Donate::registerScreen();
  // Challenging a friend.
  BeforeChallenge::registerScreen();
  Match::registerScreen();
  // The match result and the pass-through screen that rebuilds it.
  MatchResult::registerScreen();
  Dummy::registerScreen();
  // The match lists.
  ChallengeNotifications::registerScreen();
  ResultsNotifications::registerScreen();
  History::registerScreen();
}

}  // namespace varnelle
