#include "interpreter/read_ahead.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <exception>
#include <mutex>
#include <string_view>
#include <tuple>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "interpreter/error_codes.h"
#include "interpreter/line_reader.h"
#include "interpreter/line_text.h"
#include "interpreter/user_variables.h"

namespace sparvel::interp {
namespace {

// A prepared line is kept packed, as the words it holds and no more: a
// block is mostly empty rooms, and handing over a few dozen bytes a line
// rather than the whole block keeps the batches small and quick to pass
// from one core to another. Laid out as: the lengths of the text and the
// comment, which words are there, the counts of G and M codes; then the
// text, the comment, the words' values, the codes.
constexpr std::array<std::pair<ON_OFF TBlock_struct::*, double TBlock_struct::*>, 10> kFlagged{{
    {&TBlock_struct::a_flag, &TBlock_struct::a_number},
    {&TBlock_struct::b_flag, &TBlock_struct::b_number},
    {&TBlock_struct::c_flag, &TBlock_struct::c_number},
    {&TBlock_struct::i_flag, &TBlock_struct::i_number},
    {&TBlock_struct::j_flag, &TBlock_struct::j_number},
    {&TBlock_struct::k_flag, &TBlock_struct::k_number},
    {&TBlock_struct::r_flag, &TBlock_struct::r_number},
    {&TBlock_struct::x_flag, &TBlock_struct::x_number},
    {&TBlock_struct::y_flag, &TBlock_struct::y_number},
    {&TBlock_struct::z_flag, &TBlock_struct::z_number},
}};
// Present when not -1.
constexpr std::array<double TBlock_struct::*, 4> kReals{
    &TBlock_struct::f_number, &TBlock_struct::p_number, &TBlock_struct::q_number,
    &TBlock_struct::s_number};
constexpr std::array<int32_t TBlock_struct::*, 3> kIntegers{
    &TBlock_struct::l_number, &TBlock_struct::t_number, &TBlock_struct::line_number};
constexpr size_t kHeader = 8;
static_assert(kFlagged.size() + kReals.size() + kIntegers.size() <= 24);
// The most a line's words take besides its text and comment.
constexpr size_t kMostWords =
    kHeader + (kFlagged.size() + kReals.size()) * sizeof(double) +
    kIntegers.size() * sizeof(int32_t) + std::tuple_size_v<decltype(TBlock_struct::g_modes)> * 3 +
    std::tuple_size_v<decltype(TBlock_struct::m_modes)> * 2;
// Bytes a batch holds per line, on average; a line that no longer fits is
// left to the interpreter.
constexpr size_t kBytesPerLine = 64;
// How far ahead of the line taken the interpreter asks for the next ones.
constexpr size_t kPrefetchLines = 16;

// Copies the `n` bytes of a line's text or comment sixteen at a time, as
// far as the rooms at both ends allow (a short copy of unknown length
// otherwise becomes the slow string instruction): `from` and `to` have room
// for `n` rounded up to sixteen, when not above kChunkedUpTo.
constexpr size_t kChunkedUpTo = 240;
void copyText(void* to, const void* from, size_t n) {
    if (n > kChunkedUpTo) {
        std::memcpy(to, from, n);
        return;
    }
    for (size_t k = 0; k < n; k += 16)
        std::memcpy(static_cast<char*>(to) + k, static_cast<const char*>(from) + k, 16);
}

// A batch's bytes: kBytesPerLine a line, and room for at least the longest.
constexpr size_t batchBytes(size_t lines) {
    return lines * kBytesPerLine + 2 * sizeof(ShortString) + kMostWords + 32;
}

template <typename T>
unsigned char* put(unsigned char* at, T value) {
    std::memcpy(at, &value, sizeof value);
    return at + sizeof value;
}

template <typename T>
const unsigned char* get(const unsigned char* at, T& value) {
    std::memcpy(&value, at, sizeof value);
    return at + sizeof value;
}

// Writes the line read at `at`, which has room for its text, its comment and
// kMostWords; returns the end, or null for a block it cannot hold as read.
unsigned char* pack(const ShortString& text, const TBlock_struct& block, unsigned char* at) {
    unsigned char* const header = at;
    at += kHeader;
    copyText(at, text.text, text.length);
    at += text.length;
    copyText(at, block.comment.text, block.comment.length);
    at += block.comment.length;
    uint32_t present = 0;
    for (size_t k = 0; k < kFlagged.size(); ++k) {
        const auto [flag, number] = kFlagged[k];
        if (block.*flag == OFF)
            continue;
        if (block.*flag != ONN)
            return nullptr;
        present |= 1U << k;
        at = put(at, block.*number);
    }
    for (size_t k = 0; k < kReals.size(); ++k) {
        if (block.*kReals[k] == -1.0)
            continue;
        present |= 1U << (kFlagged.size() + k);
        at = put(at, block.*kReals[k]);
    }
    for (size_t k = 0; k < kIntegers.size(); ++k) {
        if (block.*kIntegers[k] == -1)
            continue;
        present |= 1U << (kFlagged.size() + kReals.size() + k);
        at = put(at, block.*kIntegers[k]);
    }
    uint8_t gCodes = 0;
    for (size_t group = 0; group < block.g_modes.size(); ++group) {
        const int32_t code = block.g_modes[group];
        if (code == -1)
            continue;
        if (code < 0 || code > INT16_MAX)
            return nullptr;
        ++gCodes;
        at = put(at, static_cast<uint8_t>(group));
        at = put(at, static_cast<int16_t>(code));
    }
    uint8_t mCodes = 0;
    for (size_t group = 0; block.m_count > 0 && group < block.m_modes.size(); ++group) {
        const int32_t code = block.m_modes[group];
        if (code == -1)
            continue;
        if (code < 0 || code > UINT8_MAX)
            return nullptr;
        ++mCodes;
        at = put(at, static_cast<uint8_t>(group));
        at = put(at, static_cast<uint8_t>(code));
    }
    // What init_block set and reading a line leaves alone, or sets as the
    // codes do, is not kept.
    if (block.m_count != mCodes || block.motion_to_be != -1 || block.d_number != -1 ||
        block.h_number != -1)
        return nullptr;
    header[0] = text.length;
    header[1] = block.comment.length;
    header[2] = gCodes;
    header[3] = mCodes;
    std::memcpy(header + 4, &present, 4);
    return at;
}

// Reads a packed line back into the setup's text and block as reading it in
// place leaves them; the numbers of absent words stay as they were.
void unpack(const unsigned char* at, ShortString& text, TBlock_struct& block) {
    const uint8_t textLength = at[0];
    const uint8_t commentLength = at[1];
    const uint8_t gCodes = at[2];
    const uint8_t mCodes = at[3];
    uint32_t present;
    std::memcpy(&present, at + 4, 4);
    at += kHeader;
    copyText(text.text, at, textLength);
    text.length = textLength;
    at += textLength;
    init_block(block);
    copyText(block.comment.text, at, commentLength);
    block.comment.length = commentLength;
    at += commentLength;
    // Only the words there are looked at, in the order they were written.
    constexpr uint32_t kFlaggedBits = (1U << kFlagged.size()) - 1;
    constexpr uint32_t kRealBits = (1U << kReals.size()) - 1;
    for (uint32_t left = present & kFlaggedBits; left != 0; left &= left - 1) {
        const auto [flag, number] = kFlagged[static_cast<size_t>(__builtin_ctz(left))];
        block.*flag = ONN;
        at = get(at, block.*number);
    }
    for (uint32_t left = (present >> kFlagged.size()) & kRealBits; left != 0; left &= left - 1)
        at = get(at, block.*kReals[static_cast<size_t>(__builtin_ctz(left))]);
    for (uint32_t left = present >> (kFlagged.size() + kReals.size()); left != 0; left &= left - 1)
        at = get(at, block.*kIntegers[static_cast<size_t>(__builtin_ctz(left))]);
    for (uint8_t n = 0; n < gCodes; ++n, at += 3) {
        int16_t code;
        std::memcpy(&code, at + 1, 2);
        block.g_modes[at[0]] = code;
    }
    for (uint8_t n = 0; n < mCodes; ++n, at += 2)
        block.m_modes[at[0]] = at[1];
    block.m_count = mCodes;
}

// Whether `raw` reads into `text` and `block` from its text alone, with the
// interpreter's own reading; false for any line it must read itself.
bool prepareLine(ReadContext& ctx, std::string_view raw, ShortString& text,
                 TBlock_struct& block) {
    if (raw.size() >= static_cast<size_t>(RS274NGC_TEXT_SIZE))
        return false;
    if (close_and_downcase(ctx, raw, text) != RS274NGC_OK)
        return false;
    const std::string_view line(text.text, text.length);
    // Nothing to read, the end of a program, or a line deleted whole.
    if (line.empty() || line == "/" || line == "%")
        return false;
    // Parameters, their settings, expressions and functions read the setup.
    for (const char c : line)
        if (c == '#' || c == '[')
            return false;
    if (line[0] == 'o' || (line[0] == '/' && line[1] == 'o'))
        return false;
    init_block(block);
    if (read_items(ctx, block, text) != RS274NGC_OK)
        return false;
    // Tool indexes are judged against the machine's number of tools.
    return block.d_number == -1 && block.h_number == -1;
}

size_t usableCores() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<size_t>(CPU_COUNT(&set));
#endif
    return std::max(1U, std::thread::hardware_concurrency());
}

} // namespace

struct ReadAhead::Shared {
    enum class State { free, filling, ready };
    struct Batch {
        // Where each line's words start in `bytes`; kNotPrepared for a line
        // the interpreter reads itself.
        std::vector<uint32_t> at;
        // Where each line the interpreter reads itself starts in the text.
        std::vector<uint32_t> begins;
        std::vector<unsigned char> bytes;
        State state = State::free;
        // tagOf(generation, index) once ready, which the interpreter reads
        // without the lock; 0 otherwise.
        std::atomic<uint64_t> published{0};
        uint64_t generation = 0;
        size_t index = 0; // in its generation, from `start`
        size_t first = 0; // its first row
        size_t count = 0;
        size_t prepared = 0; // lines of it not left to the interpreter
    };

    // Set before the workers start, read by them unguarded.
    ProgramText program;
    const ProgramText* source = nullptr;
    size_t batchLines = 0;
    bool waitForBatches = false;
    std::vector<Batch> slots;
    std::vector<std::thread> threads;

    std::mutex mutex;
    std::condition_variable workersWake;
    // Changed under the mutex; read by a worker between lines to give up a
    // batch nobody will take.
    std::atomic<uint64_t> generation{0};
    bool stopping = false;
    size_t nextBatch = 0; // the next a worker takes
    // Written by the interpreter only (under the mutex), which also reads
    // them without it.
    size_t start = 0;     // the first row of batch 0
    size_t heldBatch = 0; // the first the interpreter has not handed back
    size_t workersWaiting = 0;

    // The interpreter's side only.
    Batch* current = nullptr;
    size_t lastMiss = 0;
    size_t missRun = 0;
    // Batches in a row that left most of their lines to the interpreter, and
    // the lines it then reads in place before the workers start again.
    size_t poorBatches = 0;
    size_t pausedLines = 0;

    Batch& slotOf(size_t index) { return slots[index % slots.size()]; }
    static uint64_t tagOf(uint64_t generation, size_t index) {
        return generation << 40 | (static_cast<uint64_t>(index) + 1);
    }
    // Under the mutex: a ready batch back to the workers.
    static void release(Batch& batch) {
        batch.state = State::free;
        batch.published.store(0, std::memory_order_relaxed);
    }

    // What a worker reads on and into, its own; made before it starts, so
    // that a worker never allocates.
    struct Rooms {
        TSetup_struct setup;
        // No user-variable names: a line using one is the interpreter's to read.
        UserVariableTable names;
        ShortString text;
        TBlock_struct block;
        Batch own;
    };
    std::vector<std::unique_ptr<Rooms>> rooms;

    void work(Rooms& rooms);
    bool fill(Batch& batch, Batch& own, uint64_t forGeneration, ReadContext& ctx, ShortString& text,
              TBlock_struct& block);
    // Under the mutex: batches from `row` on, none held.
    void restartAt(size_t row);
    // The window is the interpreter's to move: it is read without the lock,
    // and a line outside it (a subroutine called over and over) costs little.
    bool outsideWindow(size_t row) const {
        const size_t window = start + heldBatch * batchLines;
        return row < window || row - window >= slots.size() * batchLines;
    }
    // A line outside the window, read in place.
    void miss(size_t row) {
        // Consecutive lines read in place beyond this many mean the
        // interpreter has gone on elsewhere (a call, a return, a start
        // block): the reading ahead follows it from there.
        constexpr size_t kMissesBeforeRestart = 16;
        missRun = (missRun > 0 && row == lastMiss + 1) ? missRun + 1 : 1;
        lastMiss = row;
        if (missRun >= kMissesBeforeRestart) {
            missRun = 0;
            std::lock_guard lock(mutex);
            restartAt(row + 1);
        }
    }
    // The packed words of `row`, a line inside the window, or null.
    const unsigned char* find(size_t row);
    const unsigned char* wordsOf(Batch& batch, size_t row) const {
        const uint32_t at = batch.at[row - batch.first];
        return at == kNotPrepared ? nullptr : batch.bytes.data() + at;
    }
    static constexpr uint32_t kNotPrepared = UINT32_MAX;
};

void ReadAhead::Shared::work(Rooms& rooms) {
    ReadContext ctx{rooms.setup, rooms.names};
    std::unique_lock lock(mutex);
    for (;;) {
        const auto claimable = [&] {
            // A batch the interpreter has reached unprepared it reads in
            // place: the workers go on after it.
            if (nextBatch <= heldBatch && !waitForBatches)
                nextBatch = heldBatch + 1;
            const size_t index = nextBatch;
            return start + index * batchLines < program.size() &&
                   index < heldBatch + slots.size() && slotOf(index).state == State::free;
        };
        while (!stopping && !claimable()) {
            ++workersWaiting;
            workersWake.wait(lock);
            --workersWaiting;
        }
        if (stopping)
            return;
        const size_t index = nextBatch++;
        Batch& batch = slotOf(index);
        batch.state = State::filling;
        batch.generation = generation.load(std::memory_order_relaxed);
        batch.index = index;
        batch.first = start + index * batchLines;
        batch.count = std::min(batchLines, program.size() - batch.first);
        lock.unlock();
        const bool whole = fill(batch, rooms.own, batch.generation, ctx, rooms.text, rooms.block);
        lock.lock();
        // A batch the interpreter has gone past while it was filled is free
        // at once: nobody would hand it back.
        if (whole && batch.generation == generation.load(std::memory_order_relaxed) &&
            batch.index >= heldBatch) {
            batch.state = State::ready;
            batch.published.store(tagOf(batch.generation, batch.index), std::memory_order_release);
        } else {
            batch.state = State::free;
            if (workersWaiting > 0)
                workersWake.notify_all();
        }
    }
}

bool ReadAhead::Shared::fill(Batch& batch, Batch& own, uint64_t forGeneration, ReadContext& ctx,
                             ShortString& text, TBlock_struct& block) {
    // The lines are packed in the worker's own rooms, then copied to the
    // batch at once: the batch's memory was last read on the interpreter's
    // core, and every small store waiting for it to come back would hold up
    // the reading of the lines after it.
    size_t used = 0;
    batch.prepared = 0;
    for (size_t k = 0; k < batch.count; ++k) {
        if (generation.load(std::memory_order_relaxed) != forGeneration)
            return false;
        const size_t row = batch.first + k;
        std::string_view raw = program[row];
        own.begins[k] = static_cast<uint32_t>(raw.data() - program.text().data());
        if (row == 0)
            raw = withoutByteOrderMark(raw);
        uint32_t& at = own.at[k];
        at = kNotPrepared;
        if (!prepareLine(ctx, raw, text, block))
            continue;
        // Room for the chunks the texts are copied in, too.
        if (used + text.length + block.comment.length + kMostWords + 32 > own.bytes.size())
            continue;
        if (const unsigned char* end = pack(text, block, own.bytes.data() + used)) {
            ++batch.prepared;
            at = static_cast<uint32_t>(used);
            used = static_cast<size_t>(end - own.bytes.data());
        }
    }
    std::memcpy(batch.at.data(), own.at.data(), batch.count * sizeof(uint32_t));
    std::memcpy(batch.begins.data(), own.begins.data(), batch.count * sizeof(uint32_t));
    std::memcpy(batch.bytes.data(), own.bytes.data(), std::min(used + 32, own.bytes.size()));
    return true;
}

void ReadAhead::Shared::restartAt(size_t row) {
    generation.fetch_add(1, std::memory_order_relaxed);
    start = row;
    nextBatch = 0;
    heldBatch = 0;
    current = nullptr;
    // A batch still being filled is freed by its worker, which sees the
    // generation has moved on.
    for (Batch& batch : slots)
        if (batch.state == State::ready)
            release(batch);
    if (workersWaiting > 0)
        workersWake.notify_all();
}

const unsigned char* ReadAhead::Shared::find(size_t row) {
    missRun = 0;
    const size_t target = (row - start) / batchLines;
    const uint64_t now = generation.load(std::memory_order_relaxed);
    if (target != heldBatch) {
        std::lock_guard lock(mutex);
        // The batches before the one wanted are handed back, read or passed over.
        for (size_t index = heldBatch; index < target; ++index) {
            Batch& batch = slotOf(index);
            if (batch.state == State::ready && batch.generation == now && batch.index == index)
                release(batch);
        }
        heldBatch = target;
        // Workers that have filled the ring are woken once half of it is
        // free again, to fill it on, rather than for every batch handed
        // back: a wake costs the interpreter more than a batch's lines.
        if (workersWaiting > 0 && nextBatch <= heldBatch + slots.size() / 2)
            workersWake.notify_all();
    }
    // A batch not ready yet is not waited for: its lines are read in place
    // until it is, and the interpreter never waits on a worker that another
    // program keeps from its core.
    Batch& batch = slotOf(target);
    while (batch.published.load(std::memory_order_acquire) != tagOf(now, target)) {
        if (!waitForBatches) {
            current = nullptr;
            return nullptr;
        }
        std::this_thread::yield();
    }
    if (current == &batch)
        return wordsOf(batch, row);
    current = &batch;
    // A program whose lines are mostly the interpreter's to read (parameters
    // and expressions on every line) gains nothing from reading ahead, and
    // loses the hand-over: it is read in place for a stretch, then tried again.
    constexpr size_t kPoorBatchesBeforePause = 4, kPausedBatches = 64;
    poorBatches = batch.prepared * 4 < batch.count ? poorBatches + 1 : 0;
    if (poorBatches >= kPoorBatchesBeforePause) {
        poorBatches = 0;
        pausedLines = kPausedBatches * batchLines;
    }
    return wordsOf(batch, row);
}

ReadAhead::ReadAhead(ReadAheadOptions options) : options_(options) {
    if (options_.workers == 0) {
        const size_t cores = usableCores();
        // One worker reads a line more slowly than the interpreter reads it
        // in place, the hand-over included: two cores gain nothing.
        options_.workers = cores < 3 ? 0 : std::min(cores - 1, ReadAheadOptions::kMostWorkers);
    }
    options_.batchLines = std::max<size_t>(options_.batchLines, 1);
}

ReadAhead::~ReadAhead() {
    stop();
}

bool ReadAhead::running() const {
    return shared_ != nullptr;
}

void ReadAhead::stop() {
    if (!shared_)
        return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->generation.fetch_add(1, std::memory_order_relaxed);
    }
    shared_->workersWake.notify_all();
    for (std::thread& thread : shared_->threads)
        thread.join();
    shared_.reset();
}

ReadAhead::Shared* ReadAhead::readingAhead(const ProgramText& program, size_t row) {
    if (row >= program.size() || options_.workers == 0)
        return nullptr;
    Shared* sh = shared_.get();
    // Another program, or the same one given other text, is read afresh.
    if (sh != nullptr &&
        (sh->source != &program || sh->program.text().data() != program.text().data() ||
         sh->program.size() != program.size())) {
        stop();
        sh = nullptr;
    }
    if (sh != nullptr)
        return sh;
    if (program.size() - row < options_.leastLines)
        return nullptr;
    try {
        auto made = std::make_unique<Shared>();
        made->program = program;
        made->source = &program;
        made->batchLines = options_.batchLines;
        made->waitForBatches = options_.waitForBatches;
        made->start = row;
        const auto makeRooms = [&](Shared::Batch& batch) {
            batch.at.resize(options_.batchLines);
            batch.begins.resize(options_.batchLines);
            batch.bytes.resize(batchBytes(options_.batchLines));
        };
        made->slots = std::vector<Shared::Batch>(2 * options_.workers + 2);
        for (Shared::Batch& batch : made->slots)
            makeRooms(batch);
        for (size_t k = 0; k < options_.workers; ++k) {
            made->rooms.push_back(std::make_unique<Shared::Rooms>());
            makeRooms(made->rooms.back()->own);
        }
        shared_ = std::move(made);
        sh = shared_.get();
        for (size_t k = 0; k < options_.workers; ++k)
            sh->threads.emplace_back([sh, k] { sh->work(*sh->rooms[k]); });
    } catch (const std::exception&) {
        // Without memory or threads the lines are read in place, as always.
        stop();
        options_.workers = 0;
        return nullptr;
    }
    return sh;
}

int32_t ReadAhead::takePrepared(const ProgramText& program, size_t row, TSetup_struct& settings) {
    // The line is most often the next of the batch in hand; everything else
    // is looked at once a batch.
    Shared* sh = shared_.get();
    if (sh != nullptr && sh->pausedLines > 0) {
        if (--sh->pausedLines == 0) {
            std::lock_guard lock(sh->mutex);
            sh->restartAt(row + 1);
        }
        return -1;
    }
    Shared::Batch* batch = sh != nullptr && sh->source == &program ? sh->current : nullptr;
    const unsigned char* words = nullptr;
    if (batch != nullptr && row - batch->first < batch->count) {
        words = sh->wordsOf(*batch, row);
    } else if (batch != nullptr && sh->outsideWindow(row)) {
        sh->miss(row);
        return -1;
    } else {
        sh = readingAhead(program, row);
        if (sh == nullptr)
            return -1;
        if (sh->outsideWindow(row)) {
            sh->miss(row);
            return -1;
        }
        words = sh->find(row);
        batch = sh->current;
    }
    if (batch != nullptr) {
        // The batch was written on another core: asking for the lines a few
        // ahead now hides most of the wait for them to come over.
        const size_t next = row - batch->first;
        if (next + kPrefetchLines < batch->count)
            __builtin_prefetch(batch->at.data() + next + kPrefetchLines);
        if (words != nullptr)
            __builtin_prefetch(words + kPrefetchLines * kBytesPerLine / 2);
    }
    if (words == nullptr) {
        // A line of a batch left to the interpreter is found at once, not
        // looked for from the mark before it.
        if (batch != nullptr && row - batch->first < batch->count)
            program.placeAt(row, batch->begins[row - batch->first]);
        return -1;
    }

    // What reading the line in place leaves in the setup.
    TSetup_struct& s = settings;
    s.parameter_occurrence = 0;
    s.sequence_number = static_cast<int32_t>(row + 1);
    unpack(words, s.blocktext, s.block1);
    s.line_length = s.blocktext.length;
    s.c_counter = 1;
    return s.blocktext.text[0] == '/' ? RS274NGC_EXECUTE_FINISH : RS274NGC_OK;
}

} // namespace sparvel::interp
