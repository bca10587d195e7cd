#pragma once
// A folder under a shared temporary folder that only this user can reach. A
// well-known name there can be made beforehand by anyone, as a folder open to
// all or a link to somewhere else; such a folder is never used. The same look
// tells whether any well-known folder, file or socket is this user's to trust.

#include <optional>
#include <string>

namespace sparvel {

// What others than the owner may do in a folder or file of this user's.
enum class OthersMay {
    Nothing, // neither open nor read nor write: the entry is the user's alone
    Read,    // open and read it, never write
};

enum class EntryKind { Folder, File, Socket };

// Why `path` is not this user's to trust: nothing when it is a real entry of
// `kind` (not a link) owned by this user that others can use no further than
// `others` allows; otherwise the reason, a whole sentence naming the path.
std::optional<std::string> whyNotOurs(const std::string& path, EntryKind kind, OthersMay others);
// The same for what `fd` has open, named `path` in the reason; it cannot have
// been swapped for something else between the look and the use.
std::optional<std::string> whyNotOurs(int fd, const std::string& path, EntryKind kind,
                                      OthersMay others);

// `base`/`name`, made with access for its owner alone when missing, and used
// when it is a real folder (not a link) owned by this user that no one else
// can open or write. Otherwise a new folder `base`/`name`-XXXXXX, made
// atomically with a name no one can guess. Nothing when neither can be made.
// The result ends with a separator.
std::optional<std::string> privateFolder(const std::string& base, const std::string& name);

// The program's temporary folder for files leaving the card:
// privateFolder(the system's temporary folder, "sparvel-<uid>").
std::optional<std::string> privateTempFolder();

} // namespace sparvel
