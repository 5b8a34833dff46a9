// Hostile files on the test disk and the FIFO guard. Test support.
#include "support/tHostileFiles.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace nQorTest {

namespace {

// Longer than any honest open takes, short enough for a test run.
const std::chrono::seconds kFifoPatience(5);

} // namespace

std::vector<tHostileKind> hostileKinds()
{
#ifdef _WIN32
    // Windows gets only the kinds that makeHostile can create there.
    return {kHostileFolder, kHostileHugeFile};
#else
    return {kHostileFifo, kHostileZeroLink, kHostileFolder, kHostileHugeFile};
#endif
}

const char* hostileName(tHostileKind a_Kind)
{
    switch (a_Kind) {
    case kHostileFifo: return "FIFO";
    case kHostileZeroLink: return "link to /dev/zero";
    case kHostileFolder: return "folder";
    case kHostileHugeFile: return "huge file";
    }
    // Reached only for a value outside the enumeration.
    return "?";
}

void makeHostile(const tTestRoot& a_Root, const std::string& a_Relative, tHostileKind a_Kind, uint64_t a_HugeSize)
{
    const std::filesystem::path l_Path(a_Root.pathOf(a_Relative));
    std::error_code l_Error;
    std::filesystem::create_directories(l_Path.parent_path(), l_Error);
    // An existing name would make mkfifo and the link creation fail. Errors here and from creating
    // the parents are not checked, because the creation below then reports the problem.
    std::filesystem::remove(l_Path, l_Error);
    switch (a_Kind) {
    case kHostileFifo:
#ifndef _WIN32
        // A failed ASSERT leaves only this function, so the caller's test body carries on.
        ASSERT_EQ(0, mkfifo(l_Path.c_str(), 0644)) << l_Path.string();
#endif
        break;
    case kHostileZeroLink:
        // The link is made whether or not its target can be opened.
        std::filesystem::create_symlink("/dev/zero", l_Path, l_Error);
        ASSERT_FALSE(l_Error) << l_Path.string() << ": " << l_Error.message();
        break;
    case kHostileFolder:
        std::filesystem::create_directory(l_Path, l_Error);
        ASSERT_FALSE(l_Error) << l_Path.string() << ": " << l_Error.message();
        break;
    case kHostileHugeFile: {
        { std::ofstream l_Stream(l_Path, std::ios::binary); }
        // Sparse: the size without the blocks.
        std::filesystem::resize_file(l_Path, a_HugeSize, l_Error);
        // resize_file needs an existing file, so an empty one is created first, and its stream is
        // closed by the inner block before the size is set.
        ASSERT_FALSE(l_Error) << l_Path.string() << ": " << l_Error.message();
        break;
    }
    }
}

bool isStillHostile(const tTestRoot& a_Root, const std::string& a_Relative, tHostileKind a_Kind)
{
    const std::filesystem::path l_Path(a_Root.pathOf(a_Relative));
    std::error_code l_Error;
    switch (a_Kind) {
    case kHostileFifo: return std::filesystem::is_fifo(l_Path, l_Error);
    // is_symlink looks at the link itself, while the other checks follow links.
    case kHostileZeroLink: return std::filesystem::is_symlink(l_Path, l_Error);
    case kHostileFolder: return std::filesystem::is_directory(l_Path, l_Error);
    case kHostileHugeFile: return std::filesystem::is_regular_file(l_Path, l_Error);
    }
    return false;
}

tFifoGuard::tFifoGuard(const std::string& a_Path, tHostileKind a_Kind)
    : m_Path(a_Path), m_Stopping(false), m_Fired(false)
{
#ifndef _WIN32
    if (a_Kind == kHostileFifo) {
        // Started in the body, when every member the thread uses has been initialized.
        m_Thread = std::thread([this] { watch(); });
    }
#else
    (void)a_Kind;
#endif
}

tFifoGuard::~tFifoGuard()
{
    {
        std::lock_guard<std::mutex> l_Lock(m_Mutex);
        // Set under the lock, so that watch cannot miss the change between testing the flag and
        // going to sleep.
        m_Stopping = true;
    }
    m_Done.notify_all();
    if (m_Thread.joinable()) {
        // The thread uses the members, so it must end before they are destroyed. Without a FIFO no
        // thread was started and joinable is false.
        m_Thread.join();
    }
}

bool tFifoGuard::fired() const
{
    std::lock_guard<std::mutex> l_Lock(m_Mutex);
    return m_Fired;
}

void tFifoGuard::watch()
{
#ifndef _WIN32
    std::unique_lock<std::mutex> l_Lock(m_Mutex);
    while (!m_Stopping) {
        // The wait releases the lock, so fired() and the destructor can get in. It gives true once
        // stopping is requested and false after five seconds without that.
        if (m_Done.wait_for(l_Lock, kFifoPatience, [this] { return m_Stopping; })) {
            return;
        }
        // Opening the writing end without blocking succeeds only while a
        // reader waits in its open; closed at once, the reader sees the end.
        const int l_Writer = open(m_Path.c_str(), O_WRONLY | O_NONBLOCK);
        // Without a waiting reader the open fails, m_Fired stays as it was, and the loop waits
        // another five seconds. After freeing one reader it goes on watching for the next.
        if (l_Writer >= 0) {
            m_Fired = true;
            close(l_Writer);
        }
    }
#endif
}

} // namespace nQorTest
