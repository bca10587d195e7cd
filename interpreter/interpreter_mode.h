#pragma once
// What a canonical call produces downstream, set by the interpreter front end
// at the start of every interpretation: drawable toolpath only in imGraphic,
// queued command records only in imExecute, no arcs or reference searches in
// imLine, nothing but feed and torch changes in imskip.

#include <cstdint>

namespace sparvel {

enum class TInterpreterMode : uint8_t { imGraphic = 0, imExecute = 1, imLine = 2, imskip = 3 };

} // namespace sparvel
