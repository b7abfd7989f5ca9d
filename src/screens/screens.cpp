#include "screens/screens.h"

#include "screens/AddNewFriend.h"
#include "screens/BeforeChallenge.h"
#include "screens/Chapters.h"
#include "screens/ForgotPassword.h"
#include "screens/FriendList.h"
#include "screens/Learning.h"
#include "screens/Lessons.h"
#include "screens/MainMenu.h"
#include "screens/Match.h"
#include "screens/MatchResult.h"
#include "screens/Quiz.h"
#include "screens/QuizResult.h"
#include "screens/Ranking.h"
#include "screens/Registration.h"
#include "screens/Result.h"
#include "screens/SignIn.h"
#include "screens/Splash.h"
// Common words, bookmarks and search.
#include "screens/BookMark.h"
#include "screens/BookmarkWord.h"
#include "screens/CW.h"
#include "screens/CWLearning.h"
#include "screens/CWQuiz.h"
#include "screens/CWQuizResult.h"
#include "screens/Search.h"
#include "screens/SearchWord.h"
// The sign-up form and the overlays of its picture.
#include "screens/Crop.h"
#include "screens/Donate.h"
#include "screens/Info.h"
#include "screens/Profile.h"
#include "screens/Setting.h"
#include "screens/Signup.h"
#include "screens/avatarList.h"
// The match lists.
#include "screens/ChallengeNotifications.h"
#include "screens/History.h"
#include "screens/ResultsNotifications.h"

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
