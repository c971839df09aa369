// brivane-service: runs the reference service, or one admin command on its data file.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "service/AdminCommands.h"
#include "service/Service.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string settingsFile;
    if (args.size() >= 2 && args[0] == "--settings") {
        settingsFile = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << service::AdminCommands::Usage();
        return 0;
    }

    service::Settings settings;
    if (!settingsFile.empty()) {
        std::string error;
        auto loaded = service::Settings::FromFile(settingsFile, error);
        if (!loaded) {
            std::cerr << "brivane-service: " << error << "\n";
            return 2;
        }
        settings = std::move(*loaded);
    }
    settings.ApplyEnvironment();

    service::SystemClock clock;
    if (!args.empty()) return service::AdminCommands::Run(settings, args, clock, std::cout, std::cerr);

    // Signals are taken by sigwait below, so every thread must have them blocked.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    service::Service service(settings);
    if (!service.Start()) {
        std::cerr << "brivane-service: " << service.error() << "\n";
        return 1;
    }
    std::cout << "listening on " << service.url() << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    service.Stop();
    return 0;
}
