#pragma once
// The keys of the two stored boxes, spelt as they are stored (misspellings included):
// a key written or read by its constant cannot be misspelt without failing to compile.
#include <QLatin1String>

namespace varnelle::keys {

// The settings box and its keys.
inline constexpr QLatin1String settingsBox{"data"};

// First-run defaults.
inline constexpr QLatin1String testYourKnowledge{"testYourKnowledge"};
inline constexpr QLatin1String practiceEnglish{"practiceEnglish"};
inline constexpr QLatin1String practiceUrdu{"practiceUrdu"};
inline constexpr QLatin1String reverseTranslation{"reverseTranslation"};
inline constexpr QLatin1String arabicTranslation{"arabicTranslation"};
inline constexpr QLatin1String autoTranslation{"autoTranslation"};
inline constexpr QLatin1String allLessonsDownloaded{"allLessonsDownloaded"};
inline constexpr QLatin1String allDownloadInProgress{"allDownloadInProgress"};
inline constexpr QLatin1String firstTimeAppLaunch{"firstTimeAppLaunch"};
// Reset at every start.
inline constexpr QLatin1String downloadingInProgress{"downloadingInProgress"};
inline constexpr QLatin1String lessonsDownloadingProgress{"lessonsDownloadingProgress"};
// The donation prompt.
inline constexpr QLatin1String donateCounter{"donateCounter"};
inline constexpr QLatin1String neverDonate{"neverDonate"};
// The shuffled chapters that random matches take from.
inline constexpr QLatin1String chapterTable{"chapterTable"};
// What the pickers chose, and the quiz series.
inline constexpr QLatin1String lessonId{"lesson_id"};
inline constexpr QLatin1String chpIdLearing{"chp_id_learing"};
inline constexpr QLatin1String chpIdTest{"chp_id_test"};
inline constexpr QLatin1String chpIdResult{"chp_id_result"};
inline constexpr QLatin1String chpIdChallenge{"chp_id_challenge"};
inline constexpr QLatin1String attempts{"Attempts"};
inline constexpr QLatin1String wrongQuestions{"WrongQuestions"};
// The pickers' mode and its three values.
inline constexpr QLatin1String fromMenu{"FromMenu"};
inline constexpr QLatin1String practiceMode{"Practice"};
inline constexpr QLatin1String quizMode{"Quiz"};
inline constexpr QLatin1String resultsMode{"Results"};

// The bookmark list's filter and the bookmark that the bookmark deck opens on.
inline constexpr QLatin1String letters{"Letters"};
inline constexpr QLatin1String bookmarkWordId{"bookmarkWord_id"};
inline constexpr QLatin1String bookmarkCardId{"bookmarkCard_id"};

// The session box of the backend client and its keys.
inline constexpr QLatin1String sessionBox{"parse"};
namespace session {
inline constexpr QLatin1String sessionToken{"sessionToken"};
inline constexpr QLatin1String userId{"userId"};
inline constexpr QLatin1String installationId{"installationId"};
inline constexpr QLatin1String name{"name"};
inline constexpr QLatin1String username{"username"};
inline constexpr QLatin1String userEmail{"userEmail"};
inline constexpr QLatin1String image{"image"};
inline constexpr QLatin1String userPhotoTag{"userPhotoTag"};
inline constexpr QLatin1String userSettings{"userSettings"};
}  // namespace session

}  // namespace varnelle::keys
