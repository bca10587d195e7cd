#pragma once
// The command generator: turns every move and machine function that the
// toolpath model passes on into command records in motor steps, decides with a
// one-move look-ahead whether the machine must stop at the end of a feed move,
// inserts backlash take-up moves, splits arcs into short straight pieces and
// keeps the reached travel range for the soft-limit check. Finished records go
// to the run queue, to the SD program writer, or are only counted.
//
// Every length handed to the generator is in millimetres (angles in degrees):
// targets, offsets, arc coordinates, probe targets and origins alike. The
// caller converts program units first.

#include "platform/numbers.h"
#include "toolpath/circle_points.h"
#include "toolpath/command_queue.h"
#include "toolpath/command_record.h"
#include "toolpath/ncgen_settings.h"
#include "toolpath/path_analyzer.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace sparvel {

using TAxisSteps = std::array<int32_t, kNCAxes>;

TIPosition toIPosition(const TAxisSteps& steps);
TAxisSteps toAxisSteps(const TIPosition& position);

class NCGenerator {
public:
    NCGenerator(NCGenHost& host, CommandQueue& queue);
    ~NCGenerator();
    NCGenerator(const NCGenerator&) = delete;
    NCGenerator& operator=(const NCGenerator&) = delete;

    // The SD program writer that receives the records while a program is
    // compiled for the card (SaveToSDFile); nullptr when there is none.
    void setSDCommandSink(SDCommandSink* sink) {
        settleArcs();
        sdSink_ = sink;
    }
    // Shown every finished record before it is routed; nullptr for none.
    void setRecordObserver(CommandRecordObserver* observer) {
        settleArcs();
        observer_ = observer;
    }

    // --- generation life cycle ---
    // Resets the generator before every interpretation.
    void InitNCGen();
    // The board's position is the truth again (after a probe, a tool change or
    // torch height control): for the step position and the path analysis.
    void SynchNCPosition();
    // Routes a held feed move, stopping it; true when a stop was set.
    bool CloseNCGen();
    // Routes one finished record by interpreter mode.
    void WriteCommand(const TSparvelCommand& record);
    void ClearCommands() {
        settleArcs();
        queue_.ClearCommands();
    }
    void ClearPathListData() {
        settleArcs();
        path_.ClearPathList();
    }
    // True when the range reached since InitNCGen leaves the travel limits.
    bool CheckIposLimits() const;
    // Whether a move or an arc was refused since the last call because its
    // target or extent lies beyond the step range; clears the note.
    bool takeStepRangeRefusal() { return std::exchange(refusedUntaken_, false); }
    bool stepRangeRefusalPending() const { return refusedUntaken_; }
    // Whether a position of an axis with this resolution has a step count, as
    // every target is checked before it becomes a record: what is drawn of a
    // move the generator refuses can skip walking it.
    static bool fitsStepRange(double value, double resolution) {
        bool inRange = true;
        axisSteps(value, resolution, inRange);
        return inRange;
    }
    // The same for every axis of a move's target, the tool length offset on
    // Z: a long rotary move is cut into pieces of a degree only when it fits,
    // so that one beyond the range is refused whole rather than walked.
    bool targetFitsStepRange(const TNCPosition& Offset, const TNCPosition& target) const;

    // --- motion ---
    // True when the move must stop at its start corner (it begins a new path).
    bool AddLinearFeed(const TNCPosition& Offset, const TNCPosition& target, double speed,
                       bool stop, int32_t lref);
    void AddTraverse(const TNCPosition& Offset, const TNCPosition& target, int32_t lref,
                     uint8_t axisflags);
    // False, and nothing generated, when the probe has nowhere to go.
    bool AddProbeCmd(const TNCPosition& Offset, double x, double y, double z, double a,
                     double distance, double feed, int32_t lr);
    // The turns of a halving last worked out for t = 2s/c, by the number of
    // levels (a halving counted whole has 24 at most): arcs cut alike find
    // them made.
    struct TurnsMemo {
        double t = -1;
        double cos = 1, sin = 0;
    };
    using TurnsMemos = std::array<TurnsMemo, 25>;
    // What counting the halvings of all an arc's 45-degree pieces at once
    // takes of their geometry alone (see piecesOnlyCount), bounded from the
    // cut, which another thread may do ahead of the generator. `possible` is
    // false where the geometry alone rules it out, and nothing else is set.
    // Made for every arc: no member but that one is cleared beforehand.
    struct HalvingBounds {
        bool possible = false;
        int levels;
        double lastChord;
        // The first piece's direction after its turns, unscaled, met by the
        // direction the arc comes in along.
        double first1 = 0, first2 = 0;
        // The least cosine of the corners between the arc's own pieces, and
        // the direction its last piece leaves along.
        double innerCosine, last1, last2;
        // What bounds the pieces' directions and extent.
        double size, stray, reach, shortest, slack;
        double from1, to1, from2, to2;
    };
    // What an arc is cut along that follows from its call and where it starts
    // alone, in the generator's single precision: worked out ahead of the
    // generator on another thread, which passes it to the two above when the
    // arc starts there (`Offset` and `CurrP` the same to the bit).
    struct ArcCut {
        static constexpr int kMostPieces = 8;
        TVector3f start, end; // plane order
        float c1, c2, from1, from2;
        double startAngle, radius, sweep;
        int n = 0; // 45-degree pieces, 0 when the geometry is not a number
        std::array<TVector3f, kMostPieces + 1> ends;
        double lastSagitta;
        // Worked out with the cut where the generator does not; `bounded`
        // says so.
        HalvingBounds bounds;
        bool bounded = false;
    };
    static void cutArc(ArcCut& cut, CircleCosSinMemo& memo, const TNCPosition& Offset,
                       const TNCPosition& CurrP, double end1, double end2, double end3,
                       double center1, double center2, int32_t plane, bool clockwise);
    static void boundHalvings(const ArcCut& cut, TurnsMemos& memos, bool clockwise,
                              HalvingBounds& bounds);
    // Plane 1 = XY (third axis Z), 2 = YZ (X), 3 = ZX (Y). CurrP is the start
    // position without the offset. True when any piece reported a stop.
    bool AddArcFeedCW(const TNCPosition& Offset, const TNCPosition& CurrP, double end1, double end2,
                      double end3, double center1, double center2, double speed, bool stop,
                      int32_t lref, int32_t plane, const ArcCut* cut = nullptr);
    bool AddArcFeedCCW(const TNCPosition& Offset, const TNCPosition& CurrP, double end1,
                       double end2, double end3, double center1, double center2, double speed,
                       bool stop, int32_t lref, int32_t plane, const ArcCut* cut = nullptr);
    // A feed change of more than 5 % of the new feed ends the path in hand.
    void AddFeed(double feed, double oldfeed, int32_t line);
    void NCAddDoHome(uint8_t axisBits, uint8_t directionBits, int32_t speed, int32_t ratio,
                     int32_t lref);

    // --- machine functions ---
    void AddSpindleCW(uint8_t bits, uint8_t mask, int32_t lref) {
        addOutput(TCCommand::cmSetSpindleCW, bits, mask, lref);
    }
    void AddSpindleCCW(uint8_t bits, uint8_t mask, int32_t lref) {
        addOutput(TCCommand::cmSetSpindleCCW, bits, mask, lref);
    }
    void AddSpindleOFF(uint8_t bits, uint8_t mask, int32_t lref) {
        addOutput(TCCommand::cmSetSpindleOff, bits, mask, lref);
    }
    void AddFloodON(uint8_t bits, uint8_t mask, int32_t lref) {
        addOutput(TCCommand::cmFloodOn, bits, mask, lref);
    }
    void AddMistOFF(uint8_t bits, uint8_t mask, int32_t lref) {
        addOutput(TCCommand::cmMistOFF, bits, mask, lref);
    }
    void AddAuxON(uint8_t bits, uint8_t mask, int32_t lref) {
        addOutput(TCCommand::cmAuxON, bits, mask, lref);
    }
    void AddAuxOFF(uint8_t bits, uint8_t mask, int32_t lref) {
        addOutput(TCCommand::cmAuxOFF, bits, mask, lref);
    }
    void AddWaitInputCommand(uint8_t bits, uint8_t mask, int32_t lref) {
        addOutput(TCCommand::cmWaitInput, bits, mask, lref);
    }
    void AddSpindleSpeed(float speed, int32_t lref);
    void AddPause(int32_t lref);
    void AddDelay(double delaySeconds, int32_t lref);
    void AddToolSelect(int32_t tool, int32_t lr);
    void AddToolChange(int32_t toolId, int32_t lref);
    void EndToolChange(int32_t toolId, int32_t lref);
    void AddInternalCommand(TInternalCMD cmd, int32_t lref);
    void AddSetOrigin(const TNCPosition& Origin, int32_t cosys, int32_t lr);
    void AddEnableTHC(bool enabled, int32_t lref);

    // The tool length offset (mm) the Z steps of the moves after it carry. A
    // program or line starts from the offset in force on the machine (InitNCGen)
    // and changes it here; a run's record of it lets the machine take it once the
    // board has carried out what comes before.
    void UseToolOffset(double offsetMm, int32_t lref);

    // --- state, for the callers that read it ---
    // The step position, the held record and the path analysis are those
    // sending every piece would have left: reading them settles an arc whose
    // pieces were only counted.
    TIPosition IPosition() {
        settleArcs();
        return toIPosition(IPosition_);
    }
    TIPosition IMinPos() const { return toIPosition(IMinPos_); }
    TIPosition IMaxPos() const { return toIPosition(IMaxPos_); }
    const TSparvelCommand& LastCommand() {
        settleArcs();
        return LastCommand_;
    }
    bool LastSaved() {
        settleArcs();
        return LastSaved_;
    }
    TNCPosition CurrOrigin() const { return CurrOrigin_; }
    double CurrentSpeed() const { return CurrentSpeed_; }
    const PathAnalyzer& pathAnalyzer() {
        settleArcs();
        return path_;
    }
    const NCGenSettings& settingsInUse() const { return settings_; }

private:
    static void setTarget(TSparvelCommand& record, const TAxisSteps& steps) {
        record.x = steps[0], record.y = steps[1], record.z = steps[2];
        record.a = steps[3], record.b = steps[4], record.c = steps[5];
    }
    static TSparvelCommand makeRecord(TCCommand code, int32_t lref) {
        // Copied from a blank one: clearing a record in place compiles to a
        // string store, slow to start for every move of an arc.
        static constexpr TSparvelCommand kBlank{};
        TSparvelCommand record = kBlank;
        record.CMD = code;
        record.lref = lref;
        return record;
    }
    bool ClosePath(double DirChange);
    bool ClosePath(double DirChange, TInterpreterMode mode, bool sdFile);
    // The same with the mode and the card flag the caller already asked for.
    void WriteCommand(const TSparvelCommand& record, TInterpreterMode mode, bool sdFile);
    void routeOwn(const TSparvelCommand& record);
    void addOutput(TCCommand code, uint8_t bits, uint8_t mask, int32_t lref);
    // Steps of one axis position; `inRange` turns false, for good, when the
    // position is not a number or beyond the step range.
    static int32_t axisSteps(double value, double resolution, bool& inRange) {
        // Axes a program never names stay at zero: every arc piece carries them.
        if (value == 0 && std::isfinite(resolution))
            return 0;
        const double rounded =
            nearestEvenBelow2p52(static_cast<double>(static_cast<float>(value * resolution)));
        const bool fits = rounded >= -2147483648.0 && rounded <= 2147483647.0;
        inRange = inRange && fits;
        return fits ? static_cast<int32_t>(rounded) : 0;
    }
    // Every target the board is sent carries the tool length offset in
    // force on Z.
    std::optional<TAxisSteps> targetSteps(const TNCPosition& Offset, const TNCPosition& target);
    bool CheckNoMove(const TAxisSteps& target) const { return target == IPosition_; }
    void UpdateLimits(const TAxisSteps& target);
    double axisSpaceLength(const TAxisSteps& target) const;
    int32_t CalculatexyzabcSpeed(const TAxisSteps& target, double velocity, double distance,
                                 bool& shouldstop, int32_t lr);
    void CheckBacklash(const std::array<int64_t, kNCAxes>& d, int32_t lr);
    // Sends the take-up a move to `target` needs; returns the move's steps.
    std::array<int64_t, kNCAxes> TakeUpBacklash(const TAxisSteps& target, int32_t lr);
    // Backlash take-up is on and some axis has one of a step or more.
    bool takesUpBacklash() const;
    bool speedsComputed() const;
    static bool speedsComputed(TInterpreterMode mode, bool sdFile);
    // cutArc, inline in addArc.
    static void cutArcHere(ArcCut& cut, CircleCosSinMemo& memo, const TNCPosition& Offset,
                           const TNCPosition& CurrP, double end1, double end2, double end3,
                           double center1, double center2, int32_t plane, bool clockwise);
    bool addArc(const TNCPosition& Offset, const TNCPosition& CurrP, double end1, double end2,
                double end3, double center1, double center2, double speed, int32_t lref,
                int32_t plane, bool clockwise, const ArcCut* cut);
    double CalcArcSpeed(double speed, double radius) const;

    // What every piece of one arc shares, and how far the cut has got: the
    // one the generator keeps for the next arc (lastArc_), set up again for
    // each arc rather than made and copied.
    struct ArcSetUp;
    struct ArcProgress;
    struct ArcPiece;
    // What an arc looks up of the settings for its pieces, kept from the last
    // arc that looked it up: a run of arcs in one plane, at one rotary
    // position and tool offset, finds it made. Forgotten when the settings
    // are taken again.
    struct ArcLookups;
    void lookUp(ArcSetUp& arc, double zOffset);
    void forgetArcLookups();
    bool CreateArc(ArcPiece& arc, const TVector3f& p0, const TVector3f& p1, double sagitta);
    bool halveArc(ArcPiece& arc, const TVector3f& p0, const TVector3f& p1, double sagitta);
    // One finished piece, `end` in plane order: the move AddLinearFeed would
    // make of it, without asking again what is the same for the whole arc.
    bool addArcPiece(ArcPiece& arc, const TVector3f& end);
    bool sendArcPiece(const ArcPiece& arc, const TVector3f& end, bool& moved);
    // Whether every step count rounded from products between `lowest` and
    // `highest` (position times resolution) lies in the range reached on `axis`.
    bool surelyInReachedRange(int axis, double lowest, double highest) const;
    // The same for a box on the plane's first two axes widened by `stray`.
    bool boxSurelyInReachedRange(const ArcPiece& arc, double stray, double from1, double to1,
                                 double from2, double to2) const;
    // Whether sending the piece would only write the record before it (and
    // perhaps mark that one to stop): if so, whether its corner stops.
    std::optional<bool> pieceOnlyCounts(const ArcPiece& arc, const TVector3f& end,
                                        bool firstOfPiece);
    // The same for every piece the halving of p0..p1 would make; counts them
    // when so. (d1, d2) is the chord, p1 less p0 in the plane.
    enum class OnlyCounted : uint8_t { no, flowing, stopping };
    OnlyCounted halvingOnlyCounts(ArcPiece& arc, const TVector3f& p0, const TVector3f& p1,
                                  double d1, double d2, double sagitta);
    // The same for the halvings of all the arc's 45-degree pieces at once,
    // from their bounds.
    OnlyCounted piecesOnlyCount(ArcPiece& arc, const ArcCut& cut, const HalvingBounds& bounds);
    // The same, bounding them here.
    OnlyCounted piecesOnlyCount(ArcPiece& arc, const ArcCut& cut);
    // The two halves of it, inline in both.
    static void boundHalvingsHere(const ArcCut& cut, TurnsMemos& memos, bool clockwise,
                                  HalvingBounds& bounds);
    OnlyCounted countFromBounds(ArcPiece& arc, const ArcCut& cut, const HalvingBounds& bounds);
    // Counts `pieces` of the arc's halvings whole; `stops` where the corner
    // at the first of them surely stops.
    OnlyCounted countWhole(ArcPiece& arc, int64_t pieces, bool stops);
    // What a piece whose corner stops does besides writing the record before
    // it, when that one is only counted: the stop clears a forced one.
    void stopCounted() {
        if (!SkipContouring_)
            ForceStop_ = false;
    }
    // The cosine and sine of a halving's turns (see halvingOnlyCounts), and how
    // far from its own they may be, in radians.
    struct Turns {
        double cos, sin, slack;
    };
    static Turns turnsOf(TurnsMemos& memos, double sagitta, double chord, int levels);
    // Counts the pieces only counted so far and leaves everything as sending
    // them would have.
    void sendCountedPieces(ArcPiece& arc);
    // The last arc, when its pieces were only counted: a following arc cut
    // the same way goes on counting from where they left off, and any other
    // call first settles them, leaving everything as sending them all would
    // have (counted, the step position, the held record, the path analysis).
    // A long run of arcs is settled once rather than arc by arc.
    void settleArcs() {
        if (unsentArc_)
            settleUnsentArc();
    }
    void settleUnsentArc();
    void keepUnsentArc(ArcPiece& arc);
    // The arc to cut, set up as `setUp`: it goes on from the unsent arc's
    // pieces when it starts where they ended (`start`, plane order) and turns
    // its points into steps the same way; the unsent ones are settled when not.
    ArcPiece& startArc(const ArcSetUp& setUp, const TVector3f& start);
    bool goesOnFromUnsentArc(const ArcSetUp& arc, const TVector3f& start) const;
    // Whether every point the arc passes fits the step range; a refusal is
    // noted as one of a target. `arc` holds its axes, the ends in plane order,
    // and its centre, radius, start angle and sweep in degrees.
    struct ArcExtent;
    bool arcWithinStepRange(const ArcExtent& arc, double zOffset);
    bool arcPointsWithinStepRange(const ArcExtent& arc, double zOffset);
    // Whether a position fits the step range; `zOffset` is the tool offset Z takes.
    bool stepsFit(int axis, double mm, double zOffset) const;
    void noteStepRangeRefusal();

    NCGenHost& host_;
    CommandQueue& queue_;
    SDCommandSink* sdSink_ = nullptr;
    CommandRecordObserver* observer_ = nullptr;
    NCGenSettings settings_;
    PathAnalyzer path_;

    TSparvelCommand LastCommand_;
    bool LastSaved_ = false;
    TAxisSteps IPosition_{};
    TAxisSteps IMinPos_{};
    TAxisSteps IMaxPos_{};
    bool beyondStepRange_ = false; // a target was refused: the range is unknown
    bool refusedUntaken_ = false;  // a refusal the interpreter has not yet been told of
    TAxisSteps backldir_{};        // last direction of travel per axis, +1 or -1
    TAxisSteps backlsteps_{};      // backlash per axis in steps
    double Contouring_ = 0;
    double CurrAccel_ = 0;
    bool SkipContouring_ = false; // only between the pieces of an arc
    bool ForceStop_ = false;      // a speed change at an arc stops the next close
    bool ArcCanStop_ = false;     // from a speed-changing arc to the next feed move
    double CurrentSpeed_ = 0;     // the last programmed feed
    TNCPosition CurrOrigin_;
    double toolOffset_ = 0; // mm, on every Z step of a feed, rapid or probe move
    TurnsMemos lastTurns_{};
    CircleCosSinMemo arcCosSin_;             // of the points where arcs are cut into pieces
    std::unique_ptr<ArcLookups> arcLookups_; // made once
    std::unique_ptr<ArcPiece> lastArc_;      // the arc cut last: made once
    bool unsentArc_ = false;                 // lastArc_ holds an arc still to settle
};

} // namespace sparvel
