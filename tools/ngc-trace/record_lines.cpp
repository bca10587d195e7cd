/*
 * Turns a command record into one line of text: the command's name, then space-separated
 * name=value fields. FieldWriter appends each field to a string owned by the caller. Enumerations
 * without a known name fall back to their numeric value.
 */
#include "record_lines.h"

#include "platform/numbers.h"

namespace sparvel::ngctrace {

namespace {

// Holds a reference to the line it extends, so it must not outlive that string.
class FieldWriter {
public:
    explicit FieldWriter(std::string& out) : out_(out) {}
    void text(const char* name, const std::string& value) {
        key(name);
        out_ += value;
    }
    void integer(const char* name, int64_t value) {
        key(name);
        appendInteger(out_, value);
    }
    void real(const char* name, double value) {
        key(name);
        // Reals always get four decimals, so every real field has the same form.
        appendFixed(out_, value, 4);
    }

private:
    void key(const char* name) {
        out_ += ' ';
        out_ += name;
        out_ += '=';
    }
    std::string& out_;
};

// Only the two named enumerators get names; any other value prints as its number, such as "2".
std::string internalCommandName(TInternalCMD cmd) {
    switch (cmd) {
    case TInternalCMD::ciNone:
        return "ciNone";
    case TInternalCMD::ciWaitTool:
        return "ciWaitTool";
    }
    return std::to_string(static_cast<int>(cmd));
}

std::string commandCodeName(TCCommand code) {
    const std::string name = commandName(code);
    // An empty name from commandName means an unknown code, which is then printed as its number.
    return name.empty() ? std::to_string(static_cast<int>(code)) : name;
}

} // namespace

std::string formatCommandRecord(const TSparvelCommand& r) {
    // The name heads the line and appears again as CMD= in the record's declared field order.
    std::string line = commandCodeName(r.CMD);
    FieldWriter w(line);
    w.integer("speed", r.speed);
    w.real("fspeed", r.fspeed);
    w.integer("stop", r.stop ? 1 : 0);
    w.integer("lref", r.lref);
    w.integer("accel", r.accel);
    w.integer("bits", r.bits);
    w.integer("mask", r.mask);
    w.integer("probedir", r.probedir);
    w.integer("maxis", r.maxis);
    w.integer("toolID", r.toolID);
    w.text("ICmd", internalCommandName(r.ICmd));
    w.real("toolOffset", r.toolOffset);
    w.real("Origin.x", r.Origin.x);
    w.real("Origin.y", r.Origin.y);
    w.real("Origin.z", r.Origin.z);
    w.real("Origin.a", r.Origin.a);
    w.real("Origin.b", r.Origin.b);
    w.real("Origin.c", r.Origin.c);
    w.integer("CoSys", r.CoSys);
    w.text("CMD", commandCodeName(r.CMD));
    w.integer("AxisFlags", r.AxisFlags);
    w.integer("x", r.x);
    w.integer("y", r.y);
    w.integer("z", r.z);
    w.integer("a", r.a);
    w.integer("b", r.b);
    w.integer("c", r.c);
    return line;
}

} // namespace sparvel::ngctrace
