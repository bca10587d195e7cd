#pragma once
// A preview compiled on three threads: the interpreter on the caller's, the
// command generator's half of each canonical action on a second and the drawn
// toolpath's half (TGCodeLines) on a third. The interpreter's calls go into a
// ring of compact entries that the two halves read in turn, the generator's
// first; it writes into each move's entry what the drawing needs of it.
// Where the cores allow, two or three more threads, started once arcs make
// half the moves, each work out every n-th arc ahead of the generator: what
// the generator cuts it along, the bounds of its halvings, and the points the
// drawing draws, from where the two will stand, which the threads follow from
// the entries. They write into rings of their own; the generator and the
// drawing take an arc's work only where they stand exactly where it was done
// from, and do the others themselves.
//
// The outcome is the one interpreting with the model as its sink would have
// had, to the record: the same toolpath, records, summary and messages, the
// same result at the same line. The interpreter asks the sink three things
// after each block, and the answers are given so:
//  - whether a move was refused, and whether the toolpath is over its memory
//    budget: "no" at once; the generator's thread finds a refusal, and the
//    drawing thread the budget, where the sequential run would have, and both
//    stop there, the generator never passing a block where the budget is
//    looked at before the drawing has looked. The interpreter, which has run
//    on meanwhile, is told to stop, and is then run once more from its start
//    with every call dropped and the same answers but the one that stopped
//    the path, so that it ends where, and as, it would have.
//  - whether the compile was cancelled: at once; both halves stop at the end
//    of the next block.
// Only a whole preview (the interpreter in graphic mode from the start to the
// end of the run) goes through it, with no trace of the calls printed: runs,
// single lines and MDI keep the model as their sink.

#include "interpreter/canon.h"
#include "interpreter/canon_ports.h"
#include "toolpath/model/gcode_lines_halves.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace sparvel {

class ToolpathPipeline final : public interp::ToolpathSink {
public:
    // How many threads the toolpath takes besides the interpreter's: one for
    // each half where three cores or more are free, else one for both; and,
    // once arcs make half the moves, threads that each work out every n-th
    // arc: three where eight cores are free, two where six are. Asked for,
    // three, four or five threads start theirs for the arcs at the first.
    enum class Threads : uint8_t { byCores, one, two, three, four, five };
    // `ringBytes`, rounded to a power of two, holds the calls under way.
    explicit ToolpathPipeline(TGCodeLines& model, size_t ringBytes = kRingBytes,
                              Threads threads = Threads::byCores);
    ~ToolpathPipeline() override;
    ToolpathPipeline(const ToolpathPipeline&) = delete;
    ToolpathPipeline& operator=(const ToolpathPipeline&) = delete;

    static constexpr size_t kRingBytes = size_t(256) << 10;
    // The ring of the arcs' points, and the most points of an arc that goes
    // through it.
    static constexpr size_t kShapeRingWords = size_t(64) << 10;
    static constexpr size_t kMostShapedPoints = 4096;

    // Whether this machine has the cores for it.
    static bool worthwhile();

    // Runs `interpret` (the interpreter from where it stands to the end of the
    // program; its last result) with the canonical layer's calls and torch
    // height switches going through the pipeline; `torchHeight` is the sink
    // the layer's switches go to otherwise. When the toolpath stopped at a
    // line the interpreter passed, `restart` puts the interpreter back where
    // `interpret` starts from, touching nothing of the toolpath or the
    // generator, and `interpret` runs again on a sink that drops every call.
    // Both sinks are the layer's again on return.
    int32_t run(interp::Canon& canon, interp::TorchHeightSink* torchHeight,
                const std::function<int32_t()>& interpret, const std::function<void()>& restart);

    // --- the interpreter's side: the calls in interpreter/toolpath_calls.h ---
    SPARVEL_TOOLPATH_CALLS(SPARVEL_TOOLPATH_CALL_OVERRIDE)
    bool takeMoveRefused() override;
    bool overMemoryBudget() override;
    bool compileCancelled() override;

private:
    using Halves = TGCodeLines::Halves;
    // All the stages reach of the model beyond its public side.
    Halves halves() const { return Halves(model_); }
    class TorchHeight;
    class Replay;
    enum class Call : uint8_t;
    struct Entry;
    struct ShapeHeader;
    static constexpr uint32_t kShapeHeaderWords = 64;
    // Words of the arcs' ring the drawing gets through before it tells.
    static constexpr uint64_t kShapesTellWords = 4096;
    // What stopped the toolpath before the interpreter stopped.
    enum class Stop : uint8_t { none, refused, overBudget, cancelled };

    void start();
    void finish();
    template <class Payload> void put(Call call, int32_t line, const Payload& payload);
    void put(Call call, int32_t line);
    uint64_t* reserve(uint32_t words);
    // Tells the stages what is written; the arcs' threads only every
    // kShapersPublishWords unless `everyone`.
    void publish(bool everyone = false);
    static constexpr uint64_t kShapersPublishWords = 2048;

    // A stage's loop: `work` on each entry `upstream` is done with, telling
    // `done` how far it got. `Ahead`: a stage ahead of the generator, which
    // reads no outcome.
    template <bool Ahead, class Upstream, class Work>
    void readOn(uint64_t from, Upstream upstream, std::atomic<uint64_t>& done, Work work);
    void generate();
    void draw();
    struct Shaper;
    // Works out the arcs ahead of the generator and the drawing, every
    // shapers_-th from the `first`.
    void shape(Shaper& shaper, uint32_t first, uint64_t from);
    void startShapers();
    // Counts a move towards starting the arcs' threads: they start once arcs
    // make half the moves of kArcsWindow in a row. Among straight moves they
    // were measured to slow the rest more than they speed the arcs.
    void noteMove(bool arc) {
        if (shapers_ == 0 || shapersStarted_)
            return;
        arcMoves_ += arc ? 1 : 0;
        if (++moves_ < arcsWindow_)
            return;
        if (2 * arcMoves_ >= moves_ && !halted_.load(std::memory_order_relaxed))
            startShapers();
        moves_ = arcMoves_ = 0;
    }
    static constexpr uint32_t kArcsWindow = 1024;
    static constexpr int kShaperSpins = 200;
    void shapeArc(Shaper& shaper, const ArcCall& arc, uint64_t pos);
    // The next arc's record in a shaper's ring, from `read` on.
    static const uint64_t* nextShape(const Shaper& shaper, uint64_t& read);
    // The drawing's: the points of the next arc, nullptr when not worked out.
    const uint64_t* takeShapedArc();
    // Both halves of each entry on one thread.
    void generateAndDraw();
    // The stage's work on one entry; false when the path stops after it.
    bool generateEntry(Entry& entry, uint64_t end);
    // `shaped`: an arc the arcs' threads worked out.
    void drawEntry(const Entry& entry, bool shaped = false);
    void drawArcEntry(const Entry& entry, bool shaped);
    uint8_t generateArcEntry(const Entry& entry, uint64_t end);
    // The kind of the entry at `pos` once it is written (following a wrap).
    Call kindAt(uint64_t pos);
    void stopGenerating(Stop why, uint64_t end);

    TGCodeLines& model_;
    std::unique_ptr<TorchHeight> torchHeight_;
    interp::TorchHeightSink* downstreamTorchHeight_ = nullptr;
    std::unique_ptr<uint64_t[]> ring_;
    uint64_t mask_;
    Threads threads_;

    // Positions in words from the start, only growing: what the interpreter
    // wrote, what the generator and the drawing are done with.
    alignas(64) std::atomic<uint64_t> written_{0};
    alignas(64) std::atomic<uint64_t> writtenForShapers_{0};
    alignas(64) std::atomic<uint64_t> generated_{0};
    alignas(64) std::atomic<uint64_t> drawn_{0};
    alignas(64) std::atomic<bool> halted_{false}; // no more calls wanted
    std::atomic<uint64_t> stopAt_{UINT64_MAX};    // the drawing goes no further
    std::atomic<bool> drawingOverBudget_{false};

    // The interpreter's thread's own.
    alignas(64) uint64_t writePos_ = 0;
    uint64_t published_ = 0;
    uint64_t shapersPublished_ = 0;
    bool shapersStarted_ = false;
    uint32_t moves_ = 0, arcMoves_ = 0, arcsWindow_ = kArcsWindow;
    // The drawing's origin and units as the calls go in.
    Halves::DrawingPlace leadPlace_{};
    uint64_t drawnSeen_ = 0;
    bool cancelSeen_ = false;

    // The generator's thread's own until it ends.
    alignas(64) bool oneThread_ = false;
    Stop stop_ = Stop::none;
    uint64_t refusalQueries_ = 0; // up to and with the one that stopped
    uint64_t budgetQueries_ = 0;
    uint32_t budgetCountdown_ = 0;
    std::exception_ptr generateError_;
    std::exception_ptr drawError_;

    // A thread working out arcs, its ring and who reads it where.
    struct Shaper {
        std::unique_ptr<uint64_t[]> ring;
        std::thread thread;
        // What the thread is done with of the entries, and the drawing of
        // the ring.
        alignas(64) std::atomic<uint64_t> shaped{0};
        alignas(64) std::atomic<uint64_t> freed{0};
        // The thread's own.
        alignas(64) Halves::DrawingPlace place{};
        uint64_t write = 0, freedSeen = 0;
        CircleCosSinMemo memo;
        NCGenerator::TurnsMemos turns{};
        alignas(64) uint64_t cutRead = 0; // the generator's
        alignas(64) uint64_t read = 0;    // the drawing's
        uint64_t told = 0;
    };
    static constexpr uint32_t kMostShapers = 3;
    Shaper shaperAt_[kMostShapers];
    uint32_t shapers_ = 0; // the arcs' threads this run may start
    // Whether they have, for the generator and the drawing.
    alignas(64) std::atomic<bool> shaping_{false};
    uint64_t shapersFrom_ = 0; // the first entry they take, set before shaping_
    // Whether the arc at `pos` is worked out by the arcs' threads.
    bool shapedFrom(uint64_t pos) const {
        return shaping_.load(std::memory_order_acquire) && pos >= shapersFrom_;
    }
    alignas(64) uint64_t cutArcs_ = 0; // the generator's
    alignas(64) uint64_t drawnArcs_ = 0;

    alignas(64) std::thread generator_;
    std::thread drawer_;
};

} // namespace sparvel
