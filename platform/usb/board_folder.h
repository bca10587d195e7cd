#pragma once
// The board folder: where each simulated board announces itself to the USB
// layer. Both ends (the simulator that serves a board and the driver stand-in
// that lists and opens it) use these helpers so they agree on every name.
//
// A board with serial number S appears as two entries:
//   S.dev   key=value lines: description=, vid= and pid= (four hex digits each),
//           location= (a number). Written first.
//   S.sock  a Unix-domain stream socket carrying exactly the USB link's bytes.
//           Created last; removing it is the unplug.
// While a link to S is open the opener holds an exclusive flock on S.dev, which
// is how a second open is refused across processes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sparvel::usb {

// $SPARVEL_BOARD_DIR, else $XDG_RUNTIME_DIR/sparvel-boards/, else
// /tmp/sparvel-boards-<uid>/. Empty variables count as unset.
std::filesystem::path defaultBoardFolder();

// Why `folder` must not be used: a board folder that another user made, or
// may write in, lets that user serve a board of theirs to this user's program
// (or see this user's boards). Nothing when the folder is a real folder of
// this user's that others cannot write, or does not exist yet. Every listing,
// open and .dev write refuses such a folder; the listing says why on standard
// error, once per folder and reason.
std::optional<std::string> boardFolderRefusal(const std::filesystem::path& folder);
// Who made `folder` when it was another user: their login name, or their
// number where the system has no name for it. Nothing when it is this user's,
// or missing.
std::optional<std::string> boardFolderOtherOwner(const std::filesystem::path& folder);

inline constexpr uint16_t kFtdiVendorId = 0x0403;
inline constexpr uint16_t kDefaultBoardProductId = 0xB688;

struct BoardDescriptor {
    std::string serialNumber; // from the file name, not stored in the file
    std::string description;
    uint16_t vendorId = kFtdiVendorId;
    uint16_t productId = kDefaultBoardProductId;
    uint32_t location = 0;
};

std::filesystem::path boardSocketPath(const std::filesystem::path& folder,
                                      const std::string& serialNumber);
std::filesystem::path boardDevPath(const std::filesystem::path& folder,
                                   const std::string& serialNumber);

// The text of a .dev file.
std::string formatDevFile(const BoardDescriptor& board);
// Parses a .dev file's text; unknown keys are ignored, a missing or malformed
// vid/pid keeps its default. serialNumber is left empty.
BoardDescriptor parseDevFile(const std::string& text);
// A .dev file holds four short lines; anything longer is not one.
inline constexpr size_t kDevFileMaxBytes = 4096;

// Reads S.dev; nothing when it cannot be read or is not a regular file of at
// most kDevFileMaxBytes (a FIFO, a device or a huge file in the folder must
// neither block nor flood a scan).
std::optional<BoardDescriptor> readDevFile(const std::filesystem::path& folder,
                                           const std::string& serialNumber);
// Writes S.dev whole through a temporary file and a rename, creating the folder
// (mode 0700) when needed; false, writing nothing, in a refused folder. For the
// simulator, before it creates its socket.
bool writeDevFile(const std::filesystem::path& folder, const BoardDescriptor& board);

// Whether a board listens on S.sock: a socket left behind by a board that was
// killed refuses every connection. A live board sees the connection open and
// close at once, as a plug check.
bool boardAnswers(const std::filesystem::path& socketPath);

// The boards present (a socket and a readable .dev file), ordered by serial
// number; with `answeringOnly`, only those whose socket takes a connection.
// None in a refused folder.
std::vector<BoardDescriptor> listBoards(const std::filesystem::path& folder,
                                        bool answeringOnly = true);

} // namespace sparvel::usb
