// The other-vendor static-settings task. Trigger manager core.
#include "source/cThirdPartyApplyStaticRoutesAsync.h"

#include <algorithm>

#include "qorapal/tTime.h"

namespace nQORPXITRM_4_0_1 {

using nQORAPAL000::kMillisecond;

cThirdPartyApplyStaticRoutesAsync::cThirdPartyApplyStaticRoutesAsync(
    const boost::shared_ptr<iTriggerChassis>& a_Chassis, uint32_t a_ChassisNumber, const std::string& a_ClientLabel)
    : m_TaskChassis(a_Chassis), m_ChassisNumber(a_ChassisNumber), m_ClientLabel(a_ClientLabel),
      m_StopRequested(false), m_Finished(false)
{
}

cThirdPartyApplyStaticRoutesAsync::~cThirdPartyApplyStaticRoutesAsync() {}

bool cThirdPartyApplyStaticRoutesAsync::TryApply()
{
    tStatus l_Status;
    m_TaskChassis->OpenThirdParty(m_ChassisNumber, m_ClientLabel.c_str(), l_Status);
    m_TaskChassis->ApplyStaticSettings(l_Status);
    m_TaskChassis->Close();
    return !l_Status.isError();
}

void cThirdPartyApplyStaticRoutesAsync::Run()
{
    try {
        if (m_TaskChassis) {
            nQORAPAL000::tStopwatch l_Stopwatch;
            l_Stopwatch.start();
            while (!m_StopRequested.load()) {
                const uint64_t l_Elapsed = l_Stopwatch.elapsed(kMillisecond);
                if (l_Elapsed >= kGiveUpAfterMs) {
                    break;
                }
                if (l_Elapsed < kWaitBeforeFirstTryMs) {
                    // Sleep rather than poll the clock: the wait costs no
                    // processor time, and short steps keep a stop prompt.
                    const uint64_t l_Remaining = kWaitBeforeFirstTryMs - l_Elapsed;
                    nQORAPAL000::sleepFor(static_cast<uint32_t>(std::min<uint64_t>(l_Remaining, kRetryIntervalMs)));
                    continue;
                }
                if (TryApply()) {
                    break;
                }
                nQORAPAL000::sleepFor(kRetryIntervalMs);
            }
        }
    } catch (...) {
        // Nothing may leave the thread's entry; an attempt that throws ends the task.
    }
    m_Finished.store(true);
}

} // namespace nQORPXITRM_4_0_1
