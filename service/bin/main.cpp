// brivane-service: runs the reference service, writes the settings the app needs to reach it, or
// runs one admin command on its store.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "service/AdminCommands.h"
#include "service/ClientSettings.h"
#include "service/CommandLine.h"
#include "service/Service.h"

namespace {

int Fail(const std::string& message, int code) {
    std::cerr << "brivane-service: " << message << "\n";
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    auto line = service::CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!line) {
        std::cerr << "brivane-service: " << line.Error() << "\n" << service::CommandLine::Usage();
        return 2;
    }
    if (line->help) {
        std::cout << service::CommandLine::Usage();
        return 0;
    }

    service::SystemClock clock;
    if (!line->command.empty()) {
        auto settings = line->CommandSettings();
        if (!settings) return Fail(settings.Error(), 1);
        return service::AdminCommands::Run(*settings, line->command, clock, std::cout, std::cerr);
    }

    auto settings = line->ServiceSettings();
    if (!settings) return Fail(settings.Error(), line->settingsFile ? 2 : 1);
    if (auto checked = settings->Check(); !checked) return Fail(checked.Error(), 2);
    if (line->printSettings) {
        auto url = service::ClientSettings::Url(*settings);
        if (!url)
            return Fail("the port is picked at start; give Listen (or BRIVANE_LISTEN) a port of its own", 2);
        auto written = service::ClientSettings::Write(*line->printSettings,
                                                      service::ClientSettings::Json(*settings, *url));
        if (!written) return Fail(written.Error(), 1);
        std::cout << "settings for the service at " << *url << " written to " << *line->printSettings
                  << "; start the app with: brivane --settings " << *line->printSettings << std::endl;
        return 0;
    }

    // Signals are taken by sigwait below, so every thread must have them blocked.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    service::Service service(*settings);
    if (!service.Start()) return Fail(service.error(), 1);
    if (!line->settingsFile)
        std::cout << "data folder " << line->Folder() << " (the store and its keys)" << std::endl;
    std::cout << "listening on " << service.url() << std::endl;
    if (!line->settingsFile) {
        std::cout << "to point the app at it: brivane-service"
                  << (line->dataFolder ? " --data " + line->Folder() : "")
                  << " --print-settings FILE, then brivane --settings FILE" << std::endl;
    }
    int received = 0;
    sigwait(&signals, &received);
    // Clients go on through the other nodes: they are told to reconnect, and the requests under
    // way get DrainSeconds to finish.
    service.Drain();
    return 0;
}
