/*
 * Parses the simulator's arguments into ToolOptions. On failure it returns nullopt and puts the
 * reason for the first bad argument in `error`. The help flags stand alone; every other option
 * takes the next argument as its value, and a repeated option overwrites the earlier value.
 */
#include "board_sim_options.h"

#include <cctype>

#include "platform/numbers.h"

namespace sparvel::board {

std::optional<ToolOptions> parseToolOptions(const std::vector<std::string>& args,
                                            std::string& error) {
    ToolOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        // Names are checked before values, so a misspelled option given last is reported as
        // unknown.
        if (a != "--dir" && a != "--serial" && a != "--card" && a != "--speed" &&
            a != "--version" && a != "--trace") {
            error = "unknown option " + a;
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return std::nullopt;
        }
        const std::string& v = args[++i];
        if (a == "--dir") {
            o.folder = v;
        } else if (a == "--serial") {
            o.serialNumber = v;
        } else if (a == "--trace") {
            o.traceFile = v;
        } else if (a == "--card") {
            o.cardFolder = v;
        } else if (a == "--speed") {
            auto f = parseDouble(v);
            // Far above 1000 the machine's time could not keep up with the wall
            // clock and would starve the link of answers.
            if (!f || !(*f > 0) || *f > kMaxSpeedFactor) {
                error = "--speed needs a number above 0 and at most 1000";
                return std::nullopt;
            }
            o.speedFactor = *f;
        } else {
            // "0123" is accepted and kept as text with its leading zero; "123" and "12a4" are
            // rejected.
            bool digits = v.size() == 4;
            for (unsigned char ch : v)
                digits = digits && std::isdigit(ch);
            if (!digits) {
                error = "--version needs four digits";
                return std::nullopt;
            }
            o.version = v;
        }
    }
    return o;
}

} // namespace sparvel::board
