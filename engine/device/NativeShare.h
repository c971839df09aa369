#pragma once
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

// What one share asked the sheet to show.
struct ShareRequest {
    std::vector<std::string> files;
    std::string subject;
    std::string text;
    std::string title;
    bool operator==(const ShareRequest&) const = default;
};

// Where the desktop put a share for its user.
struct SavedShare {
    std::vector<std::string> files;  // the shared files' copies
    std::string textFile;            // the subject and text, beside them
    bool copiedText = false;         // the text is also on the clipboard
    std::string error;               // why something could not be saved; empty: all was
};

// A share-sheet request, built step by step and handed over by Share(), which returns at once.
// The desktop has no share sheet: Share() records the request for the runner and tests and,
// where the profile names a downloads folder (Application::downloadsPath), saves it there for
// the user instead: a copy of each file under its own name and the subject and text in a .txt
// file beside them (named after the first file, or "shared text.txt"), overwriting an earlier
// share of the same names; the text also goes to the clipboard where there is one. Saved then
// says where.
//
//     NativeShare().AddFile(path).SetSubject(subject).SetText(text).SetTitle(title).Share();
class NativeShare {
public:
    NativeShare& AddFile(std::string path);
    NativeShare& SetSubject(std::string subject);
    NativeShare& SetText(std::string text);
    NativeShare& SetTitle(std::string title);
    void Share();

    static inline Event<const SavedShare&> Saved;

    static const std::vector<ShareRequest>& sharedRequests();
    static void ClearRecords();

private:
    static void SaveForTheUser(const ShareRequest& request, const std::string& folder);

    ShareRequest m_request;
};

}  // namespace engine
