// The time base shared by both backends: unit conversion, the replaceable
// tick source and sleep, and the stopwatch.
#include "qorapal/tTime.h"

#include <atomic>

#include "qorapal/tThread.h"
#include "qorapal/tTimeBackend.h"

namespace nQORAPAL000 {

namespace {

std::atomic<tTickSource> s_TickSource(nullptr);   // null: the system clock
std::atomic<tSleepFunction> s_SleepFunction(nullptr); // null: the real sleep

uint64_t nowMilliseconds() noexcept
{
    tTickSource l_Source = s_TickSource.load();
    return l_Source != nullptr ? l_Source() : nTimeBackend::systemTickMilliseconds();
}

// Factor between a unit and the next larger one.
// Milliseconds from a_Start to now; 0 when a replaced clock went backwards.
uint64_t millisecondsSince(uint64_t a_Start) noexcept
{
    uint64_t l_Now = nowMilliseconds();
    return l_Now > a_Start ? l_Now - a_Start : 0;
}

uint64_t stepFactor(int a_SmallerUnit) noexcept
{
    return a_SmallerUnit < kSecond ? 1000u : 60u;
}

} // namespace

uint64_t convertTime(uint64_t a_Value, tTimeUnit a_From, tTimeUnit a_To) noexcept
{
    int l_Unit = a_From;
    // Step by step, so that a conversion truncates exactly as the chain of
    // neighbouring conversions would.
    while (l_Unit < a_To) {
        a_Value /= stepFactor(l_Unit);
        ++l_Unit;
    }
    while (l_Unit > a_To) {
        --l_Unit;
        a_Value *= stepFactor(l_Unit);
    }
    return a_Value;
}

uint64_t currentTime(tTimeUnit a_Unit) noexcept
{
    return convertTime(nowMilliseconds(), kMillisecond, a_Unit);
}

uint64_t wallClockMilliseconds() noexcept
{
    return nTimeBackend::wallClockMilliseconds();
}

void setTickSource(tTickSource a_Source) noexcept
{
    s_TickSource.store(a_Source);
}

void setSleepFunction(tSleepFunction a_Sleep) noexcept
{
    s_SleepFunction.store(a_Sleep);
}

void sleepFor(uint32_t a_Milliseconds) noexcept
{
    tSleepFunction l_Sleep = s_SleepFunction.load();
    if (l_Sleep != nullptr) {
        l_Sleep(a_Milliseconds);
    } else {
        sleepMilliseconds(a_Milliseconds);
    }
}

tStopwatch::tStopwatch() noexcept : m_AccumulatedMs(0), m_StartMs(0), m_Running(false)
{
}

void tStopwatch::start() noexcept
{
    if (!m_Running) {
        m_StartMs = nowMilliseconds();
        m_Running = true;
    }
}

void tStopwatch::stop() noexcept
{
    if (m_Running) {
        m_AccumulatedMs += millisecondsSince(m_StartMs);
        m_Running = false;
    }
}

uint64_t tStopwatch::elapsed(tTimeUnit a_Unit) const noexcept
{
    uint64_t l_Total = m_AccumulatedMs;
    if (m_Running) {
        l_Total += millisecondsSince(m_StartMs);
    }
    return convertTime(l_Total, kMillisecond, a_Unit);
}

} // namespace nQORAPAL000
