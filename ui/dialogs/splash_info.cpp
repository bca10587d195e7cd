/*
 * Turns the branding file and the version string into what the splash and About window show, and
 * copies the branding into the shared MachineState. applySplashStart drives it. It reads the
 * branding file through readOemLink, which reads it size-bounded as text and parses it with
 * parseOemLink, then writes the menu, link and web-item settings. It then formats the version and
 * stores the label in ProgramVersion. The firmware and serial helpers only build label texts,
 * falling back to the plain "FW:".
 */
#include "splash_info.h"

#include "machine/machine_state.h"
#include "platform/text_file.h"
#include "platform/translation.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace sparvel {

std::optional<OemLink> parseOemLink(std::string_view text) {
    // Editors on the operator's side often save with a byte order mark; it is
    // not part of the link.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<std::string_view> lines = splitLines(text);
    if (lines.size() < 2)
        return std::nullopt;
    OemLink link{std::string(lines[0]), std::string(lines[1]), false};
    // A fourth line leaves the flag false even when the third line holds the word.
    link.RemoveSparvelWeb =
        lines.size() == 3 && lines[2].find("RemoveSparvelWeb") != std::string_view::npos;
    return link;
}

std::optional<OemLink> readOemLink(const std::string& programPath, std::vector<FileRefusal>* refused) {
    const std::string path = programPath + kOemLinkFileName;
    RegularFileRead read = readRegularFile(path, RegularFileReading::text(kLargestOemLinkFile));
    if (read.outcome == RegularFileRead::Outcome::Read)
        return parseOemLink(read.bytes);
    // A missing file is not a refusal, since the branding file is optional; every other failed
    // outcome is recorded with its read result.
    if (refused && read.outcome != RegularFileRead::Outcome::Missing)
        refused->push_back({path, std::move(read)});
    return std::nullopt;
}

std::string Sto_GetFmtFileVersion(std::string_view version) {
    unsigned numbers[4] = {0, 0, 0, 0};
    int count = 0;
    const char* at = version.data();
    const char* end = at + version.size();
    while (count < 4) {
        auto [next, error] = std::from_chars(at, end, numbers[count]);
        if (error != std::errc() || numbers[count] > 65535)
            return {};
        ++count;
        at = next;
        if (at == end)
            break;
        if (*at != '.' || ++at == end)
            return {};
    }
    if (at != end || count < 3)
        return {};
    return std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." +
           std::to_string(numbers[2]);
}

std::string programVersionText(std::string_view version) {
    return "V " + Sto_GetFmtFileVersion(version);
}

std::string defaultFirmwareLabelText() {
    return _("FW:");
}

// A blank, control or NUL character in any slot gives the plain label. For example,
// '0','0','4','9' gives "FW: 0.049".
std::string firmwareLabelText(char c1, char c2, char c3, char c4) {
    for (char c : {c1, c2, c3, c4}) {
        if (!std::isgraph(static_cast<unsigned char>(c)))
            return defaultFirmwareLabelText();
    }
    return defaultFirmwareLabelText() + " " + c1 + "." + c2 + c3 + c4;
}

std::string serialLabelText(std::string_view serialNumber) {
    return _("SN:") + " " + std::string(serialNumber);
}

std::string applySplashStart(MachineState& state, const std::string& programPath,
                             std::string_view version, std::vector<FileRefusal>* refused) {
    // The settings are touched only when the file yields a link, and RemoveSparvelWeb is only ever
    // set here, never cleared.
    if (std::optional<OemLink> link = readOemLink(programPath, refused)) {
        state.CustomMenu.set(link->CustomMenu);
        state.CustomLink.set(link->CustomLink);
        if (link->RemoveSparvelWeb)
            state.RemoveSparvelWeb.store(true);
    }
    std::string label = programVersionText(version);
    // Set even when the version does not parse, in which case the label is just "V ".
    state.ProgramVersion.set(label);
    return label;
}

} // namespace sparvel
