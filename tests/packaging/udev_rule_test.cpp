// The board's udev rule, read as udev reads it and matched against the device
// as the kernel reports it (ids in lower-case hex), since no real device can be
// plugged in here.

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string key; // e.g. ATTR{idVendor}
    std::string op;  // ==, !=, =, +=, :=
    std::string value;
};

using Rule = std::vector<Entry>;

std::vector<Rule> readRules(const std::string& path) {
    std::ifstream in(path);
    std::vector<Rule> rules;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        Rule rule;
        std::stringstream parts(line);
        std::string part;
        while (std::getline(parts, part, ',')) {
            part.erase(0, part.find_first_not_of(' '));
            const size_t op = part.find_first_of("=!+:");
            const size_t quote = part.find('"');
            EXPECT_NE(op, std::string::npos) << part;
            EXPECT_NE(quote, std::string::npos) << part;
            EXPECT_EQ(part.back(), '"') << part;
            rule.push_back({part.substr(0, op), part.substr(op, quote - op),
                            part.substr(quote + 1, part.size() - quote - 2)});
        }
        rules.push_back(rule);
    }
    return rules;
}

// A udev pattern: shell glob alternatives separated by '|'.
bool matches(const std::string& pattern, const std::string& value) {
    std::stringstream alternatives(pattern);
    std::string alternative;
    while (std::getline(alternatives, alternative, '|'))
        if (fnmatch(alternative.c_str(), value.c_str(), 0) == 0)
            return true;
    return false;
}

struct Outcome {
    std::set<std::string> tags;
    std::string group, mode;
};

// Applies every rule to a device described by its keys (SUBSYSTEM,
// ENV{DEVTYPE}, ATTR{...}); a key the device lacks matches nothing.
Outcome applyRules(const std::vector<Rule>& rules,
                   const std::map<std::string, std::string>& device) {
    Outcome out;
    for (const Rule& rule : rules) {
        bool match = true;
        for (const Entry& e : rule) {
            if (e.op != "==" && e.op != "!=")
                continue;
            auto it = device.find(e.key);
            const bool equal = it != device.end() && matches(e.value, it->second);
            match = match && (e.op == "==" ? equal : !equal);
        }
        if (!match)
            continue;
        for (const Entry& e : rule) {
            if (e.key == "TAG" && (e.op == "+=" || e.op == "="))
                out.tags.insert(e.value);
            else if (e.key == "GROUP")
                out.group = e.value;
            else if (e.key == "MODE")
                out.mode = e.value;
        }
    }
    return out;
}

// A product string of "" leaves the device without one.
std::map<std::string, std::string> usbDevice(const std::string& vid, const std::string& pid,
                                             const std::string& product = "Sparvel CNC controller",
                                             const std::string& devtype = "usb_device") {
    std::map<std::string, std::string> device = {{"SUBSYSTEM", "usb"},
                                                 {"ENV{DEVTYPE}", devtype},
                                                 {"ATTR{idVendor}", vid},
                                                 {"ATTR{idProduct}", pid}};
    if (!product.empty())
        device["ATTR{product}"] = product;
    return device;
}

const std::string kRuleFile = SPARVEL_UDEV_RULE;

TEST(UdevRule, GivesTheLoggedInUserAndPlugdevTheBoardUnderEitherProductId) {
    const auto rules = readRules(kRuleFile);
    ASSERT_FALSE(rules.empty());
    // The board's ids as the kernel writes them into sysfs, with the product
    // strings a board carries: the program finds a board by "Sparvel" in it.
    struct Case {
        const char* pid;
        const char* product;
    };
    const Case boards[] = {
        {"b688", "Sparvel CNC controller"},
        {"6001", "Sparvel CNC controller"},
        {"6001", "Sparvel"},
        {"b688", "USB <-> Serial"}, // the board's own id needs no string
        {"b688", ""},
    };
    for (const Case& c : boards) {
        const Outcome out = applyRules(rules, usbDevice("0403", c.pid, c.product));
        EXPECT_TRUE(out.tags.count("uaccess")) << c.pid << " " << c.product;
        EXPECT_EQ(out.group, "plugdev") << c.pid << " " << c.product;
        EXPECT_EQ(out.mode, "0660") << c.pid << " " << c.product;
    }
}

TEST(UdevRule, LeavesOtherDevicesAndTheBoardsInterfacesAlone) {
    const auto rules = readRules(kRuleFile);
    using Device = std::map<std::string, std::string>;
    const std::vector<std::pair<std::string, Device>> others = {
        {"another FTDI chip", usbDevice("0403", "6010")},
        {"a plain FTDI serial adapter", usbDevice("0403", "6001", "FT232R USB UART")},
        {"an adapter with the word in another case", usbDevice("0403", "6001", "SPARVEL clone")},
        {"an adapter without a product string", usbDevice("0403", "6001", "")},
        {"another vendor with the board's product id", usbDevice("1234", "b688")},
        {"the board's interface", usbDevice("0403", "b688", "Sparvel", "usb_interface")},
        {"a device of another subsystem", Device{{"SUBSYSTEM", "tty"}, {"ATTR{idVendor}", "0403"}}},
    };
    for (const auto& [what, device] : others) {
        const Outcome out = applyRules(rules, device);
        EXPECT_TRUE(out.tags.empty()) << what;
        EXPECT_TRUE(out.mode.empty()) << what;
    }
}

TEST(UdevRule, SortsBeforeTheSeatRulesThatGrantUaccess) {
    // 73-seat-late.rules turns the uaccess tag into the user's access; a tag
    // added by a file that sorts after it comes too late.
    const std::string name = std::filesystem::path(kRuleFile).filename().string();
    EXPECT_LT(name, std::string("73-seat-late.rules"));
    EXPECT_TRUE(name.ends_with(".rules"));
}

} // namespace
