#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/base/file_descriptor.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace platform {
namespace {

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(FileDescriptorTest, ClosesWhenItGoes) {
    int fd = -1;
    {
        FileDescriptor owned(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        fd = owned.get();
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(isOpen(fd));
    }
    EXPECT_FALSE(isOpen(fd));
}

TEST(FileDescriptorTest, AnEarlyCloseIsNotRepeatedWhenItGoes) {
    int reused = -1;
    {
        FileDescriptor first(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        const int number = first.get();
        ASSERT_GE(number, 0);
        EXPECT_TRUE(first.close());
        // open() hands out the lowest free number, so the next file gets the same one.
        reused = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(reused, number);
    }
    EXPECT_TRUE(isOpen(reused)) << "the closed descriptor was closed again";
    ::close(reused);
}

TEST(WriteAllTest, WritesEveryByteOrReportsTheErrno) {
    TemporaryFolder folder;
    const auto path = folder.path() / "bytes";
    const std::string bytes(200000, 'q');
    {
        FileDescriptor out(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        ASSERT_GE(out.get(), 0);
        EXPECT_TRUE(writeAll(out.get(), bytes));
    }
    EXPECT_EQ(readFile(path), bytes);

    FileDescriptor readOnly(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(readOnly.get(), 0);
    EXPECT_FALSE(writeAll(readOnly.get(), "x"));
    EXPECT_EQ(lastError(), std::make_error_code(std::errc::bad_file_descriptor));
}

}  // namespace
}  // namespace platform
