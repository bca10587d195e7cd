#include "platform/file_bytes.h"

#include "platform/large_blocks.h"

#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sparvel {
namespace {

std::string_view bytesOf(const FileBytes& file) { return {file.data.get(), file.size}; }

std::string patterned(size_t size) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + i * 7 % 26);
    return text;
}

TEST(FileBytes, AFileIsReadWholeUpToTheLargestSize) {
    test_support::TempFolder folder("file-bytes");
    // Around a large page, where the room changes kind, and small ones.
    for (const size_t size : {size_t{1}, size_t{4095}, kLargePageBytes / 4 * 3,
                              kLargePageBytes + 3, 3 * kLargePageBytes}) {
        SCOPED_TRACE(size);
        const std::string path = (folder.path() / "p.ngc").string();
        const std::string text = patterned(size);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;

        FileBytes file;
        ASSERT_EQ(readFileBytes(path, size, file), 0);
        EXPECT_EQ(bytesOf(file), text);
        EXPECT_GE(file.held, size);
        EXPECT_LT(file.held, size + kLargePageBytes);

        FileBytes kept;
        kept.size = 99;
        EXPECT_EQ(readFileBytes(path, size - 1, kept), EFBIG);
        EXPECT_EQ(kept.size, 99u);
    }
}

TEST(FileBytes, FoldersMissingFilesAndEmptyFiles) {
    test_support::TempFolder folder("file-bytes");
    FileBytes file;
    EXPECT_EQ(readFileBytes(folder.str(), 1000, file), EISDIR);
    EXPECT_EQ(readFileBytes((folder.path() / "missing").string(), 1000, file), ENOENT);
    const std::string empty = (folder.path() / "empty").string();
    std::ofstream{empty};
    ASSERT_EQ(readFileBytes(empty, 1000, file), 0);
    EXPECT_EQ(file.size, 0u);
    EXPECT_EQ(file.data, nullptr);
}

TEST(FileBytes, APipeIsReadAsItComesAndOneWithoutAWriterIsEmpty) {
    test_support::TempFolder folder("file-bytes");
    const std::string fifo = (folder.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // No writer at all: nothing to wait for.
    FileBytes file;
    ASSERT_EQ(readFileBytes(fifo, 1 << 20, file), 0);
    EXPECT_EQ(file.size, 0u);

    // A writer with more than the first room holds, in pieces. Its end is
    // opened for reading and writing, which never waits, so it is open before
    // the reader comes; the reader then reads until it is closed.
    const std::string text = patterned(300000);
    const int fd = ::open(fifo.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    std::thread writer([&] {
        for (size_t at = 0; at < text.size();) {
            const ssize_t n = ::write(fd, text.data() + at, std::min<size_t>(4096, text.size() - at));
            if (n <= 0)
                break;
            at += static_cast<size_t>(n);
        }
        ::close(fd);
    });
    FileBytes piped;
    EXPECT_EQ(readFileBytes(fifo, 1 << 20, piped), 0);
    writer.join();
    EXPECT_EQ(bytesOf(piped), text);
}

} // namespace
} // namespace sparvel
