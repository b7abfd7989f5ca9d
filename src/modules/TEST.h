#pragma once
// The developers' test bench: each function puts one of the app's own components on the
// stage, or runs one of its backend or file roads, so that it can be looked at alone. Users
// never reach it; the entry module can load it (runTestBench).
#include <QJsonObject>
#include <QString>

#include <functional>

namespace platform {
class Group;
}

namespace varnelle {
class InformationText;
class SharingHandler;
class TransparentButton;
class AppTextField;
class FindingOverlay;
class Counter;
namespace newButton {
class Button;
}
namespace timerCounter {
class Stopwatch;
}
}  // namespace varnelle

namespace varnelle::TEST {

// Loading the bench: the stage's background becomes a dark grey.
void load();
// What the bench shows when it is loaded.
void call();

newButton::Button* testCustomButton();
TransparentButton* testTransparentButton();
InformationText* testModuleText();
// "1500" gives "1.5": thousands with one decimal, cut rather than rounded; up to 999 the
// text as it came.
QString convertNumber(const QString& number);
SharingHandler* TestSharingHandler();
void TestCustomPopUp();
void TestXMLFileReading();
// Appends the common words to CommonWords once more, as the first start fills it.
void AddDataToSQLite();
void MoveAssestToLessonFolders();
// Moves every file of the documents folder "common word" into "renamedWords", each under
// its own name; a name already taken there is left where it was. The number moved.
int RenameFiles();
// Fetches the sounds first..last one after another from the content server into the
// temporary folder; done gets whether all arrived.
void DownloadFiles(int first, int last, std::function<void(bool ok)> done = {});
// Starts the archive downloads of lessons 2 to 30 side by side into the temporary folder;
// done gets the number that arrived once all have ended.
void DownloadAll(std::function<void(int arrived)> done = {});
void TestCoverFlow();
platform::Group* TestAppColors();
AppTextField* TestTextField();
// A match record as the app reads it, with the sample users of the settings.
QJsonObject sampleMatch();
FindingOverlay* testRandomAnimation();
Counter* counterShow();
timerCounter::Stopwatch* timerCounterShow();

// The cloud functions and the backend client's account requests, their replies logged.
// Each returns the request id.
int sendMessage(const QString& matchId, const QString& message);
int getNotificationCounts();
int setMyScore(const QString& matchId, int matchScore);
int searchUsers(const QString& searchQuery);
int addFriends(const QString& friendId);
int login(const QJsonObject& credentials);
int signup(const QJsonObject& fields);
int forgotPassword(const QString& email);
// The sample account of the settings (developerTools.account); empty when none is set.
QJsonObject sampleAccount();
// Sends nothing.
void deleteFriend();

}  // namespace varnelle::TEST
