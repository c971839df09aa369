#include "engine/device/NativeShare.h"
#include "engine/device/DeviceReset.h"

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

    s_shared.push_back(m_request);
}

const std::vector<ShareRequest>& NativeShare::sharedRequests() {
    return s_shared;
}

void NativeShare::ClearRecords() {
    s_shared.clear();
}

}  // namespace engine
