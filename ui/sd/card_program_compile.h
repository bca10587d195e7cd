#pragma once
// Compiling the open program for the card: the command records of one compile
// go into an SD program file beside the program (its name with the extension
// ".spv"). The records are written under a hidden name that takes the file's
// name only once the compile succeeded and every block reached the disk, so a
// failed compile or write leaves no half-written program file, and an older
// file of that name as it was.

#include "config/configuration_store.h"
#include "machine/machine_state.h"
#include "toolpath/ncgen.h"

#include <functional>
#include <string>

namespace sparvel {

// "/a/b/part.nc" -> "/a/b/part.spv"; a name without extension gains one.
std::string sdProgramNameFor(const std::string& programFile);
// True when the program's own extension is ".spv" in any case.
bool isSdProgramName(const std::string& programFile);

struct CardCompileContext {
    MachineState& state;
    NCGenerator& generator;
    const ConfigurationStore& config;
};

// Runs `compile` (the main window's compile, true when it succeeded) with
// SaveToSDFile set and the generator's records going to `spvPath`. True when
// the file is in place; otherwise `error` says why when it was not the compile
// (the interpreter reports its own errors). SaveToSDFile is clear afterwards
// in every case, also when `compile` throws (the exception goes on).
bool compileToSdProgram(CardCompileContext context, const std::string& spvPath,
                        const std::function<bool()>& compile, std::string& error);

} // namespace sparvel
