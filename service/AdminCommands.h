#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "service/Clock.h"
#include "service/Settings.h"

namespace service {

// The operator's commands on the service's data file; a running service sees their effect
// at its next request.
//
//     declare MARKET RESULT                       today's result of a market (id or name)
//     maintenance on|off [--forceful] [--msg TEXT]
//     release VERSION [--package FILE]            the newest release and its package
//     markets                                     the markets and today's results
class AdminCommands {
public:
    static bool IsCommand(const std::string& word);
    // The process exit code: 0 done, 1 failed, 2 misused.
    static int Run(const Settings& settings, const std::vector<std::string>& args, const Clock& clock,
                   std::ostream& out, std::ostream& err);
    // One line per command, as the command line's usage lists them.
    static const char* Usage();
};

}  // namespace service
