#pragma once
// The state of the 3D scan, as the main window keeps it in ScannerStatus.

#include <cstdint>

namespace sparvel {

enum class TScannerStatus : uint8_t { scsIdle = 0, scsPreparing = 1, scsScanning = 2 };

} // namespace sparvel
