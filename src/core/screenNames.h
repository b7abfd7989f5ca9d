#pragma once
// The names screens are registered and opened by: a screen opened by its constant cannot
// be misspelt without failing to compile.
#include <QLatin1String>

namespace varnelle::screens {

// The screens this build registers.
inline constexpr QLatin1String splash{"Splash"};
inline constexpr QLatin1String mainMenu{"MainMenu"};
inline constexpr QLatin1String lessons{"Lessons"};
inline constexpr QLatin1String chapters{"Chapters"};
inline constexpr QLatin1String learning{"Learning"};
inline constexpr QLatin1String quiz{"Quiz"};
inline constexpr QLatin1String quizResult{"QuizResult"};
inline constexpr QLatin1String result{"Result"};
inline constexpr QLatin1String registration{"Registration"};
inline constexpr QLatin1String signIn{"SignIn"};
inline constexpr QLatin1String forgotPassword{"ForgotPassword"};
// Friends and the ranking.
inline constexpr QLatin1String friendList{"FriendList"};
inline constexpr QLatin1String addNewFriend{"AddNewFriend"};
inline constexpr QLatin1String ranking{"Ranking"};
// Common words, bookmarks and search.
inline constexpr QLatin1String search{"Search"};
inline constexpr QLatin1String commonWords{"CW"};
inline constexpr QLatin1String commonWordsQuiz{"CWQuiz"};
inline constexpr QLatin1String bookMark{"BookMark"};
inline constexpr QLatin1String commonWordsLearning{"CWLearning"};
inline constexpr QLatin1String commonWordsQuizResult{"CWQuizResult"};
inline constexpr QLatin1String bookmarkWord{"BookmarkWord"};
inline constexpr QLatin1String searchWord{"SearchWord"};
// The sign-up form and the overlays of its picture control.
inline constexpr QLatin1String signup{"Signup"};
inline constexpr QLatin1String crop{"Crop"};
inline constexpr QLatin1String avatarList{"avatarList"};
// Settings, about, profile and donations.
inline constexpr QLatin1String setting{"Setting"};
inline constexpr QLatin1String info{"Info"};
inline constexpr QLatin1String profile{"Profile"};
inline constexpr QLatin1String donate{"Donate"};
// A match and its play.
inline constexpr QLatin1String match{"Match"};
inline constexpr QLatin1String matchResult{"MatchResult"};
// The pass-through screen that builds another one anew.
inline constexpr QLatin1String dummy{"Dummy"};
// Challenging a friend.
inline constexpr QLatin1String beforeChallenge{"BeforeChallenge"};
// The match lists.
inline constexpr QLatin1String challengeNotifications{"ChallengeNotifications"};
inline constexpr QLatin1String resultsNotifications{"ResultsNotifications"};
inline constexpr QLatin1String history{"History"};

}  // namespace varnelle::screens
