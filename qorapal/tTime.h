// The time base: units, conversion, current time and a stopwatch. The clock
// source is replaceable so tests never wait for real time. Platform layer.
#ifndef QORPXITRM_QORAPAL_TTIME_H
#define QORPXITRM_QORAPAL_TTIME_H

#include <cstdint>

namespace nQORAPAL000 {

enum tTimeUnit {
    kPicosecond = 0,
    kNanosecond = 1,
    kMicrosecond = 2,
    kMillisecond = 3,
    kSecond = 4,
    kMinute = 5,
    kHour = 6
};

// Each step to a larger unit divides (truncating), to a smaller multiplies.
uint64_t convertTime(uint64_t a_Value, tTimeUnit a_From, tTimeUnit a_To) noexcept;

// The system tick count in milliseconds converted to a_Unit.
uint64_t currentTime(tTimeUnit a_Unit) noexcept;

// The wall-clock time in milliseconds since 1970-01-01 00:00 UTC, for time
// stamps only (the diagnostic log); never replaced, never used to wait.
uint64_t wallClockMilliseconds() noexcept;

// Tests replace the millisecond clock (null restores the system clock) and
// the sleep used by waiting code (null restores the real sleep).
typedef uint64_t (*tTickSource)();
typedef void (*tSleepFunction)(uint32_t a_Milliseconds);
void setTickSource(tTickSource a_Source) noexcept;
void setSleepFunction(tSleepFunction a_Sleep) noexcept;
// Sleeps through the replaceable sleep function.
void sleepFor(uint32_t a_Milliseconds) noexcept;

class tStopwatch {
public:
    tStopwatch() noexcept;
    void start() noexcept;
    void stop() noexcept;
    // Accumulated plus running time, truncated to a_Unit.
    uint64_t elapsed(tTimeUnit a_Unit) const noexcept;

private:
    uint64_t m_AccumulatedMs;
    uint64_t m_StartMs;
    bool m_Running;
};

} // namespace nQORAPAL000

#endif // QORPXITRM_QORAPAL_TTIME_H
