#pragma once
#include <string>
#include <vector>

namespace engine {

// What one share asked the sheet to show.
struct ShareRequest {
    std::vector<std::string> files;
    std::string subject;
    std::string text;
    std::string title;
    bool operator==(const ShareRequest&) const = default;
};

// A share-sheet request, built step by step and handed over by Share(), which returns at once.
// The desktop has no share sheet, so Share() records the request for the runner and tests.
//
//     NativeShare().AddFile(path).SetSubject(subject).SetText(text).SetTitle(title).Share();
class NativeShare {
public:
    NativeShare& AddFile(std::string path);
    NativeShare& SetSubject(std::string subject);
    NativeShare& SetText(std::string text);
    NativeShare& SetTitle(std::string title);
    void Share();

    static const std::vector<ShareRequest>& sharedRequests();
    static void ClearRecords();

private:
    ShareRequest m_request;
};

}  // namespace engine
