#include "toolpath/model/toolpath_pipeline.h"

#include "interpreter/error_codes.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace sparvel {

namespace {

// Words a stage gets through before it tells the next how far it is: each
// telling moves a cache line between the cores.
constexpr uint64_t kPublishWords = 256;
// Checks of a position before sleeping on it: a stage waits for the one
// before it mostly for the few tens of microseconds between two tellings, and
// a wake-up costs the stage that tells more than the wait costs the other.
constexpr int kSpins = 4000;

void pause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// Waits until `position` reaches `wanted` and returns what it holds then.
uint64_t waitFor(const std::atomic<uint64_t>& position, uint64_t wanted, int spins = kSpins) {
    uint64_t seen = position.load(std::memory_order_acquire);
    for (int i = 0; seen < wanted && i < spins; ++i) {
        pause();
        seen = position.load(std::memory_order_acquire);
    }
    while (seen < wanted) {
        position.wait(seen, std::memory_order_acquire);
        seen = position.load(std::memory_order_acquire);
    }
    return seen;
}

void tell(std::atomic<uint64_t>& position, uint64_t value) {
    position.store(value, std::memory_order_release);
    position.notify_all();
}

// tell for a position two threads raise.
void raise(std::atomic<uint64_t>& position, uint64_t value) {
    uint64_t seen = position.load(std::memory_order_relaxed);
    while (seen < value && !position.compare_exchange_weak(seen, value, std::memory_order_release,
                                                           std::memory_order_relaxed)) {
    }
    position.notify_all();
}

struct Traverse {
    TNCPosition target;
    uint8_t axisFlags;
};
struct Probe {
    double x, y, z, a;
};
struct Home {
    uint8_t axis, directions;
    int32_t speed, ratio;
};
struct Origin {
    TNCPosition origin;
    int32_t cosys;
};
struct WaitInput {
    uint8_t input, mask;
};

} // namespace

// The calls as the ring holds them: the sink's own, as they are listed, and
// the few the pipeline adds.
enum class ToolpathPipeline::Call : uint8_t {
    skip, // the rest of the ring before it wraps
    end,
#define SPARVEL_TOOLPATH_CALL_KIND(name, parameters) name,
    SPARVEL_TOOLPATH_CALLS(SPARVEL_TOOLPATH_CALL_KIND)
#undef SPARVEL_TOOLPATH_CALL_KIND
        torchHeight,
    refusalQuery,
    budgetQuery,
};

// One call in the ring: this header, then its arguments in whole words.
struct ToolpathPipeline::Entry {
    Call call;
    uint8_t outcome; // the generator's for the drawing (Halves::MoveOutcome)
    uint16_t words;  // with the header
    int32_t line;
    const uint64_t* at; // where it lies in the ring (not stored there)

    static constexpr size_t kStored = 8;
    static Entry read(const uint64_t* at) {
        static_assert(offsetof(Entry, at) == kStored);
        Entry e;
        std::memcpy(&e, at, kStored);
        e.at = at;
        return e;
    }
    // All but the outcome, which the generator may be writing meanwhile: for
    // the threads that read ahead of it and need none.
    static Entry readAhead(const uint64_t* at) {
        static_assert(offsetof(Entry, outcome) == 1 && offsetof(Entry, words) == 2);
        Entry e;
        const auto* bytes = reinterpret_cast<const unsigned char*>(at);
        std::memcpy(&e.call, bytes, sizeof e.call);
        std::memcpy(&e.words, bytes + 2, kStored - 2);
        e.outcome = 0;
        e.at = at;
        return e;
    }
    static void writeOutcome(uint64_t* at, uint8_t outcome) {
        reinterpret_cast<unsigned char*>(at)[offsetof(Entry, outcome)] = outcome;
    }
    void write(uint64_t* to) const { std::memcpy(to, this, kStored); }
    template <class Payload> Payload payload() const {
        Payload p;
        std::memcpy(static_cast<void*>(&p), at + 1, sizeof p);
        return p;
    }
};

// One arc in the arcs' ring: this header, then its points in whole words.
struct ToolpathPipeline::ShapeHeader {
    enum State : int32_t { kNone, kShaped, kWrap };
    uint32_t words; // with the header
    State state;
    Halves::DrawingPlace from;
    ShapedArc shaped;
    NCGenerator::ArcCut cut;
};

namespace {

// A part of an arc's record in the arcs' ring, which its thread copied there
// whole.
template <class T> const T* inShape(const uint64_t* shape, size_t offset) {
    return std::launder(
        reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(shape) + offset));
}

} // namespace

class ToolpathPipeline::TorchHeight final : public interp::TorchHeightSink {
public:
    explicit TorchHeight(ToolpathPipeline& p) : p_(p) {}
    void AddEnableTHC(bool enable, int32_t line) override {
        p_.put(Call::torchHeight, line, static_cast<int32_t>(enable));
    }

private:
    ToolpathPipeline& p_;
};

// The interpreter run again after the toolpath stopped where it had not: every
// call dropped, and the answers the toolpath gave it, but the one that
// stopped it, given where it was given.
class ToolpathPipeline::Replay final : public interp::NullToolpathSink {
public:
    Replay(Stop stop, uint64_t refusalQueries, uint64_t budgetQueries, const CompileBudget& budget)
        : stop_(stop), refusalAt_(refusalQueries), budgetAt_(budgetQueries), budget_(budget) {}
    bool compileCancelled() override { return budget_.cancelled(); }
    bool takeMoveRefused() override { return ++refusals_ == refusalAt_ && stop_ == Stop::refused; }
    bool overMemoryBudget() override {
        return ++budgets_ == budgetAt_ && stop_ == Stop::overBudget;
    }

private:
    Stop stop_;
    uint64_t refusalAt_, budgetAt_;
    const CompileBudget& budget_;
    uint64_t refusals_ = 0, budgets_ = 0;
};

ToolpathPipeline::ToolpathPipeline(TGCodeLines& model, size_t ringBytes, Threads threads)
    : model_(model), torchHeight_(std::make_unique<TorchHeight>(*this)), threads_(threads) {
    // An entry counts its words in 16 bits, and the skip before a wrap may
    // take all but one of the ring.
    const uint64_t words = std::bit_ceil(std::clamp<uint64_t>(ringBytes / 8, 1024, 65536));
    ring_ = std::make_unique<uint64_t[]>(words);
    mask_ = words - 1;
}

ToolpathPipeline::~ToolpathPipeline() {
    if (generator_.joinable() || drawer_.joinable())
        finish();
}

namespace {

int usableCores() {
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0)
        return CPU_COUNT(&cpus);
    return static_cast<int>(std::thread::hardware_concurrency());
}

} // namespace

bool ToolpathPipeline::worthwhile() {
    return usableCores() >= 2;
}

// ---------------------------------------------------------------------------
// Running

int32_t ToolpathPipeline::run(interp::Canon& canon, interp::TorchHeightSink* torchHeight,
                              const std::function<int32_t()>& interpret,
                              const std::function<void()>& restart) {
    struct Sinks {
        interp::Canon& canon;
        TGCodeLines& model;
        interp::TorchHeightSink* torchHeight;
        ~Sinks() {
            canon.SET_LINE_CONTAINER(&model);
            canon.setTorchHeightSink(torchHeight);
        }
    } sinks{canon, model_, torchHeight};

    downstreamTorchHeight_ = torchHeight;
    start();
    canon.SET_LINE_CONTAINER(this);
    canon.setTorchHeightSink(torchHeight_.get());
    int32_t result = 0;
    try {
        result = interpret();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (generateError_)
        std::rethrow_exception(generateError_);
    if (drawError_)
        std::rethrow_exception(drawError_);
    if (cancelSeen_ || stop_ == Stop::cancelled)
        return interp::NCE_COMPILE_CANCELLED;
    if (stop_ == Stop::none)
        return result;

    Replay replay(stop_, refusalQueries_, budgetQueries_, model_.budget());
    canon.SET_LINE_CONTAINER(&replay);
    canon.setTorchHeightSink(nullptr);
    restart();
    return interpret();
}

void ToolpathPipeline::start() {
    written_.store(0);
    generated_.store(0);
    drawn_.store(0);
    halted_.store(false);
    stopAt_.store(UINT64_MAX);
    drawingOverBudget_.store(false);
    writePos_ = published_ = drawnSeen_ = 0;
    cancelSeen_ = false;
    stop_ = Stop::none;
    refusalQueries_ = budgetQueries_ = 0;
    budgetCountdown_ = halves().linesUntilBudgetCheck();
    generateError_ = drawError_ = nullptr;
    cutArcs_ = drawnArcs_ = 0;
    writtenForShapers_.store(0);
    shapersPublished_ = 0;
    shapers_ = 0;
    // On two cores a third thread would take turns with the other two, each
    // turn a sleep and a wake-up: both halves then go on one.
    oneThread_ = threads_ == Threads::one || (threads_ == Threads::byCores && usableCores() < 3);
    if (oneThread_) {
        drawer_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "toolpath");
            generateAndDraw();
        });
        return;
    }
    // The arcs take two threads where six cores are free and three where
    // eight are: one alone is slower than the generator, and on four or five
    // the reading ahead needs the cores more.
    if (threads_ == Threads::byCores) {
        shapers_ = usableCores() >= 8 ? 3 : usableCores() >= 6 ? 2 : 0;
        arcsWindow_ = kArcsWindow;
    } else {
        shapers_ = threads_ == Threads::five    ? 3
                   : threads_ == Threads::four  ? 2
                   : threads_ == Threads::three ? 1
                                                : 0;
        arcsWindow_ = 1;
    }
    leadPlace_ = halves().drawingPlace();
    shapersStarted_ = false;
    moves_ = arcMoves_ = 0;
    shaping_.store(false);
    generator_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "toolpath-gen");
        generate();
    });
    drawer_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "toolpath-draw");
        draw();
    });
}

void ToolpathPipeline::finish() {
    // The end goes in whatever stopped: the stages read on to it.
    Entry{Call::end, 0, 1, 0, nullptr}.write(reserve(1));
    writePos_ += 1;
    publish(true);
    if (generator_.joinable())
        generator_.join();
    for (Shaper& shaper : shaperAt_)
        if (shaper.thread.joinable())
            shaper.thread.join();
    drawer_.join();
}

// ---------------------------------------------------------------------------
// The interpreter's side: calls into the ring

uint64_t* ToolpathPipeline::reserve(uint32_t words) {
    const uint64_t size = mask_ + 1;
    const uint64_t contiguous = size - (writePos_ & mask_);
    const uint64_t need = words + (contiguous < words ? contiguous : 0);
    if (size - (writePos_ - drawnSeen_) < need) {
        // What is written must be seen before waiting for room, or the
        // stages would wait for it as the interpreter waits for them.
        publish(true);
        const uint64_t wanted = writePos_ + need - size;
        drawnSeen_ = waitFor(drawn_, wanted);
        // The arcs' threads go at their own pace, and may be behind.
        for (uint32_t i = 0; shapersStarted_ && i < shapers_; ++i)
            drawnSeen_ = std::min(drawnSeen_, waitFor(shaperAt_[i].shaped, wanted));
    }
    if (contiguous < words) {
        Entry{Call::skip, 0, static_cast<uint16_t>(contiguous), 0, nullptr}.write(
            &ring_[writePos_ & mask_]);
        writePos_ += contiguous;
    }
    return &ring_[writePos_ & mask_];
}

void ToolpathPipeline::startShapers() {
    // Where the drawing will stand there is not known, but its origin and
    // units are, and the next move tells the rest.
    shapersStarted_ = true;
    shapersPublished_ = writePos_;
    writtenForShapers_.store(writePos_);
    for (uint32_t i = 0; i < shapers_; ++i) {
        Shaper& shaper = shaperAt_[i];
        if (!shaper.ring)
            shaper.ring = std::make_unique<uint64_t[]>(kShapeRingWords);
        shaper.shaped.store(writePos_);
        shaper.freed.store(0);
        shaper.place = leadPlace_;
        shaper.write = shaper.freedSeen = shaper.cutRead = shaper.read = shaper.told = 0;
        shaper.thread = std::thread([this, &shaper, i, from = writePos_] {
            pthread_setname_np(pthread_self(), "toolpath-arcs");
            shape(shaper, i, from);
        });
    }
    shapersFrom_ = writePos_;
    shaping_.store(true, std::memory_order_release);
}

void ToolpathPipeline::publish(bool everyone) {
    published_ = writePos_;
    tell(written_, writePos_);
    // The arcs' threads only need to keep ahead of the generator: told
    // seldom, they are seldom woken, each wake-up costing this thread.
    if (shapersStarted_ && (everyone || writePos_ - shapersPublished_ >= kShapersPublishWords)) {
        shapersPublished_ = writePos_;
        raise(writtenForShapers_, writePos_);
    }
}

template <class Payload>
void ToolpathPipeline::put(Call call, int32_t line, const Payload& payload) {
    static_assert(std::is_trivially_copyable_v<Payload>);
    if (halted_.load(std::memory_order_relaxed))
        return;
    constexpr uint32_t words = 1 + (sizeof(Payload) + 7) / 8;
    uint64_t* at = reserve(words);
    Entry{call, 0, static_cast<uint16_t>(words), line, nullptr}.write(at);
    std::memcpy(at + 1, &payload, sizeof payload);
    writePos_ += words;
    if (writePos_ - published_ >= kPublishWords)
        publish();
}

void ToolpathPipeline::put(Call call, int32_t line) {
    if (halted_.load(std::memory_order_relaxed))
        return;
    Entry{call, 0, 1, line, nullptr}.write(reserve(1));
    writePos_ += 1;
    if (writePos_ - published_ >= kPublishWords)
        publish();
}

void ToolpathPipeline::AddStraightTraverse(double x, double y, double z, double a, double b,
                                           double c, int32_t linenum, uint8_t axisFlags) {
    noteMove(false);
    put(Call::AddStraightTraverse, linenum, Traverse{{x, y, z, a, b, c}, axisFlags});
}

void ToolpathPipeline::AddStraightFeed(double x, double y, double z, double a, double b, double c,
                                       int32_t linenum) {
    noteMove(false);
    put(Call::AddStraightFeed, linenum, TNCPosition{x, y, z, a, b, c});
}

void ToolpathPipeline::AddArc(double e1, double e2, double c1, double c2, int32_t turn, double e3,
                              double aae, double bbe, double cce, int32_t plane, int32_t linenum) {
    noteMove(true);
    put(Call::AddArc, linenum, ArcCall{e1, e2, c1, c2, e3, aae, bbe, cce, turn, plane});
}

void ToolpathPipeline::AddProbe(double x, double y, double z, double a, int32_t lr) {
    put(Call::AddProbe, lr, Probe{x, y, z, a});
}

void ToolpathPipeline::AddHome(uint8_t axis, uint8_t directions, int32_t speed, int32_t ratio,
                               int32_t lr) {
    put(Call::AddHome, lr, Home{axis, directions, speed, ratio});
}

void ToolpathPipeline::AddPauseCM(int32_t lr) {
    put(Call::AddPauseCM, lr);
}
void ToolpathPipeline::DWELL(double dw, int32_t lr) {
    put(Call::DWELL, lr, dw);
}
void ToolpathPipeline::SetSpindleSpeed(double speed, int32_t lr) {
    put(Call::SetSpindleSpeed, lr, speed);
}
void ToolpathPipeline::StartSpindleClockwise(int32_t lr) {
    put(Call::StartSpindleClockwise, lr);
}
void ToolpathPipeline::StartSpindleCounterClockwise(int32_t lr) {
    put(Call::StartSpindleCounterClockwise, lr);
}
void ToolpathPipeline::StopSpindleTurning(int32_t lr) {
    put(Call::StopSpindleTurning, lr);
}
void ToolpathPipeline::AddMistOnCM(int32_t lr) {
    put(Call::AddMistOnCM, lr);
}
void ToolpathPipeline::AddMISTOffCM(int32_t lr) {
    put(Call::AddMISTOffCM, lr);
}
void ToolpathPipeline::AddFloodOnCM(int32_t lr) {
    put(Call::AddFloodOnCM, lr);
}
void ToolpathPipeline::AddFloodOffCM(int32_t lr) {
    put(Call::AddFloodOffCM, lr);
}
void ToolpathPipeline::AddAuxOnCM(int32_t bit, int32_t lr) {
    put(Call::AddAuxOnCM, lr, bit);
}
void ToolpathPipeline::AddAuxOffCM(int32_t bit, int32_t lr) {
    put(Call::AddAuxOffCM, lr, bit);
}
void ToolpathPipeline::Selecttool(int32_t tool, int32_t lr) {
    put(Call::Selecttool, lr, tool);
}
void ToolpathPipeline::ToolChange(int32_t tool, int32_t lr) {
    put(Call::ToolChange, lr, tool);
}

void ToolpathPipeline::SetOriginOffset(double x, double y, double z, double a, double b, double c,
                                       int32_t cosys, int32_t lr) {
    put(Call::SetOriginOffset, lr, Origin{{x, y, z, a, b, c}, cosys});
    Halves::followOrigin(leadPlace_, {x, y, z, a, b, c});
}

void ToolpathPipeline::SetFeedRate(double feedrate, int32_t lr) {
    put(Call::SetFeedRate, lr, feedrate);
}
void ToolpathPipeline::UseLengthUnits(int32_t units) {
    put(Call::UseLengthUnits, 0, units);
    leadPlace_.units = units;
}
void ToolpathPipeline::UseToolLengthOffset(double tlov, int32_t lr) {
    put(Call::UseToolLengthOffset, lr, tlov);
    Halves::followToolOffset(leadPlace_, tlov);
}
void ToolpathPipeline::AddWaitInputCMD(uint8_t input, uint8_t mask, int32_t lr) {
    put(Call::AddWaitInputCMD, lr, WaitInput{input, mask});
}
void ToolpathPipeline::AddInternalCMD(int32_t cmd, int32_t lr) {
    put(Call::AddInternalCMD, lr, cmd);
}

bool ToolpathPipeline::takeMoveRefused() {
    put(Call::refusalQuery, 0);
    return false;
}

bool ToolpathPipeline::overMemoryBudget() {
    put(Call::budgetQuery, 0);
    return false;
}

bool ToolpathPipeline::compileCancelled() {
    if (model_.budget().cancelled()) {
        cancelSeen_ = true;
        return true;
    }
    // The toolpath stopped: the interpreter runs again to its stop.
    return halted_.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// The generator's thread

ToolpathPipeline::Call ToolpathPipeline::kindAt(uint64_t pos) {
    for (;;) {
        waitFor(written_, pos + 1);
        const Entry entry = Entry::read(&ring_[pos & mask_]);
        if (entry.call != Call::skip)
            return entry.call;
        pos += entry.words;
    }
}

void ToolpathPipeline::stopGenerating(Stop why, uint64_t end) {
    stop_ = why;
    stopAt_.store(end, std::memory_order_release);
    halted_.store(true, std::memory_order_relaxed);
}

template <bool Ahead, class Upstream, class Work>
void ToolpathPipeline::readOn(uint64_t from, Upstream upstream, std::atomic<uint64_t>& done,
                              Work work) {
    uint64_t pos = from, available = from, told = from;
    for (;;) {
        if (pos == available) {
            tell(done, pos);
            told = pos;
            available = upstream(pos + 1);
        }
        Entry entry =
            Ahead ? Entry::readAhead(&ring_[pos & mask_]) : Entry::read(&ring_[pos & mask_]);
        const uint64_t end = pos + entry.words;
        if (entry.call == Call::end) {
            pos = end;
            break;
        }
        if (entry.call != Call::skip)
            work(entry, pos, end);
        pos = end;
        if (pos - told >= kPublishWords) {
            tell(done, pos);
            told = pos;
        }
    }
    tell(done, pos);
}

void ToolpathPipeline::generate() {
    // The arcs' threads read ahead of it, and cut the arcs for it.
    const auto upstream = [this](uint64_t wanted) { return waitFor(written_, wanted); };
    bool stopped = false;
    readOn<false>(0, upstream, generated_, [&](Entry& entry, uint64_t pos, uint64_t end) {
        if (stopped)
            return;
        try {
            stopped = !generateEntry(entry, end);
            // For the drawing; the entry was written with none.
            if (entry.outcome != 0)
                Entry::writeOutcome(&ring_[pos & mask_], entry.outcome);
        } catch (...) {
            generateError_ = std::current_exception();
            stopGenerating(Stop::none, pos);
            stopped = true;
        }
    });
}

// Out of line: generateEntry, small without it, is inlined into the
// generator's loop.
[[gnu::noinline]] uint8_t ToolpathPipeline::generateArcEntry(const Entry& entry, uint64_t end) {
    Halves m = halves();
    if (shapedFrom(end - entry.words)) {
        Shaper& shaper = shaperAt_[cutArcs_++ % shapers_];
        if (shaper.shaped.load(std::memory_order_acquire) < end) {
            // The arcs' threads hear seldom of what is written: the
            // generator waiting for one tells it itself.
            raise(writtenForShapers_, written_.load(std::memory_order_acquire));
            waitFor(shaper.shaped, end);
        }
        const uint64_t* shape = nextShape(shaper, shaper.cutRead);
        // Read where it lies: of what another core wrote, only the lines
        // read are brought over.
        if (m.generatorStandsAt(*inShape<Halves::DrawingPlace>(shape, offsetof(ShapeHeader, from))))
            return m.generateArc(entry.payload<ArcCall>(), entry.line,
                                 inShape<NCGenerator::ArcCut>(shape, offsetof(ShapeHeader, cut)));
    }
    return m.generateArc(entry.payload<ArcCall>(), entry.line);
}

bool ToolpathPipeline::generateEntry(Entry& entry, uint64_t end) {
    TGCodeLines& m = model_;
    const int32_t line = entry.line;
    switch (entry.call) {
    case Call::AddStraightTraverse: {
        const auto t = entry.payload<Traverse>();
        halves().generateStraightTraverse(t.target, line, t.axisFlags);
        break;
    }
    case Call::AddStraightFeed:
        entry.outcome = halves().generateStraightFeed(entry.payload<TNCPosition>(), line)
                            ? Halves::kNewPath
                            : 0;
        break;
    case Call::AddArc:
        entry.outcome = generateArcEntry(entry, end);
        break;
    case Call::AddProbe: {
        const auto p = entry.payload<Probe>();
        m.AddProbe(p.x, p.y, p.z, p.a, line);
        break;
    }
    case Call::AddHome: {
        const auto h = entry.payload<Home>();
        m.AddHome(h.axis, h.directions, h.speed, h.ratio, line);
        break;
    }
    case Call::AddPauseCM:
        m.AddPauseCM(line);
        break;
    case Call::DWELL:
        halves().generateDwell(entry.payload<double>(), line);
        break;
    case Call::SetSpindleSpeed:
        m.SetSpindleSpeed(entry.payload<double>(), line);
        break;
    case Call::StartSpindleClockwise:
        m.StartSpindleClockwise(line);
        break;
    case Call::StartSpindleCounterClockwise:
        m.StartSpindleCounterClockwise(line);
        break;
    case Call::StopSpindleTurning:
        m.StopSpindleTurning(line);
        break;
    case Call::AddMistOnCM:
        m.AddMistOnCM(line);
        break;
    case Call::AddMISTOffCM:
        m.AddMISTOffCM(line);
        break;
    case Call::AddFloodOnCM:
        m.AddFloodOnCM(line);
        break;
    case Call::AddFloodOffCM:
        m.AddFloodOffCM(line);
        break;
    case Call::AddAuxOnCM:
        m.AddAuxOnCM(entry.payload<int32_t>(), line);
        break;
    case Call::AddAuxOffCM:
        m.AddAuxOffCM(entry.payload<int32_t>(), line);
        break;
    case Call::Selecttool:
        halves().generateToolSelect(entry.payload<int32_t>(), line);
        break;
    case Call::ToolChange:
        m.ToolChange(entry.payload<int32_t>(), line);
        break;
    case Call::SetOriginOffset: {
        const auto o = entry.payload<Origin>();
        halves().generateOriginOffset(o.origin, o.cosys, line);
        break;
    }
    case Call::SetFeedRate:
        halves().generateFeedRate(entry.payload<double>(), line);
        break;
    case Call::UseLengthUnits:
        halves().generateUnits(entry.payload<int32_t>());
        break;
    case Call::UseToolLengthOffset:
        halves().generateToolLengthOffset(entry.payload<double>(), line);
        break;
    case Call::AddWaitInputCMD: {
        const auto w = entry.payload<WaitInput>();
        m.AddWaitInputCMD(w.input, w.mask, line);
        break;
    }
    case Call::AddInternalCMD:
        m.AddInternalCMD(entry.payload<int32_t>(), line);
        break;
    case Call::torchHeight:
        if (downstreamTorchHeight_)
            downstreamTorchHeight_->AddEnableTHC(entry.payload<int32_t>() != 0, line);
        break;
    case Call::refusalQuery: {
        ++refusalQueries_;
        if (!m.takeMoveRefused())
            break;
        // The interpreter asks before a block, ignoring the answer, and after
        // it; only after it does the memory question, or the end, follow.
        // What the stage is done with is told first, or the interpreter
        // might wait for room while the stage waits for the next entry.
        tell(oneThread_ ? drawn_ : generated_, end);
        const Call next = kindAt(end);
        if (next == Call::budgetQuery || next == Call::end) {
            stopGenerating(Stop::refused, end);
            return false;
        }
        break;
    }
    case Call::budgetQuery:
        ++budgetQueries_;
        if (oneThread_) {
            if (m.overMemoryBudget()) {
                stopGenerating(Stop::overBudget, end);
                return false;
            }
        } else if (--budgetCountdown_ == 0) {
            budgetCountdown_ = Halves::kBudgetCheckLines;
            // The drawing looks at its memory here: no block after this one
            // is generated before it has.
            tell(generated_, end);
            waitFor(drawn_, end);
            if (drawingOverBudget_.load(std::memory_order_acquire)) {
                stopGenerating(Stop::overBudget, end);
                return false;
            }
        }
        if (m.budget().cancelled()) {
            stopGenerating(Stop::cancelled, end);
            return false;
        }
        break;
    case Call::skip:
    case Call::end:
        break;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The drawing's thread

void ToolpathPipeline::generateAndDraw() {
    const auto fromInterpreter = [this](uint64_t wanted) { return waitFor(written_, wanted); };
    bool stopped = false;
    readOn<false>(0, fromInterpreter, drawn_, [&](Entry& entry, uint64_t pos, uint64_t end) {
        if (stopped)
            return;
        try {
            stopped = !generateEntry(entry, end);
            drawEntry(entry);
        } catch (...) {
            generateError_ = std::current_exception();
            stopGenerating(Stop::none, pos);
            stopped = true;
        }
    });
}

void ToolpathPipeline::draw() {
    // Each entry once the generator is done with it, and so the arcs'
    // threads.
    const auto upstream = [this](uint64_t wanted) { return waitFor(generated_, wanted); };
    bool stopped = false;
    readOn<false>(0, upstream, drawn_, [&](const Entry& entry, uint64_t pos, uint64_t end) {
        // The generator stopped the path before this entry.
        stopped = stopped || pos >= stopAt_.load(std::memory_order_acquire);
        if (stopped) {
            // The arcs' threads go on to the end, and wait for room. The
            // generator waited for none of these arcs: the drawing waits for
            // each itself, or it would read a ring its thread has not yet
            // written and free the wrong room.
            if (entry.call == Call::AddArc && shapedFrom(pos)) {
                Shaper& shaper = shaperAt_[drawnArcs_ % shapers_];
                if (shaper.shaped.load(std::memory_order_acquire) < end) {
                    raise(writtenForShapers_, written_.load(std::memory_order_acquire));
                    waitFor(shaper.shaped, end);
                }
                takeShapedArc();
            }
            return;
        }
        try {
            if (entry.call == Call::budgetQuery && model_.overMemoryBudget()) {
                drawingOverBudget_.store(true, std::memory_order_release);
                halted_.store(true, std::memory_order_relaxed);
                stopped = true;
            } else {
                drawEntry(entry, entry.call == Call::AddArc && shapedFrom(pos));
            }
        } catch (...) {
            drawError_ = std::current_exception();
            halted_.store(true, std::memory_order_relaxed);
            stopped = true;
        }
    });
}

// Out of line: drawEntry, small without it, is inlined into the drawing's loop.
[[gnu::noinline]] void ToolpathPipeline::drawArcEntry(const Entry& entry, bool shaped) {
    Halves m = halves();
    if (const uint64_t* shape = shaped ? takeShapedArc() : nullptr) {
        if (m.standsAt(*inShape<Halves::DrawingPlace>(shape, offsetof(ShapeHeader, from)))) {
            m.drawArc(entry.payload<ArcCall>(), entry.line, entry.outcome,
                      inShape<ShapedArc>(shape, offsetof(ShapeHeader, shaped)),
                      reinterpret_cast<const TVector3f*>(shape + kShapeHeaderWords));
            return;
        }
    }
    m.drawArc(entry.payload<ArcCall>(), entry.line, entry.outcome);
}

void ToolpathPipeline::drawEntry(const Entry& entry, bool shaped) {
    Halves m = halves();
    const int32_t line = entry.line;
    switch (entry.call) {
    case Call::AddStraightTraverse:
        m.drawStraightTraverse(entry.payload<Traverse>().target, line);
        break;
    case Call::AddStraightFeed:
        m.drawStraightFeed(entry.payload<TNCPosition>(), line,
                           (entry.outcome & Halves::kNewPath) != 0);
        break;
    case Call::AddArc:
        drawArcEntry(entry, shaped);
        break;
    case Call::DWELL:
        m.drawDwell(entry.payload<double>());
        break;
    case Call::Selecttool:
        m.drawToolSelect(entry.payload<int32_t>(), line);
        break;
    case Call::SetOriginOffset:
        m.drawOriginOffset(entry.payload<Origin>().origin, line);
        break;
    case Call::SetFeedRate:
        m.drawFeedRate(entry.payload<double>(), line);
        break;
    case Call::UseLengthUnits:
        m.drawUnits(entry.payload<int32_t>());
        break;
    case Call::UseToolLengthOffset:
        m.drawToolLengthOffset(entry.payload<double>());
        break;
    default: // the generator's alone
        break;
    }
}

// ---------------------------------------------------------------------------
// The arcs' thread

void ToolpathPipeline::shape(Shaper& shaper, uint32_t first, uint64_t from) {
    // Spinning little: ahead of the generator, which waits for them at an
    // arc only, these threads can take their time to wake up, and leave the
    // cores to the reading ahead.
    const auto fromInterpreter = [this](uint64_t wanted) {
        return waitFor(writtenForShapers_, wanted, kShaperSpins);
    };
    Halves::DrawingPlace& place = shaper.place;
    uint64_t arcs = 0;
    readOn<true>(from, fromInterpreter, shaper.shaped,
                 [&](const Entry& entry, uint64_t pos, uint64_t) {
                     // The drawing's own moves of its position, as it makes them when
                     // nothing stops or refuses them, which the generator's follow: where
                     // either goes otherwise, it works out the next arcs itself until a
                     // change of origin or a straight move brings both to the same place
                     // again.
                     switch (entry.call) {
                     case Call::AddStraightTraverse:
                         Halves::followMove(place, entry.payload<Traverse>().target);
                         break;
                     case Call::AddStraightFeed:
                         Halves::followMove(place, entry.payload<TNCPosition>());
                         break;
                     case Call::AddArc: {
                         const auto arc = entry.payload<ArcCall>();
                         if (arcs++ % shapers_ == first)
                             shapeArc(shaper, arc, pos);
                         Halves::followArc(place, arc);
                         break;
                     }
                     case Call::SetOriginOffset:
                         Halves::followOrigin(place, entry.payload<Origin>().origin);
                         break;
                     case Call::UseLengthUnits:
                         place.units = entry.payload<int32_t>();
                         break;
                     case Call::UseToolLengthOffset:
                         Halves::followToolOffset(place, entry.payload<double>());
                         break;
                     default:
                         break;
                     }
                 });
}

void ToolpathPipeline::shapeArc(Shaper& shaper, const ArcCall& arc, uint64_t pos) {
    constexpr uint64_t most = kShapeHeaderWords + (kMostShapedPoints * sizeof(TVector3f) + 7) / 8;
    // The drawing tells where the arc it takes starts, every
    // kShapesTellWords: what it took last lies at most so far (or an arc)
    // behind what was written, and an arc may need a wrap besides.
    static_assert(kShapeRingWords >= 3 * most + kShapesTellWords);
    static_assert(sizeof(ShapeHeader) <= kShapeHeaderWords * 8);
    const uint64_t mask = kShapeRingWords - 1;
    const uint64_t contiguous = kShapeRingWords - (shaper.write & mask);
    const uint64_t need = most + (contiguous < most ? contiguous : 0);
    if (shaper.write + need > shaper.freedSeen + kShapeRingWords) {
        // The drawing needs the arcs before this one to make room.
        tell(shaper.shaped, pos);
        shaper.freedSeen =
            waitFor(shaper.freed, shaper.write + need - kShapeRingWords, kShaperSpins);
    }
    if (contiguous < most) {
        ShapeHeader wrap{static_cast<uint32_t>(contiguous), ShapeHeader::kWrap, {}, {}, {}};
        std::memcpy(&shaper.ring[shaper.write & mask], &wrap, sizeof wrap);
        shaper.write += contiguous;
    }
    uint64_t* at = &shaper.ring[shaper.write & mask];
    ShapeHeader h{kShapeHeaderWords, ShapeHeader::kNone, shaper.place, {}, {}};
    Halves::cutArc(arc, shaper.place, h.cut, shaper.memo, shaper.turns);
    if (halves().shapeArc(arc, shaper.place, h.shaped,
                          reinterpret_cast<TVector3f*>(at + kShapeHeaderWords),
                          kMostShapedPoints)) {
        h.state = ShapeHeader::kShaped;
        h.words += static_cast<uint32_t>(
            (static_cast<size_t>(h.shaped.segments + 2) * sizeof(TVector3f) + 7) / 8);
    }
    std::memcpy(at, &h, sizeof h);
    shaper.write += h.words;
}

// ---------------------------------------------------------------------------
// Reading the arcs' rings

const uint64_t* ToolpathPipeline::nextShape(const Shaper& shaper, uint64_t& read) {
    const uint64_t mask = kShapeRingWords - 1;
    ShapeHeader h;
    std::memcpy(static_cast<void*>(&h), &shaper.ring[read & mask], sizeof(uint64_t));
    if (h.state == ShapeHeader::kWrap) {
        read += h.words;
        std::memcpy(static_cast<void*>(&h), &shaper.ring[read & mask], sizeof(uint64_t));
    }
    const uint64_t* at = &shaper.ring[read & mask];
    read += h.words;
    return at;
}

const uint64_t* ToolpathPipeline::takeShapedArc() {
    Shaper& shaper = shaperAt_[drawnArcs_++ % shapers_];
    const uint64_t start = shaper.read;
    const uint64_t* at = nextShape(shaper, shaper.read);
    // Told before the points are used: the arcs' thread writes no further
    // than kShapesTellWords short of where it was told, and this arc lies
    // within them.
    if (shaper.read - shaper.told >= kShapesTellWords) {
        shaper.told = start;
        tell(shaper.freed, start);
    }
    ShapeHeader h;
    std::memcpy(static_cast<void*>(&h), at, sizeof(uint64_t));
    return h.state == ShapeHeader::kShaped ? at : nullptr;
}

} // namespace sparvel
