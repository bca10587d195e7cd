#pragma once
// A small scanf-style reader (the DeFormat of the file readers and the
// interpreter): %d, %lf (and %f), %s, literal text; a blank in the format
// matches any run of blanks, including none. Numbers never go through the
// process locale.

#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace sparvel {

using ScanTarget = std::variant<int*, double*, std::string*>;

// Returns the number of conversions stored, as sscanf does; -1 when the input
// ended before the first conversion. Stops at the first mismatch. A target of
// the wrong kind for its directive stops the scan there.
int DeFormat(std::string_view input, std::string_view format, std::span<const ScanTarget> targets);

template <class... T> int DeFormat(std::string_view input, std::string_view format, T*... targets) {
    const ScanTarget list[] = {ScanTarget(targets)...};
    return DeFormat(input, format, std::span<const ScanTarget>(list));
}
inline int DeFormat(std::string_view input, std::string_view format) {
    return DeFormat(input, format, std::span<const ScanTarget>());
}

} // namespace sparvel
