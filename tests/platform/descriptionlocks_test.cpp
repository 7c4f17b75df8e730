/*
 * Checks that file locks taken through DescriptionLocks belong to the process's open file as a
 * whole, rather than being lost whenever some descriptor of it closes. Lock and OpenForLibrary act
 * as the library, while forked children act as other programs: AnotherProcessCanLock probes a
 * range once, and ForeignWriteLock holds a byte until told to let go. The tests alternate between
 * both sides, since a lock's effect shows only from another process. They also cover the byte kept
 * read-locked by file name ending, and the question whether a path's file is open.
 */
#include "platform/descriptionlocks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

// A byte range with its lock type, in fcntl's terms: a length of 0 reaches to the end of the file,
// however far it grows.
struct Range {
    short type;
    off_t start;
    off_t length;
};

// Whether another process can take a classic lock of the range on its own descriptor, as
// another program would.
bool AnotherProcessCanLock(const std::string& path, Range range) {
    // Classic locks of one process never conflict with each other, so the probe needs a child. Its
    // exit drops whatever it took, so a probe leaves no lock behind, and _exit keeps it from
    // running the test program's own exit work.
    pid_t child = ::fork();
    // A failed fork, open or wait gives false, the same as a refused lock.
    if (child < 0) return false;
    if (child == 0) {
        int fd = ::open(path.c_str(), O_RDWR);
        struct flock lock = {};
        lock.l_type = range.type;
        lock.l_whence = SEEK_SET;
        lock.l_start = range.start;
        lock.l_len = range.length;
        ::_exit(fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A lock request made as the library makes it, through DescriptionLocks::Fcntl.
int Lock(int fd, Range range, int command = F_SETLK) {
    struct flock lock = {};
    lock.l_type = range.type;
    lock.l_whence = SEEK_SET;
    lock.l_start = range.start;
    lock.l_len = range.length;
    return DescriptionLocks::Fcntl(fd, command, &lock);
}

// Another program that holds a classic write lock of one byte on its own descriptor until
// Release (or its end).
class ForeignWriteLock {
  public:
    // The child reports through holder_ whether it got the lock, then blocks reading release_. The
    // constructor waits for that report, so once it returns the lock is either in place or Held()
    // is false; no sleep is needed.
    ForeignWriteLock(const std::string& path, off_t byte) {
        if (::pipe(holder_) != 0 || ::pipe(release_) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            int own = ::open(path.c_str(), O_RDWR);
            struct flock lock = {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = byte;
            lock.l_len = 1;
            char done = ::fcntl(own, F_SETLK, &lock) == 0 ? 'y' : 'n';
            (void)!::write(holder_[1], &done, 1);
            (void)!::read(release_[0], &done, 1);
            ::_exit(0);
        }
        char done = 0;
        held_ = child_ > 0 && ::read(holder_[0], &done, 1) == 1 && done == 'y';
    }
    // Release comes first because it still needs the pipe to wake the child.
    ~ForeignWriteLock() {
        Release();
        for (int end : {holder_[0], holder_[1], release_[0], release_[1]}) {
            if (end >= 0) ::close(end);
        }
    }
    ForeignWriteLock(const ForeignWriteLock&) = delete;
    ForeignWriteLock& operator=(const ForeignWriteLock&) = delete;

    bool Held() const { return held_; }
    // Lets go of the lock; returns once the other program has ended.
    void Release() {
        // Makes a second call do nothing, so the destructor may follow an explicit Release.
        // Without it, waitpid on -1 would wait for any child of the test program.
        if (child_ <= 0) return;
        (void)!::write(release_[1], "x", 1);
        // The kernel drops the child's lock when it ends, so after this wait the caller can count
        // on the byte being free.
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = -1;
    }

  private:
    // -1 marks an end that was never opened, which the destructor skips.
    int holder_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t child_ = -1;
    bool held_ = false;
};

// Makes 512-byte files under the test root and opens them the library's way. Each test uses file
// names of its own, so no lock or kept byte carries over from one to another.
class DescriptionLocksTest : public ::testing::Test {
  protected:
    std::string NewFile(const std::string& name) {
        std::string path = testenv::Root() + "/" + name;
        EXPECT_TRUE(testenv::WriteFile(path, std::string(512, 'x')));
        return path;
    }
    int OpenForLibrary(const std::string& path) {
        return DescriptionLocks::Open(path.c_str(), O_RDWR | O_CLOEXEC, 0);
    }
};

TEST_F(DescriptionLocksTest, LocksOutliveAnotherDescriptorOfTheFileClosing) {
    const std::string path = NewFile("survives.db");
    const Range shared{F_RDLCK, 100, 10};
    const Range write{F_WRLCK, 100, 10};
    int fd = OpenForLibrary(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, Lock(fd, shared));
    EXPECT_FALSE(AnotherProcessCanLock(path, write));

    // What a file chooser does when it guesses the file's type.
    int other = ::open(path.c_str(), O_RDONLY);
    char head[16];
    ASSERT_EQ(16, ::read(other, head, sizeof head));
    ::close(other);
    EXPECT_FALSE(AnotherProcessCanLock(path, write)) << "the lock was dropped by another close";
    EXPECT_TRUE(AnotherProcessCanLock(path, shared)) << "read locks still share";

    // The same steps with a classic lock lose it: the reason for the description locks.
    int classic = ::open(path.c_str(), O_RDWR);
    // Bytes 300 to 309 lie clear of the 100 to 109 still locked through fd, so the two locks can't
    // be mistaken for each other.
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 300;
    lock.l_len = 10;
    ASSERT_EQ(0, ::fcntl(classic, F_SETLK, &lock));
    ::close(::open(path.c_str(), O_RDONLY));
    // Closing any descriptor of a file drops all classic locks the process has on it, so the range
    // is free although classic itself is still open.
    EXPECT_TRUE(AnotherProcessCanLock(path, {F_WRLCK, 300, 10}));
    ::close(classic);

    DescriptionLocks::Close(fd);
    EXPECT_TRUE(AnotherProcessCanLock(path, write));
}

TEST_F(DescriptionLocksTest, TheLibrarysDescriptorsShareOneLockStateUntilTheLastCloses) {
    const std::string path = NewFile("shared.db");
    const Range write{F_WRLCK, 40, 1};
    int first = OpenForLibrary(path);
    int second = OpenForLibrary(path);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);

    // Taken through one descriptor, raised and let go through the other, as the library's
    // connections of one process do with process-owned locks.
    ASSERT_EQ(0, Lock(first, {F_RDLCK, 40, 1}));
    // With a separate lock owner for each descriptor, the read lock taken through first would
    // block this write lock.
    ASSERT_EQ(0, Lock(second, write)) << "the process must not conflict with itself";
    EXPECT_FALSE(AnotherProcessCanLock(path, {F_RDLCK, 40, 1}));
    ASSERT_EQ(0, Lock(second, {F_UNLCK, 40, 1}));
    EXPECT_TRUE(AnotherProcessCanLock(path, write));

    // Taken through second, which is then closed first: the lock must hang on the file being open,
    // not on the descriptor that asked for it.
    ASSERT_EQ(0, Lock(second, {F_RDLCK, 40, 1}));
    DescriptionLocks::Close(second);
    EXPECT_FALSE(AnotherProcessCanLock(path, write)) << "one descriptor of the file is open";
    DescriptionLocks::Close(first);
    EXPECT_TRUE(AnotherProcessCanLock(path, write)) << "the last close lets go";
}

TEST_F(DescriptionLocksTest, AnotherProgramsLockIsRefusedAndReported) {
    const std::string path = NewFile("other.db");
    int fd = OpenForLibrary(path);
    ASSERT_GE(fd, 0);
    ForeignWriteLock other(path, 7);
    ASSERT_TRUE(other.Held());

    EXPECT_EQ(-1, Lock(fd, {F_RDLCK, 7, 1}));
    // POSIX allows either number for a lock that is refused.
    EXPECT_TRUE(errno == EAGAIN || errno == EACCES) << errno;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 16;
    // F_GETLK overwrites the probe with the lock in its way. The request covers bytes 0 to 15, so
    // a start of 7 can only come from the other program's lock; with nothing in the way the type
    // would be F_UNLCK.
    ASSERT_EQ(0, DescriptionLocks::Fcntl(fd, F_GETLK, &probe));
    EXPECT_EQ(F_WRLCK, probe.l_type);
    EXPECT_EQ(7, probe.l_start);

    other.Release();
    EXPECT_EQ(0, Lock(fd, {F_RDLCK, 7, 1}));
    DescriptionLocks::Close(fd);
}

TEST_F(DescriptionLocksTest, KeptByteStaysReadLockedWhileTheFileIsOpen) {
    // The ending is registered before the file is opened, because the byte is expected to be
    // locked as soon as Open returns.
    DescriptionLocks::KeepReadLock(".kept", 120);
    const std::string path = NewFile("index.kept");
    const Range keptWrite{F_WRLCK, 120, 1};
    int fd = OpenForLibrary(path);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(DescriptionLocks::HoldsKeptReadLock(fd));
    EXPECT_FALSE(AnotherProcessCanLock(path, keptWrite));
    EXPECT_TRUE(AnotherProcessCanLock(path, {F_RDLCK, 120, 1})) << "readers are let in";

    // The library's own write lock over the byte ends as the read lock, its neighbours free.
    ASSERT_EQ(0, Lock(fd, {F_WRLCK, 118, 4}));
    EXPECT_FALSE(AnotherProcessCanLock(path, {F_RDLCK, 120, 1}));
    ASSERT_EQ(0, Lock(fd, {F_UNLCK, 118, 4}));
    EXPECT_TRUE(AnotherProcessCanLock(path, {F_WRLCK, 118, 2}));
    EXPECT_TRUE(AnotherProcessCanLock(path, {F_WRLCK, 121, 1}));
    EXPECT_FALSE(AnotherProcessCanLock(path, keptWrite));
    // Start 0 with length 0 covers the whole file, the kept byte included.
    ASSERT_EQ(0, Lock(fd, {F_UNLCK, 0, 0}));
    EXPECT_FALSE(AnotherProcessCanLock(path, keptWrite)) << "an unlock to the end keeps it too";

    // Another file of the same folder has nothing kept.
    const std::string plain = NewFile("index.other");
    int other = OpenForLibrary(plain);
    EXPECT_FALSE(DescriptionLocks::HoldsKeptReadLock(other));
    EXPECT_TRUE(AnotherProcessCanLock(plain, keptWrite));
    DescriptionLocks::Close(other);

    DescriptionLocks::Close(fd);
    EXPECT_TRUE(AnotherProcessCanLock(path, keptWrite));
}

TEST_F(DescriptionLocksTest, KeptByteHeldByAnotherProgramIsTakenOnceItLetsGo) {
    DescriptionLocks::KeepReadLock(".late", 120);
    const std::string path = NewFile("index.late");
    // Must be in place before the library opens the file, so that Open finds byte 120 taken. The
    // open itself still succeeds, only without the kept lock.
    ForeignWriteLock other(path, 120);
    ASSERT_TRUE(other.Held());

    int fd = OpenForLibrary(path);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(DescriptionLocks::HoldsKeptReadLock(fd)) << "the other program writes";
    other.Release();

    // The library's next lock call takes the byte.
    ASSERT_EQ(0, Lock(fd, {F_RDLCK, 128, 1}));
    EXPECT_TRUE(DescriptionLocks::HoldsKeptReadLock(fd));
    EXPECT_FALSE(AnotherProcessCanLock(path, {F_WRLCK, 120, 1}));
    DescriptionLocks::Close(fd);
}

// The answer goes by the file now found at the path, not by the name used at opening. After the
// rename the name leads to a different file, so it is false although fd is still open.
TEST_F(DescriptionLocksTest, TellsWhetherTheFileAtAPathIsOneTheLibraryHasOpen) {
    const std::string path = NewFile("held.db");
    EXPECT_FALSE(DescriptionLocks::HasOpen(path)) << "opened by no one yet";
    int fd = OpenForLibrary(path);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(DescriptionLocks::HasOpen(path));

    // Another file moved over the name: the library still holds the one it opened.
    const std::string other = NewFile("held.db.new");
    ASSERT_EQ(0, ::rename(other.c_str(), path.c_str()));
    EXPECT_FALSE(DescriptionLocks::HasOpen(path));
    ASSERT_EQ(0, ::unlink(path.c_str()));
    EXPECT_FALSE(DescriptionLocks::HasOpen(path)) << "nothing at the path";

    DescriptionLocks::Close(fd);
    const std::string closed = NewFile("closed.db");
    // Opened and closed at once, so that only a leftover record of the file could make the next
    // answer true.
    DescriptionLocks::Close(OpenForLibrary(closed));
    EXPECT_FALSE(DescriptionLocks::HasOpen(closed)) << "the library let go of it";
}

TEST_F(DescriptionLocksTest, OtherCommandsPassThrough) {
    const std::string path = NewFile("plain.db");
    int fd = OpenForLibrary(path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FD_CLOEXEC, DescriptionLocks::Fcntl(fd, F_GETFD) & FD_CLOEXEC);
    // This command takes an int where the lock commands take a pointer, so the wrapper has to pass
    // both kinds of argument on.
    ASSERT_EQ(0, DescriptionLocks::Fcntl(fd, F_SETFD, 0));
    EXPECT_EQ(0, DescriptionLocks::Fcntl(fd, F_GETFD) & FD_CLOEXEC);
    EXPECT_EQ(O_RDWR, DescriptionLocks::Fcntl(fd, F_GETFL) & O_ACCMODE);
    EXPECT_EQ(0, DescriptionLocks::Close(fd));
    // The number is no longer open, so the second close must report the system's own failure, with
    // errno still intact for the next line.
    EXPECT_EQ(-1, DescriptionLocks::Close(fd));
    EXPECT_EQ(EBADF, errno);
}

}  // namespace
