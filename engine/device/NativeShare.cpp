/*
 * Collects a share request through chained setters, then records it and, when a downloads folder
 * is configured, saves it there. Share appends to a list common to all instances, which the device
 * reset clears. SaveForTheUser copies the files, writes subject and text to a text file, and
 * raises Saved with the outcome.
 */
#include "engine/device/NativeShare.h"

#include "engine/device/Application.h"
#include "engine/device/Clipboard.h"
#include "engine/device/DeviceReset.h"
#include "engine/device/File.h"

#include <utility>

namespace engine {

namespace {
std::vector<ShareRequest> s_shared;
}

NativeShare& NativeShare::AddFile(std::string path) {
    m_request.files.push_back(std::move(path));
    return *this;
}

NativeShare& NativeShare::SetSubject(std::string subject) {
    m_request.subject = std::move(subject);
    return *this;
}

NativeShare& NativeShare::SetText(std::string text) {
    m_request.text = std::move(text);
    return *this;
}

NativeShare& NativeShare::SetTitle(std::string title) {
    m_request.title = std::move(title);
    return *this;
}

void NativeShare::Share() {
    RegisterDeviceReset();

    // The request is copied, not moved, so the builder keeps its content and a second Share
    // records it again.
    s_shared.push_back(m_request);
    if (const std::string folder = Application::downloadsPath(); !folder.empty())
        SaveForTheUser(m_request, folder);
}

void NativeShare::SaveForTheUser(const ShareRequest& request, const std::string& folder) {
    SavedShare saved;
    // Only the first reason is kept; later failures do not replace it, and the remaining files are
    // still tried.
    auto failed = [&](const std::string& why) {
        if (saved.error.empty()) saved.error = why;
    };
    for (const std::string& file : request.files) {
        // Only the file name is kept, so the copy lands directly in the folder.
        const std::string copy = Path::Combine(folder, Path::GetFileName(file));
        auto bytes = File::ReadAllBytes(file);
        auto written = bytes ? File::WriteAllBytes(copy, *bytes) : Result<void>(Failure(bytes.Error()));
        if (written)
            saved.files.push_back(copy);
        else
            failed(written.Error());
    }
    if (!request.subject.empty() || !request.text.empty()) {
        // The text file is named after the first shared file: "report.pdf" gives "report.txt". A
        // leading dot is not taken as an extension, so ".notes" gives ".notes.txt".
        std::string name = request.files.empty() ? "shared text" : Path::GetFileName(request.files.front());
        if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
        const std::string textFile = Path::Combine(folder, name + ".txt");
        // Subject and text are separated by a blank line when both are present; the file ends with
        // a newline either way.
        std::string content = request.subject;
        if (!content.empty() && !request.text.empty()) content += "\n\n";
        content += request.text + "\n";
        if (auto written = File::WriteAllText(textFile, content))
            saved.textFile = textFile;
        else
            failed(written.Error());
        // Only the text goes to the clipboard, without the subject; with no text the clipboard is
        // left alone.
        saved.copiedText = !request.text.empty() && Clipboard::SetText(request.text);
    }
    // Raised after partial or complete failure too, so listeners must look at `error` as well as
    // the saved files.
    Saved.Raise(saved);
}

const std::vector<ShareRequest>& NativeShare::sharedRequests() {
    return s_shared;
}

void NativeShare::ClearRecords() {
    s_shared.clear();
}

}  // namespace engine
