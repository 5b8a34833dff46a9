// A child process for the tests that kill a program at random moments:
// start with arguments, kill without warning, wait. POSIX only (fork, exec,
// kill, waitpid). Test support.
#ifndef QORPXITRM_TESTS_SUPPORT_TCHILDPROCESS_H
#define QORPXITRM_TESTS_SUPPORT_TCHILDPROCESS_H

#include <string>
#include <vector>

namespace nQorTest {

class tChildProcess {
public:
    tChildProcess() noexcept;
    // Kills and reaps a child still running.
    ~tChildProcess();
    tChildProcess(const tChildProcess&) = delete;
    tChildProcess& operator=(const tChildProcess&) = delete;

    // Starts a_Program (a path) with a_Arguments and this process's
    // environment; false when it cannot be started.
    bool start(const std::string& a_Program, const std::vector<std::string>& a_Arguments);
    // Ends the child at once (SIGKILL) and reaps it.
    void kill();
    // Sends a_Signal (SIGTERM, SIGINT, ...) to the child, which runs on.
    void sendSignal(int a_Signal);
    // Waits for the child to end; its exit code, or -1 when a signal ended it.
    int wait();
    // The signal that ended the child at the last wait(); 0 when it exited.
    int endingSignal() const { return m_EndingSignal; }

private:
    int m_Process;      // 0 when none runs
    int m_EndingSignal; // of the last wait
};

} // namespace nQorTest

#endif // QORPXITRM_TESTS_SUPPORT_TCHILDPROCESS_H
