/*
 * Turns the arguments of a run into a CommandLine, and that into the Settings for either the
 * service or an admin command. Both start from the settings file when one is named, else from the
 * data folder, and apply the environment last so that it wins. They differ in what they may make:
 * the service's path creates the folder and keys when there is no settings file, while a command's
 * path demands an existing data file unless --create was given.
 */
#include "service/CommandLine.h"

#include <filesystem>

#include "service/AdminCommands.h"
#include "service/DataFolder.h"
#include "service/Database.h"

namespace service {

engine::Result<CommandLine> CommandLine::Parse(const std::vector<std::string>& args) {
    using engine::Failure;
    CommandLine line;
    size_t i = 0;
    // Options end at the first argument without a leading dash; what follows belongs to the
    // command, dashes included. A repeated option with a value keeps the last one.
    for (; i < args.size() && args[i].starts_with("-"); ++i) {
        const std::string& arg = args[i];
        if (arg == "--settings" || arg == "--data" || arg == "--print-settings") {
            // The next argument is taken as the value even if it looks like an option: "--data
            // --create" names a folder called --create. The ++i below steps over it.
            if (i + 1 >= args.size() || args[i + 1].empty()) return Failure(arg + " needs a value");
            (arg == "--settings" ? line.settingsFile
             : arg == "--data"   ? line.dataFolder
                                 : line.printSettings) = args[++i];
        } else if (arg == "--create") {
            line.create = true;
        } else if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else {
            return Failure("unknown option '" + arg + "'");
        }
    }
    line.command.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    // Checked here so that a mistyped command fails before a store is opened or made.
    if (!line.command.empty() && !AdminCommands::IsCommand(line.command.front()))
        return Failure("unknown command '" + line.command.front() + "'");
    if (line.printSettings && !line.command.empty()) return Failure("--print-settings takes no command");
    if (line.create && line.command.empty()) return Failure("--create goes with a command");
    return line;
}

std::string CommandLine::Folder() const {
    return dataFolder ? *dataFolder : DataFolder::Default();
}

engine::Result<Settings> CommandLine::FromFile() const {
    auto loaded = Settings::FromFile(*settingsFile);
    // --data replaces only the store; the keys stay those of the settings file.
    if (loaded && dataFolder) loaded->Database = DataFolder::Database(*dataFolder);
    return loaded;
}

engine::Result<Settings> CommandLine::ServiceSettings() const {
    engine::Result<Settings> settings = settingsFile ? FromFile() : DataFolder::LocalSettings(Folder());
    if (!settings) return settings;
    // Set before the environment is applied, so BRIVANE_LISTEN can still replace it.
    if (!settingsFile) settings->Listen = kLocalListen;
    settings->ApplyEnvironment();
    return settings;
}

engine::Result<Settings> CommandLine::CommandSettings() const {
    // Without a settings file only Database is filled in. DataFolder::LocalSettings is not used,
    // since it would make the folder and keys.
    engine::Result<Settings> settings = Settings{};
    if (settingsFile)
        settings = FromFile();
    else
        settings->Database = DataFolder::Database(Folder());
    if (!settings) return settings;
    // Comes before the checks below, which must look at the store finally chosen.
    settings->ApplyEnvironment();
    // A database on a server is made by its operator; a command that cannot reach it says so.
    if (settings->Database == ":memory:" || Database::IsServer(settings->Database)) return settings;
    std::error_code ec;
    if (create) {
        // A bare file name has no parent path, so "service.db" means the current folder. Only the
        // folder is made here, not the data file.
        const std::string folder = std::filesystem::path(settings->Database).parent_path().string();
        if (auto made = DataFolder::Make(folder.empty() ? "." : folder); !made)
            return engine::Failure(made.Error());
    } else if (!std::filesystem::exists(settings->Database, ec)) {
        return engine::Failure("no data file " + settings->Database +
                               ": start the service once to make it, name another with --data DIR or "
                               "--settings FILE, or pass --create to make a new one");
    }
    return settings;
}

std::string CommandLine::Usage() {
    return std::string(R"(usage: brivane-service [--settings FILE] [--data DIR] [--create] [COMMAND ...]
       brivane-service [--settings FILE] [--data DIR] --print-settings FILE

Without a command, runs the reference service until interrupted. Without --settings it is
the service of this machine: it listens on 127.0.0.1:5080 and keeps its store (service.db)
and its keys (keystore/) in its data folder, made on the first start.

  --settings FILE        a deployment's settings (JSON; settings.example.json explains each key)
  --data DIR             the data folder (default: $XDG_DATA_HOME/brivane-service, else
                         ~/.local/share/brivane-service); the app's own data folder holds the
                         store of the service it embeds
  --print-settings FILE  write the settings the app needs to reach this service to FILE
                         (readable by you alone: it holds the keys), then run the app with
                         brivane --settings FILE
  --create               let a command make a store that does not exist yet

Commands, on the store of the data folder (or of the settings' Database):
)") + AdminCommands::Usage() +
           R"(
Settings keys: serverAddress, Listen, BaseURL, ApiPath, API, GameServer, Database, BrandName,
  GuestOtp, ReleaseVersion, Package, PublicURL, UtcOffsetMinutes, ScaleRatio, Contact, Workers,
  RegistrationsPerMinute, KeepAlive, DisconnectTimeout, ConnectionTimeout,
  TransportConnectTimeout, LongPollDelay, TryWebSockets.
Environment variables, which win over the file: BRIVANE_LISTEN, BRIVANE_API_PATH,
  BRIVANE_API_KEY, BRIVANE_GAME_SERVER_KEY, BRIVANE_DATABASE, BRIVANE_BRAND, BRIVANE_GUEST_OTP,
  BRIVANE_RELEASE_VERSION, BRIVANE_PACKAGE, BRIVANE_PUBLIC_URL.
)";
}

}  // namespace service
