#pragma once
// The machine the toolpath benchmarks preview on: factory settings with travel
// limits wide enough that no benchmark program leaves them.

#include "config/config_snapshot.h"

#include <memory>

namespace sparvel::bench {

inline std::shared_ptr<const ConfigSnapshot> benchConfig() {
    auto config = std::make_shared<ConfigSnapshot>();
    for (auto& axis : config->Axis) {
        axis.MinLim = -10000;
        axis.MaxLim = 10000;
    }
    return config;
}

} // namespace sparvel::bench
