/*
 * Writes the SD program to a hidden file beside the target and renames it into place only after
 * the writer has closed it and fsync has succeeded. The constructor opens the file and writes its
 * first block, add streams records, and commit finishes the file. The destructor discards the
 * hidden file unless commit succeeded.
 */
#include "spv_output.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace sparvel::ngctrace {

namespace fs = std::filesystem;

namespace {

std::system_error writeError(const std::error_code& code, const std::string& path) {
    return std::system_error(code, "cannot write " + path);
}

std::string hiddenNameBeside(const std::string& path) {
    const fs::path target(path);
    // For "out.spv" and pid 1234 this gives ".out.spv.tmp1234" in the same folder, so the later
    // rename stays on one filesystem.
    const std::string name = "." + target.filename().string() + ".tmp" + std::to_string(::getpid());
    return (target.parent_path() / name).string();
}

// The closed file's blocks on the disk before it takes its name.
std::error_code syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {errno, std::generic_category()};
    std::error_code code;
    if (::fsync(fd) != 0)
        code = {errno, std::generic_category()};
    ::close(fd);
    return code;
}

} // namespace

SpvOutput::SpvOutput(std::string path, double spindleSpeedMax) : path_(std::move(path)) {
    std::error_code ec;
    // The error code is ignored: if the check itself fails, the path is not treated as a
    // directory.
    if (fs::is_directory(path_, ec))
        throw writeError(std::make_error_code(std::errc::is_a_directory), path_);
    // A path ending in a separator has an empty filename.
    if (path_.empty() || fs::path(path_).filename().empty())
        throw writeError(std::make_error_code(std::errc::invalid_argument), path_);
    temp_ = hiddenNameBeside(path_);
    try {
        writer_.InitSDOutputFile(temp_, spindleSpeedMax);
    } catch (const std::system_error& e) {
        discard();
        // The rethrown error names the target, not the hidden file.
        throw writeError(e.code(), path_);
    }
}

SpvOutput::~SpvOutput() {
    if (!committed_)
        discard();
}

void SpvOutput::commit() {
    std::error_code code;
    try {
        writer_.CloseSDFile();
    } catch (const std::system_error& e) {
        code = e.code();
    }
    // Each step runs only if every earlier step succeeded, and code keeps the first failure.
    if (!code)
        code = syncFile(temp_);
    // On POSIX, rename replaces an existing target in a single step.
    if (!code)
        fs::rename(temp_, path_, code);
    if (code) {
        discard();
        throw writeError(code, path_);
    }
    // Set only after the rename, so the destructor skips discard.
    committed_ = true;
}

void SpvOutput::discard() noexcept {
    try {
        // May close a second time after commit failed on close; errors are swallowed because
        // discard is noexcept.
        writer_.CloseSDFile();
    } catch (...) {
        // The file goes anyway.
    }
    std::error_code ignored;
    fs::remove(temp_, ignored);
}

} // namespace sparvel::ngctrace
