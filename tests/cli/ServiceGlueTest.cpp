// What the keeper takes from its service manager: the journal is stderr only
// when JOURNAL_STREAM names the very file stderr is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "ServiceGlue.h"

namespace {

std::string StreamOf(int fd) {
    struct stat st {};
    fstat(fd, &st);
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

TEST(ServiceGlue, JournalIsStderrOnlyWhenItsDeviceAndInodeMatch) {
    int journal[2], other[2];
    ASSERT_EQ(pipe(journal), 0);
    ASSERT_EQ(pipe(other), 0);
    const std::string stream = StreamOf(journal[1]);
    struct Case {
        std::string value;
        int fd;
        bool journal;
    } cases[] = {
        {stream, journal[1], true},
        {stream, other[1], false}, // set, but stderr went elsewhere
        {"", journal[1], false},
        {stream + "x", journal[1], false},
        {stream.substr(0, stream.find(':')), journal[1], false},
        {"0:" + stream.substr(stream.find(':') + 1), journal[1], false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zrctl::StreamIsJournal(c.value.c_str(), c.fd), c.journal) << c.value;
    EXPECT_FALSE(zrctl::StreamIsJournal(nullptr, journal[1]));
    for (int fd : {journal[0], journal[1], other[0], other[1]})
        close(fd);
}

} // namespace
