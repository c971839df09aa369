// The files a deployment or a tester hands the programs: the client's deployment settings, the
// service's settings and the simulated device's profile. The first byte picks the reader, the
// rest is the file. Nothing crashes and every refusal says why; deployment settings read are
// written out as readable text that reads the same; the service's settings and their checks
// never tell anything of a key in a reason; a device profile read has a usable screen and culture.
#include <string>

#include "engine/device/DeviceProfile.h"
#include "fuzz/Fuzz.h"
#include "net/wire/Json.h"
#include "scenes/DeploymentSettings.h"
#include "service/Settings.h"

namespace {

// A key of the same length that shares no character with the text.
std::string Other(const std::string& key) {
    return std::string(key.size(), key.find('k') == std::string::npos ? 'k' : 'q');
}

void Deployment(std::string_view text) {
    auto settings = DeploymentSettings::FromJson(text);
    if (!settings) {
        fuzz::Require(!settings.Error().empty(), "a refusal says why");
        return;
    }
    const std::string written = wire::Serialize(*settings);
    auto again = DeploymentSettings::FromJson(written);
    fuzz::Require(again && wire::Serialize(*again) == written,
                  "deployment settings written are read the same");
    if (auto checked = settings->Check(); !checked) {
        fuzz::Require(!checked.Error().empty(), "a refusal says why");
        DeploymentSettings others = *settings;
        others.API = Other(others.API);
        others.GameServer = Other(others.GameServer);
        auto withOthers = others.Check();
        fuzz::Require(!withOthers && withOthers.Error() == checked.Error(),
                      "a reason never tells anything of a key");
    }
    settings->ShareLink();
}

void Service(std::string_view text) {
    auto settings = service::Settings::FromJson(text, "/srv/brivane");
    if (!settings) {
        fuzz::Require(!settings.Error().empty(), "a refusal says why");
        return;
    }
    if (auto checked = settings->Check(); !checked) {
        fuzz::Require(!checked.Error().empty(), "a refusal says why");
        service::Settings others = *settings;
        others.ApiKey = Other(others.ApiKey);
        others.GameServerKey = Other(others.GameServerKey);
        auto withOthers = others.Check();
        fuzz::Require(!withOthers && withOthers.Error() == checked.Error(),
                      "a reason never tells anything of a key");
    } else {
        fuzz::Require(settings->WorkerCount() > 0, "a service that may start has workers");
    }
    settings->UtcOffset();
}

void Device(std::string_view text) {
    auto profile = engine::DeviceProfile::FromJson(text);
    if (!profile) {
        fuzz::Require(!profile.Error().empty(), "a refusal says why");
        return;
    }
    fuzz::Require(profile->screenWidth > 0 && profile->screenHeight > 0, "a device has a screen");
    const auto& culture = profile->culture;
    fuzz::Require(!culture.NumberDecimalSeparator.empty() &&
                      culture.NumberDecimalSeparator != culture.NumberGroupSeparator,
                  "a culture's numbers can be read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text = fuzz::Text(data + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            Deployment(text);
            break;
        case 1:
            Service(text);
            break;
        default:
            Device(text);
            break;
    }
    return 0;
}
