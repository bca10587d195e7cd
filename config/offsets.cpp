#include "offsets.h"

#include "platform/text_file.h"

#include "platform/scan_format.h"

namespace sparvel {

namespace {
constexpr int kHomeBase = 5161;
constexpr int kSecHomeBase = 5181;
constexpr int kG92Base = 5211;
constexpr int kActiveSystem = 5220;
constexpr int kSystemBase = 5221;
constexpr int kSystemStride = 20;

double* offsetField(ConfigSnapshot& s, int index) {
    auto inBlock = [index](int base) { return index >= base && index < base + kAxisCount; };
    if (inBlock(kHomeBase))
        return &s.HomeOffset[index - kHomeBase];
    if (inBlock(kSecHomeBase))
        return &s.SecHomeOffset[index - kSecHomeBase];
    if (inBlock(kG92Base))
        return &s.G92Offset[index - kG92Base];
    if (index >= kSystemBase && index < kSystemBase + kSystemStride * kCoordinateSystems) {
        int n = (index - kSystemBase) / kSystemStride;
        int axis = (index - kSystemBase) % kSystemStride;
        if (axis < kAxisCount)
            return &s.CSOffsetValues[n][axis];
    }
    return nullptr;
}
} // namespace

bool setOffsetParameter(ConfigSnapshot& s, int index, double value) {
    double* field = offsetField(s, index);
    if (!field)
        return false;
    *field = value;
    return true;
}

void readOffsets(ConfigSnapshot& s, std::string_view parameterFileText) {
    for (std::string_view line : splitLines(parameterFileText)) {
        int index = 0;
        double value = 0;
        if (DeFormat(line, "%d %lf", &index, &value) == 2)
            setOffsetParameter(s, index, value);
    }
}

std::vector<ParameterValue> offsetParameters(const ConfigSnapshot& s, int activeOriginIndex) {
    std::vector<ParameterValue> out;
    for (int i = 0; i < kAxisCount; ++i)
        out.push_back({kHomeBase + i, s.HomeOffset[i]});
    for (int i = 0; i < kAxisCount; ++i)
        out.push_back({kSecHomeBase + i, s.SecHomeOffset[i]});
    for (int i = 0; i < kAxisCount; ++i)
        out.push_back({kG92Base + i, s.G92Offset[i]});
    out.push_back({kActiveSystem, static_cast<double>(activeOriginIndex)});
    for (int n = 0; n < kCoordinateSystems; ++n)
        for (int i = 0; i < kAxisCount; ++i)
            out.push_back({kSystemBase + kSystemStride * n + i, s.CSOffsetValues[n][i]});
    return out;
}

} // namespace sparvel
