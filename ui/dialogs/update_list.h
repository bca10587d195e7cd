#pragma once
// What the update check decides without a window: the address of the maker's
// server and of its two files, the release named by the update list, the
// comparison with the program's own version, and the progress lines shown.

#include "platform/translation.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sparvel {

// The maker's web server when the setting "UpdateServer" names none.
inline constexpr std::string_view kDefaultUpdateServer = "https://www.sparvel.com";
inline constexpr std::string_view kUpdateListPath = "/Download/Updates/updates.txt";
inline constexpr std::string_view kSetupArchivePath = "/download/sparvelsetup.zip";

// The progress log, in the order the steps happen.
inline constexpr std::string_view kProgressConnecting = N_("Connecting");
inline constexpr std::string_view kProgressConnected = N_("Connected");
inline constexpr std::string_view kProgressSuccess = N_("Success");
inline constexpr std::string_view kProgressDisconnect = N_("Disconnect");
inline constexpr std::string_view kProgressNoInformation =
    N_("Inpossible to get version informations.");
inline constexpr std::string_view kProgressNewVersion = N_("New version found");
inline constexpr std::string_view kProgressUpToDate = N_("Program is up to date");
inline constexpr std::string_view kProgressNotUnderstood =
    N_("The server's answer is not an update list");

// The server from the setting: an http or https address without a trailing
// "/"; anything else (empty included) gives the default.
std::string updateServerAddress(std::string_view setting);
std::string updateListUrl(std::string_view server);
std::string setupArchiveUrl(std::string_view server);

// Up to four numbers, missing ones 0: 1.10 is 1.10.0.0.
using ReleaseNumbers = std::array<uint32_t, 4>;

// "V" and "major.minor.release" (blanks between them allowed), then the end of
// the text, a blank or "(": the update list's first line "V1.2.9 (March
// 2017)" and the program's "V 1.2.8" alike. Nothing for any other text.
std::optional<ReleaseNumbers> parseReleaseLine(std::string_view line);

enum class UpdateVerdict { NoInformation, UpToDate, NewVersion, NotUnderstood };

// The judgement of a fetched list (nothing: the fetch failed, and nothing is
// known). A list that was read names its release on its first line, followed
// by "("; it is newer when the release's numbers are greater than those of
// `programVersion`, compared major first. An empty list means the program is
// up to date; a first line that names no release (a web page, binary bytes,
// a line of something else) says nothing about it and is not understood.
UpdateVerdict judgeUpdateList(const std::optional<std::string>& list,
                              std::string_view programVersion);
// The progress line that reports a verdict.
std::string_view verdictLine(UpdateVerdict verdict);

} // namespace sparvel
