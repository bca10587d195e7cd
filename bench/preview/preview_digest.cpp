// Digests of a program's whole preview, for proving that a change to the
// command generator or the toolpath leaves what a preview builds alone:
//   COUNTED   the records the generator produced or only counted, as the
//             window's preview (nobody watching the records) counts them
//   RECORDS   the count and a digest of every record, each made and watched
//             (run with --records; COUNTED is then the same count again)
//   NODES     a digest of every node of every tool's line sets and contour
//   OBJECTS   a digest of every object's kind, line, nodes, distance, feed
//             and end positions
// followed by the toolpath summary. Compare the output before and after.
// Usage: preview_digest FILE [--records]

#include "bench/support/bench_config.h"
#include "bench/support/preview_run.h"
#include "interpreter/canon.h"
#include "interpreter/program_text.h"
#include "toolpath/model/preview_session.h"
#include "toolpath/model/toolpath_summary.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace sparvel;

// FNV-1a over bytes, 64 bits.
struct Digest {
    uint64_t h = 0xcbf29ce484222325ULL;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 0x100000001b3ULL;
    }
    template <class T> void add(const T& v) { bytes(&v, sizeof v); }
    void add(const TVector3f& p) { add(p.x), add(p.y), add(p.z); }
    void add(const TNCPosition& p) { add(p.x), add(p.y), add(p.z), add(p.a), add(p.b), add(p.c); }
};

// Every field of a record one by one, so no padding enters the digest.
class RecordDigest : public CommandRecordObserver {
public:
    void commandProduced(const TSparvelCommand& r) override {
        ++count;
        d.add(static_cast<int>(r.CMD));
        d.add(r.speed), d.add(r.fspeed), d.add(r.stop), d.add(r.lref), d.add(r.accel);
        d.add(r.bits), d.add(r.mask), d.add(r.probedir), d.add(r.maxis), d.add(r.toolID);
        d.add(static_cast<int>(r.ICmd)), d.add(r.toolOffset), d.add(r.Origin), d.add(r.CoSys);
        d.add(r.AxisFlags);
        d.add(r.x), d.add(r.y), d.add(r.z), d.add(r.a), d.add(r.b), d.add(r.c);
    }
    Digest d;
    long long count = 0;
};

void addSet(Digest& d, const LineSet& set) {
    d.add(set.nodeCount());
    for (int32_t i = 0; i < set.nodeCount(); ++i)
        d.add(set.node(i));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: preview_digest FILE [--records]\n");
        return 2;
    }
    const bool watch = argc > 2 && std::strcmp(argv[2], "--records") == 0;
    interp::ProgramText program;
    std::string reason;
    if (!interp::ProgramText::fromFile(argv[1], program, reason)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], reason.c_str());
        return 2;
    }
    interp::Canon canon;
    canon.setProgramFolder("/nonexistent-sparvel-bench/");
    canon.setInterpreterMode(interp::TInterpreterMode::imGraphic);
    PreviewSession session(canon, bench::benchConfig());
    RecordDigest records;
    if (watch)
        session.generator().setRecordObserver(&records);
    const int32_t result = bench::interpretIntoPreview(canon, session, program);

    TGCodeLines& model = session.model();
    Digest nodes, objects;
    for (int32_t t = 0; t < model.ToolCount(); ++t) {
        const TGraphicTool& tool = *model.Tool(t);
        addSet(nodes, tool.Rapids());
        addSet(nodes, tool.LinearFeed());
        addSet(nodes, tool.ArcFeed());
        nodes.add(tool.ContourNodes().count());
        for (int32_t i = 0; i < tool.ContourNodes().count(); ++i)
            nodes.add(tool.ContourNodes().point(i));
    }
    for (int32_t i = 0; i < model.BlockCount(); ++i) {
        const TNCGraphObject o = model.Blocks(i);
        objects.add(static_cast<int>(o.OType())), objects.add(o.isArc()), objects.add(o.NCLine());
        objects.add(o.StartN()), objects.add(o.EndN()), objects.add(o.Distance());
        objects.add(o.FeedRate()), objects.add(o.GetFromPosition()), objects.add(o.GetToPosition());
    }
    std::printf("RESULT %d\nCOUNTED %d\n", result, session.commandsCounted);
    if (watch)
        std::printf("RECORDS %lld %016llx\n", records.count,
                    static_cast<unsigned long long>(records.d.h));
    std::printf("NODES %016llx\nOBJECTS %016llx\n", static_cast<unsigned long long>(nodes.h),
                static_cast<unsigned long long>(objects.h));
    const std::string summary = formatToolpathSummary(model);
    std::fwrite(summary.data(), 1, summary.size(), stdout);
    return 0;
}
