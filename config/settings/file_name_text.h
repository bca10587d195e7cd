#pragma once
// File names are kept as the bytes the file system holds: a program copied
// from Windows is often named in its code page, bytes that are not UTF-8. Such
// a name is opened by its bytes, shown readably, and stored in the settings
// files so that they stay UTF-8 text and the name comes back byte for byte.

#include <string>
#include <string_view>

namespace sparvel {

// A file name or path for showing, in UTF-8: each part between '/' that is
// not UTF-8 is read as Windows-1252 (the five bytes that code page leaves
// unassigned show as U+FFFD). For showing only: the file is known by its bytes.
std::string fileNameText(std::string_view bytes);

// The form a file name takes in a settings file: a UTF-8 name as it is; one
// an ini value cannot carry (bytes that are not UTF-8, control bytes, blanks
// or quotes at its ends, or a name that begins with "file://" itself) as a
// "file://" address, each blank, quote, '%' and byte outside printable ASCII
// written "%XX".
std::string storedFileName(std::string_view bytes);
// The name's bytes back from its stored form.
std::string fileNameFromStored(std::string_view stored);

} // namespace sparvel
