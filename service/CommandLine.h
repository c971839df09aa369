#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "service/Settings.h"

namespace service {

// What one run of brivane-service is asked to do. Options come before the command:
//
//     brivane-service [--settings FILE] [--data DIR] [--create] [COMMAND ...]
//     brivane-service [--settings FILE] [--data DIR] --print-settings FILE
//
// Without a settings file the service is the one of this machine: on the loopback port 5080,
// with its store and keys in its data folder. BRIVANE_* variables win over both.
struct CommandLine {
    static constexpr const char* kLocalListen = "127.0.0.1:5080";

    std::optional<std::string> settingsFile;   // --settings: a deployment's settings
    std::optional<std::string> dataFolder;     // --data: instead of DataFolder::Default()
    std::optional<std::string> printSettings;  // --print-settings: write the client's file
    bool create = false;                       // --create: an admin command may make the store
    bool help = false;
    std::vector<std::string> command;  // an admin command and its words; empty: run the service

    // Fails with the reason when the arguments make no sense.
    static engine::Result<CommandLine> Parse(const std::vector<std::string>& args);
    static std::string Usage();

    // --data, else the default data folder.
    std::string Folder() const;
    // The settings the service runs with (and --print-settings describes). Without a settings
    // file the data folder and its keys are made when missing.
    engine::Result<Settings> ServiceSettings() const;
    // The settings of an admin command: only the store matters, and it must exist already
    // unless --create is given, so that a command never fills a store nobody serves.
    engine::Result<Settings> CommandSettings() const;

private:
    engine::Result<Settings> FromFile() const;
};

}  // namespace service
