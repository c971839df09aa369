/*
 * Runs one operator command against the data file and turns its outcome into an exit code, with
 * results on one stream and complaints on the other. Run checks the command word, opens the store,
 * seeds a MarketBook over it and hands on what the function for that word needs. The functions
 * that take arguments check them before changing anything: misuse gives 2, and a store failure or
 * a name that is not found gives 1.
 */
#include "service/AdminCommands.h"

#include <algorithm>
#include <filesystem>
#include <iomanip>

#include "service/MarketBook.h"
#include "service/Store.h"

namespace service {

namespace {

// A version the client can compare: digits with at most one decimal point.
bool IsDecimalVersion(const std::string& version) {
    // The empty test must come first, since front and back need a character. 1.2 and 7 pass; 1.2.3
    // has two points, and .5 and 5. lack a digit on one side.
    if (version.empty() || version.front() == '.' || version.back() == '.') return false;
    if (std::count(version.begin(), version.end(), '.') > 1) return false;
    return std::all_of(version.begin(), version.end(),
                       [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

int Maintenance(Store& store, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() < 2 || (args[1] != "on" && args[1] != "off")) {
        err << "usage: maintenance on|off [--forceful] [--msg TEXT]\n";
        return 2;
    }
    bool forceful = false;
    std::optional<std::string> message;
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--forceful") {
            forceful = true;
        } else if (args[i] == "--msg" && i + 1 < args.size()) {
            // Takes the following word whatever it is, so the text must be one argument. A --msg
            // at the very end has no text and falls to the error below.
            message = args[++i];
        } else {
            err << "maintenance: unexpected " << args[i] << "\n";
            return 2;
        }
    }
    if (!store.SetMaintenance(args[1] == "on", forceful, message)) {
        err << "maintenance: " << store.database().error() << "\n";
        return 1;
    }
    out << "maintenance " << args[1] << (forceful ? " (forceful)" : "") << "\n";
    return 0;
}

int Release(Store& store, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2 && !(args.size() == 4 && args[2] == "--package")) {
        err << "usage: release VERSION [--package FILE]\n";
        return 2;
    }
    if (!IsDecimalVersion(args[1])) {
        err << "release: the version must be a decimal number such as 1.2, which clients compare as a "
               "number\n";
        return 2;
    }
    std::optional<std::string> package;
    if (args.size() == 4) {
        std::error_code ec;
        // The absolute path is stored, so the package does not depend on the directory the command
        // was run from. The error_code overloads report a bad path through ec instead of throwing.
        auto path = std::filesystem::absolute(args[3], ec);
        if (ec || !std::filesystem::is_regular_file(path, ec)) {
            err << "release: no such file " << args[3] << "\n";
            return 1;
        }
        package = path.string();
    }
    if (!store.SetRelease(args[1], package)) {
        err << "release: " << store.database().error() << "\n";
        return 1;
    }
    out << "release " << args[1] << (package ? " with package " + *package : std::string()) << "\n";
    return 0;
}

int Declare(Store& store, MarketBook& book, const std::vector<std::string>& args, std::ostream& out,
            std::ostream& err) {
    if (args.size() != 3) {
        err << "usage: declare MARKET RESULT\n";
        return 2;
    }
    const std::string& result = args[2];
    // The unsigned char parameter lets bytes from 0x80 up, as in UTF-8 text, pass: as a signed
    // char they would be negative and count as below 0x20.
    if (result.empty() || result.size() > 16 ||
        std::any_of(result.begin(), result.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
        err << "declare: a result is 1 to 16 printable characters\n";
        return 2;
    }
    auto market = store.FindMarket(args[1]);
    if (!market) {
        err << "declare: no market " << args[1] << "\n";
        return 1;
    }
    if (!book.Declare(*market, result)) {
        err << "declare: " << store.database().error() << "\n";
        return 1;
    }
    out << market->Name << " " << book.Today() << ": " << result << "\n";
    return 0;
}

int List(MarketBook& book, std::ostream& out) {
    // Comes before the rows are read, so results declared by this call are in the listing.
    book.DeclareDue();
    out << std::left << std::setw(4) << "id" << std::setw(16) << "market" << std::setw(10) << "time"
        << std::setw(9) << "colour" << std::setw(7) << "today"
        << "last\n";
    for (const auto& view : book.List(0)) {
        // left stays set on the stream, while setw holds for the next item only and is given again
        // for each column.
        out << std::setw(4) << view.market.Id << std::setw(16) << view.market.Name << std::setw(10)
            << view.ResultTime << std::setw(9) << view.market.Colour << std::setw(7)
            << (view.ResultToday.empty() ? "-" : view.ResultToday)
            << (view.ResultPre.empty() ? "-" : view.ResultPre) << "\n";
    }
    return 0;
}

}  // namespace

bool AdminCommands::IsCommand(const std::string& word) {
    return word == "declare" || word == "maintenance" || word == "release" || word == "markets";
}

const char* AdminCommands::Usage() {
    return "  declare MARKET RESULT                        declares today's result of a market (id or name)\n"
           "  maintenance on|off [--forceful] [--msg TEXT] announces or ends maintenance\n"
           "  release VERSION [--package FILE]             sets the newest release and its package\n"
           "  markets                                      lists the markets and today's results\n";
}

int AdminCommands::Run(const Settings& settings, const std::vector<std::string>& args, const Clock& clock,
                       std::ostream& out, std::ostream& err) {
    // Checked before the store is opened, so a mistyped word leaves the data file alone.
    if (args.empty() || !IsCommand(args[0])) {
        err << "commands:\n" << Usage();
        return 2;
    }
    auto opened = Store::Open(settings.Database);
    if (!opened) {
        err << "cannot open data file " << settings.Database << ": " << opened.Error() << "\n";
        return 1;
    }
    Store& store = **opened;
    MarketBook book(store, clock, settings.UtcOffset());
    book.Seed();
    if (args[0] == "maintenance") return Maintenance(store, args, out, err);
    if (args[0] == "release") return Release(store, args, out, err);
    if (args[0] == "declare") return Declare(store, book, args, out, err);
    // IsCommand lets four words in and three are handled above, so this is markets; a word added
    // there needs a branch here, or it would list the markets.
    return List(book, out);
}

}  // namespace service
