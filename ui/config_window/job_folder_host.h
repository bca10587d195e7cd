#pragma once
// The CAM job folder as the configuration window sets it: the folder in use,
// and the exchange started, moved or turned off. A folder chosen is kept in
// the settings at once. Every call is on the main thread.

#include <string>

namespace sparvel {

class JobFolderHost {
public:
    virtual ~JobFolderHost() = default;

    // Empty while the exchange is off.
    virtual std::string Vant3DFileFolder() = 0;
    // Starts the exchange with the folder of the settings (once, at creation).
    virtual void InitVant3DJob() = 0;
    virtual void ChangeVant3DJobFolder(const std::string& folder) = 0;
    virtual void DisableVant3DJob() = 0;
};

} // namespace sparvel
