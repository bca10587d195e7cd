/*
 * Writes one compile's command records to a hidden file beside the target. compileToSdProgram
 * opens a writer on that file, and CardCompileScope routes the generator's records to it through
 * WriterSink while the compile runs. The writer is then closed and the file renamed into place
 * only on success. HiddenFile removes the file on every path that does not reach keep.
 */
#include "ui/sd/card_program_compile.h"

#include "machine/sd_program_writer.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace sparvel {

namespace fs = std::filesystem;

std::string sdProgramNameFor(const std::string& programFile) {
    fs::path p(programFile);
    p.replace_extension(".spv");
    return p.string();
}

bool isSdProgramName(const std::string& programFile) {
    std::string ext = fs::path(programFile).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".SPV";
}

namespace {

class WriterSink final : public SDCommandSink {
public:
    explicit WriterSink(SdProgramWriter& w) : w_(w) {}
    void SaveCommandToFile(const TSparvelCommand& record) override { w_.SaveCommandToFile(record); }

private:
    SdProgramWriter& w_;
};

// Clears SaveToSDFile and unhooks the writer however the compile ends.
class CardCompileScope {
public:
    // Set in the constructor and undone in the destructor, so a throwing compile still clears the
    // flag and unhooks the sink.
    CardCompileScope(CardCompileContext& c, SDCommandSink& sink) : c_(c) {
        c_.generator.setSDCommandSink(&sink);
        c_.state.SaveToSDFile = true;
    }
    ~CardCompileScope() {
        c_.state.SaveToSDFile = false;
        c_.generator.setSDCommandSink(nullptr);
    }
    CardCompileScope(const CardCompileScope&) = delete;
    CardCompileScope& operator=(const CardCompileScope&) = delete;

private:
    CardCompileContext& c_;
};

// The hidden file, removed unless it took its name.
class HiddenFile {
public:
    explicit HiddenFile(const fs::path& target)
        : path_(target.parent_path() /
                ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()))) {}
    ~HiddenFile() {
        if (!kept_) {
            std::error_code ignored;
            fs::remove(path_, ignored);
        }
    }
    HiddenFile(const HiddenFile&) = delete;
    HiddenFile& operator=(const HiddenFile&) = delete;
    const fs::path& path() const { return path_; }
    void keep() { kept_ = true; }

private:
    fs::path path_;
    bool kept_ = false;
};

} // namespace

bool compileToSdProgram(CardCompileContext context, const std::string& spvPath,
                        const std::function<bool()>& compile, std::string& error) {
    HiddenFile hidden{fs::path(spvPath)};
    SdProgramWriter writer;
    try {
        writer.InitSDOutputFile(hidden.path().string(), context.config.snapshot()->SpindleSpeedMax);
    } catch (const std::system_error& e) {
        error = spvPath + ": " + e.code().message();
        return false;
    }
    WriterSink sink(writer);
    bool compiled = false;
    {
        CardCompileScope scope(context, sink);
        try {
            compiled = compile();
        } catch (...) {
            try {
                writer.CloseSDFile();
            } catch (...) {
                // The file goes anyway.
            }
            throw;
        }
    }
    std::error_code code;
    try {
        writer.CloseSDFile();
    } catch (const std::system_error& e) {
        code = e.code();
    }
    // A failed compile leaves error untouched. A close error is reported only when the compile
    // succeeded.
    if (!compiled)
        return false;
    if (!code)
        fs::rename(hidden.path(), spvPath, code);
    if (code) {
        error = spvPath + ": " + code.message();
        return false;
    }
    hidden.keep();
    return true;
}

} // namespace sparvel
