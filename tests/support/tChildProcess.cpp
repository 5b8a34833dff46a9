// A child process started, killed and waited for with POSIX calls. Test
// support.
#include "support/tChildProcess.h"

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nQorTest {

// Holds at most one child, whose pid is in m_Process, with 0 meaning none. Starting again or
// destroying the object first kills and reaps the previous child, and wait sets the pid back to 0.
tChildProcess::tChildProcess() noexcept : m_Process(0), m_EndingSignal(0) {}

tChildProcess::~tChildProcess()
{
    kill();
}

bool tChildProcess::start(const std::string& a_Program, const std::vector<std::string>& a_Arguments)
{
    kill();
    std::vector<char*> l_Arguments;
    l_Arguments.push_back(const_cast<char*>(a_Program.c_str()));
    for (const std::string& l_Argument : a_Arguments) {
        l_Arguments.push_back(const_cast<char*>(l_Argument.c_str()));
    }
    // execv needs a null pointer after the last argument.
    l_Arguments.push_back(nullptr);
    const pid_t l_Process = fork();
    if (l_Process < 0) {
        return false;
    }
    if (l_Process == 0) {
        execv(a_Program.c_str(), l_Arguments.data());
        // Reached only when execv fails. The parent's start has still returned true, and wait then
        // gives 127.
        _exit(127);
    }
    m_Process = static_cast<int>(l_Process);
    return true;
}

void tChildProcess::kill()
{
    if (m_Process != 0) {
        ::kill(static_cast<pid_t>(m_Process), SIGKILL);
        wait();
    }
}

void tChildProcess::sendSignal(int a_Signal)
{
    if (m_Process != 0) {
        ::kill(static_cast<pid_t>(m_Process), a_Signal);
    }
}

int tChildProcess::wait()
{
    if (m_Process == 0) {
        return -1;
    }
    int l_Status = 0;
    while (waitpid(static_cast<pid_t>(m_Process), &l_Status, 0) < 0) {
    }
    m_Process = 0;
    // A child killed by SIGKILL leaves 9 here and wait returns -1; a normal exit leaves 0.
    m_EndingSignal = WIFSIGNALED(l_Status) ? WTERMSIG(l_Status) : 0;
    return WIFEXITED(l_Status) ? WEXITSTATUS(l_Status) : -1;
}

} // namespace nQorTest
