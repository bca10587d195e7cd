#pragma once
// Reading ahead: worker threads normalise the program's next lines and read
// them into their words, in batches in text order, while the interpreter
// executes the lines before them. The interpreter takes a line's words when
// the line it is about to read is one prepared, and reads it itself when not:
// a line whose reading depends on more than its text (parameters,
// expressions, O-words, tool indexes), fails, or changes what reading means
// (empty, "/" alone, "%") is never prepared, so that its reading, its errors
// and their columns stay the interpreter's. The workers run the interpreter's
// own reading code on a setup of their own, and read only the program's
// text, which nothing changes while it is attached.
//
// Memory stays bounded: a few batches per worker, whatever the program's size.
// Workers never outlive stop(), which the interpreter calls when a program is
// closed, replaced, reset or ends in an error.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "interpreter/program_text.h"
#include "interpreter/setup.h"

namespace sparvel::interp {

struct ReadAheadOptions {
    // Worker threads; 0 for one fewer than the cores this process may use,
    // at most kMostWorkers, and none on fewer than three.
    size_t workers = 0;
    // Lines per batch, the unit a worker takes and the interpreter hands back.
    size_t batchLines = 256;
    // A program shorter than this, from the line asked, is read in place.
    size_t leastLines = 4096;
    // Whether the interpreter waits for a batch under way rather than read
    // its lines in place: for tests that want every line that can be
    // prepared to be, whatever the workers' pace.
    bool waitForBatches = false;
    static constexpr size_t kMostWorkers = 4;
};

class ReadAhead {
public:
    explicit ReadAhead(ReadAheadOptions options = {});
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Reads line `row` of `program` from its prepared words into the setup,
    // as reading it in place would: its normalised text, line length, block,
    // column and the line that follows. Returns RS274NGC_OK, or
    // RS274NGC_EXECUTE_FINISH for a block-deleted line, both with the block
    // still to be checked; -1 when the line was not prepared and is the
    // caller's to read. Starts the workers when worthwhile.
    int32_t take(const ProgramText& program, size_t row, TSetup_struct& settings) {
        // Without workers, or for a short program, nothing more to ask.
        if (options_.workers == 0 ||
            (shared_ == nullptr && program.size() - row < options_.leastLines))
            return -1;
        return takePrepared(program, row, settings);
    }
    // Ends the workers; the next take starts afresh.
    void stop();
    bool running() const;

private:
    struct Shared;
    int32_t takePrepared(const ProgramText& program, size_t row, TSetup_struct& settings);
    // The reading ahead of `program`, started from `row` when it is not
    // under way and worthwhile; null when the line is read in place.
    Shared* readingAhead(const ProgramText& program, size_t row);
    ReadAheadOptions options_;
    std::unique_ptr<Shared> shared_;
};

} // namespace sparvel::interp
