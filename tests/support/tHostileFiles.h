// Files that no reader may trust: a FIFO, a link to /dev/zero, a folder and
// a file above a reader's size limit, placed at a name a reader opens; and a
// guard that frees a reader blocked on a FIFO, so that a reader that waits
// is reported instead of hanging the test. Test support.
#ifndef QORPXITRM_TESTS_SUPPORT_THOSTILEFILES_H
#define QORPXITRM_TESTS_SUPPORT_THOSTILEFILES_H

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/tTestRoot.h"

namespace nQorTest {

enum tHostileKind { kHostileFifo, kHostileZeroLink, kHostileFolder, kHostileHugeFile };

// The kinds the running target has: all four on POSIX; a folder and a huge
// file on Windows.
std::vector<tHostileKind> hostileKinds();
const char* hostileName(tHostileKind a_Kind);

// Places a file of that kind at a_Relative below the root (parents
// created); a huge file is a sparse file of a_HugeSize bytes. Reports a test
// failure when it cannot.
void makeHostile(const tTestRoot& a_Root, const std::string& a_Relative, tHostileKind a_Kind, uint64_t a_HugeSize);

// Whether the name still holds that kind of file (nothing replaced it).
bool isStillHostile(const tTestRoot& a_Root, const std::string& a_Relative, tHostileKind a_Kind);

// While it lives, a reader blocked in opening the FIFO at a_Path for longer
// than a few seconds is freed by opening the other end once (it then reads
// an empty file); fired() tells whether that was needed. Does nothing for
// other kinds and on Windows.
class tFifoGuard {
public:
    tFifoGuard(const std::string& a_Path, tHostileKind a_Kind);
    ~tFifoGuard();
    tFifoGuard(const tFifoGuard&) = delete;
    tFifoGuard& operator=(const tFifoGuard&) = delete;
    bool fired() const;

private:
    void watch();

    std::string m_Path;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Stopping;
    bool m_Fired;
    std::thread m_Thread;
};

} // namespace nQorTest

#endif // QORPXITRM_TESTS_SUPPORT_THOSTILEFILES_H
