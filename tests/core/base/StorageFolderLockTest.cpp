// The storage folder lock: a second taker waits and gives up, Stop ends the
// wait, letting go (or the holder's death) frees the folder at once, and no
// lock file stays behind.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "base/StorageFolderLock.h"
#include "support/ScratchDir.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Outcome = StorageFolderLock::Outcome;

// TryTake answers Busy at once while another object holds the folder. Take, bounded at 300 ms,
// calls the busy callback exactly once, then gives up without the lock.
TEST(StorageFolderLock, ASecondTakerWaitsSaysSoOnceAndGivesUp) {
    test::ScratchDir dir;
    StorageFolderLock first;
    ASSERT_EQ(first.TryTake(dir.folder()), Outcome::Taken);

    StorageFolderLock second;
    EXPECT_EQ(second.TryTake(dir.folder()), Outcome::Busy);
    int told = 0;
    EXPECT_EQ(second.Take(
                  dir.folder(), 300ms, nullptr, [&] { ++told; }, 20ms),
              Outcome::Busy);
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(first.held());
}

TEST(StorageFolderLock, TheWaitEndsWhenTheHolderLetsGo) {
    test::ScratchDir dir;
    // The first lock lives on the heap so the other thread can destroy it, which lets go of the
    // folder.
    auto first = std::make_unique<StorageFolderLock>();
    ASSERT_EQ(first->TryTake(dir.folder()), Outcome::Taken);
    std::thread holder([&] {
        std::this_thread::sleep_for(200ms);
        first.reset();
    });
    StorageFolderLock second;
    // Without a bound: only the release ends this wait.
    EXPECT_EQ(second.Take(dir.folder(), -1ms, nullptr, {}, 20ms), Outcome::Taken);
    holder.join();
    EXPECT_TRUE(second.held());
}

TEST(StorageFolderLock, StopEndsTheWait) {
    test::ScratchDir dir;
    StorageFolderLock first;
    ASSERT_EQ(first.TryTake(dir.folder()), Outcome::Taken);
    // With no time bound, setting this flag after 150 ms is the only way out of Take, which
    // returns Stopped without the lock.
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(150ms);
        stop = true;
    });
    StorageFolderLock second;
    EXPECT_EQ(second.Take(dir.folder(), -1ms, &stop, {}, 20ms), Outcome::Stopped);
    stopper.join();
    EXPECT_FALSE(second.held());
}

TEST(StorageFolderLock, LettingGoFreesTheFolderAndLeavesNoFile) {
    test::ScratchDir dir;
    // The lock file lies in the locked folder under a hidden name. Both destroying the lock and
    // Release remove it, leaving the folder empty.
    const fs::path lockFile = StorageFolderLock::LockFilePath(dir.folder());
    {
        StorageFolderLock lock;
        ASSERT_EQ(lock.TryTake(dir.folder()), Outcome::Taken);
        EXPECT_TRUE(fs::exists(lockFile));
        EXPECT_EQ(lockFile.filename().string().front(), '.');  // hidden
    }
    EXPECT_FALSE(fs::exists(lockFile));
    StorageFolderLock again;
    EXPECT_EQ(again.TryTake(dir.folder()), Outcome::Taken);
    again.Release();
    EXPECT_FALSE(fs::exists(lockFile));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(StorageFolderLock, ADeadHoldersLockIsFreeAndItsFileIsTakenOver) {
    test::ScratchDir dir;
    // The pipe makes the parent wait until the child reports it took the lock, so the Busy check
    // cannot run before the child holds it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StorageFolderLock held;
        const char taken = held.TryTake(dir.folder()) == Outcome::Taken ? 'y' : 'n';
        (void)!::write(ready[1], &taken, 1);
        for (;;) ::pause();  // killed by the test, holding the lock
    }
    ::close(ready[1]);
    char taken = 0;
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(taken, 'y');

    StorageFolderLock waiting;
    EXPECT_EQ(waiting.TryTake(dir.folder()), Outcome::Busy);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The killed run could not remove its file; the next run takes it over.
    EXPECT_TRUE(fs::exists(StorageFolderLock::LockFilePath(dir.folder())));
    // The child's stale file is still there, yet Take succeeds within 2 s, and Release then
    // removes the file.
    EXPECT_EQ(waiting.Take(dir.folder(), 2s, nullptr, {}, 20ms), Outcome::Taken);
    waiting.Release();
    EXPECT_FALSE(fs::exists(StorageFolderLock::LockFilePath(dir.folder())));
}

TEST(StorageFolderLock, AFolderThatCannotHoldALockFileSaysSo) {
    test::ScratchDir dir;
    StorageFolderLock lock;
    // A folder that does not exist cannot hold the lock file, which gives Unavailable, not Busy.
    EXPECT_EQ(lock.TryTake((dir.path() / "missing").string()), Outcome::Unavailable);
    EXPECT_FALSE(lock.held());
}

}  // namespace
}  // namespace tv
