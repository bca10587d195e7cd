/*
 * Splits one control-channel line into whitespace-separated words, checks the verb, the word count
 * and the argument ranges, and applies the action through the board's withMachine or withCard
 * callbacks. Every path returns a text answer, and each error is returned before either callback
 * runs, so a bad line leaves the board unchanged.
 */
#include "board_sim/board_control.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <sstream>
#include <vector>

namespace sparvel::board {

namespace {

// Skips any run of whitespace, so leading, trailing and repeated spaces produce no empty words: "
// ctrl   4 " gives "ctrl" and "4".
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Accepts decimal or a 0x/0X prefix for hexadecimal. The whole text must parse and lie within
// [low, high]: "0x1F" gives 31, while "12a", "0x" or "-5" with low 0 give nothing.
std::optional<long> number(std::string_view text, long low, long high) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

std::string applyControlLine(SimulatedBoard& board, std::string_view line) {
    auto w = words(line);
    if (w.empty())
        return "error: empty line";
    const std::string_view verb = w[0];
    // Any word count other than verb plus one value leaves the optional empty, which reports the
    // usage error.
    auto byteArgument = [&]() { return w.size() == 2 ? number(w[1], 0, 255) : std::nullopt; };

    if (verb == "inputs" || verb == "ctrl" || verb == "home") {
        auto bits = byteArgument();
        if (!bits)
            return "error: " + std::string(verb) + " takes one value 0-255";
        uint8_t b = static_cast<uint8_t>(*bits);
        // The verb decides which of the three byte-wide input sets the same bits are written to.
        board.withMachine([&](BoardMachine& m) {
            if (verb == "inputs")
                m.setInputs(b);
            else if (verb == "ctrl")
                m.setControlInputsActive(b);
            else
                m.setHomeInputsActive(b);
        });
        return "ok";
    }
    if (verb == "analog") {
        auto index = w.size() == 3 ? number(w[1], 0, 3) : std::nullopt;
        auto value = w.size() == 3 ? number(w[2], 0, 65535) : std::nullopt;
        if (!index || !value)
            return "error: analog takes a register 0-3 and a value 0-65535";
        board.withMachine(
            [&](BoardMachine& m) { m.setAnalogInput(int(*index), static_cast<uint16_t>(*value)); });
        return "ok";
    }
    if (verb == "event") {
        auto code = byteArgument();
        if (!code)
            return "error: event takes one code 0-255";
        board.withMachine([&](BoardMachine& m) { m.pushEvent(static_cast<uint8_t>(*code)); });
        return "ok";
    }
    if (verb == "limit" && w.size() == 1) {
        board.withMachine([](BoardMachine& m) { m.triggerLimit(); });
        return "ok";
    }
    if (verb == "card") {
        // card crc N|off, card short on|off, card silent on|off
        const char* usage = "error: card takes crc SECTOR|off, short on|off or silent on|off";
        if (w.size() != 3)
            return usage;
        // Set only for the literal words on or off; the crc subcommand parses its own argument
        // instead and ignores this.
        std::optional<bool> on;
        if (w[2] == "on" || w[2] == "off")
            on = w[2] == "on";
        if (w[1] == "crc") {
            // "off" fails this parse and so stores an empty sector, clearing the fault; any number
            // up to 0xFFFFFFFF arms the fault for that sector.
            auto sector = number(w[2], 0, 0xFFFFFFFFL);
            if (!sector && w[2] != "off")
                return usage;
            board.withCard([&](SdCard& c) {
                c.faults().crcErrorSector =
                    sector ? std::optional<uint32_t>(uint32_t(*sector)) : std::nullopt;
            });
            return "ok";
        }
        if ((w[1] != "short" && w[1] != "silent") || !on)
            return usage;
        board.withCard([&](SdCard& c) {
            (w[1] == "short" ? c.faults().shortWrite : c.faults().noAnswer) = *on;
        });
        return "ok";
    }
    if (verb == "status" && w.size() == 1) {
        return board.withMachine([](BoardMachine& m) {
            BoardStatus s = m.status();
            std::ostringstream out;
            // The state text is found by indexing StatusText with the enum's numeric value.
            out << "state=" << StatusText[static_cast<int>(s.state)]
                << " buffer=" << s.commandsInBuffer << " pos=";
            for (int i = 0; i < 6; ++i)
                out << (i ? "," : "") << s.position[i];
            return out.str();
        });
    }
    // The answer echoes the whole line as received, spaces included.
    return "error: unknown command \"" + std::string(line) + "\"";
}

} // namespace sparvel::board
