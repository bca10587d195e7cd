#pragma once
// The interpreter's numbered parameters as the configuration's offsets see
// them: the one place the work offsets are kept.

#include "config/offsets.h"
#include "run/front_end.h"

namespace sparvel {

class FrontEndParameters final : public InterpreterParameters {
public:
    explicit FrontEndParameters(InterpreterFrontEnd& frontEnd) : frontEnd_(frontEnd) {}

    double GetRS274Parameter(int index) override { return frontEnd_.GetRS274Parameter(index); }
    void SetRS274Parameter(int index, double value) override {
        frontEnd_.SetRS274Parameter(index, value);
    }
    int GetOriginIndex() override { return frontEnd_.GetOriginIndex(); }
    bool SaveParameterFile() override { return frontEnd_.SaveParameterFile(); }

private:
    InterpreterFrontEnd& frontEnd_;
};

} // namespace sparvel
