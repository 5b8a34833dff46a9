// The background task that applies the stored settings of another vendor's
// chassis once that vendor's software is ready: it waits 30 s, then tries
// every 100 ms until 3 minutes have passed. Trigger manager core.
#ifndef QORPXITRM_SOURCE_CTHIRDPARTYAPPLYSTATICROUTESASYNC_H
#define QORPXITRM_SOURCE_CTHIRDPARTYAPPLYSTATICROUTESASYNC_H

#include <atomic>
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "qorapal/tThread.h"
#include "qorpxitrm.h"
#include "source/iTriggerChassis.h"

namespace nQORPXITRM_4_0_1 {

// The stop request is written by the manager's thread and the finished flag
// by the task's thread; both are atomic so either side sees the other's
// write without a lock.
class cThirdPartyApplyStaticRoutesAsync : public nQORAPAL000::iThread, public nQORAPAL000::tThreadController {
public:
    // The public header names these times for clients, which wait for the
    // task (the tool among them).
    static const uint32_t kWaitBeforeFirstTryMs = kQorPxiTrm_StoredSettingsTaskFirstAttemptMs;
    static const uint32_t kRetryIntervalMs = kQorPxiTrm_StoredSettingsTaskRetryMs;
    static const uint32_t kGiveUpAfterMs = kQorPxiTrm_StoredSettingsTaskGivesUpMs;

    // a_Chassis: a forwarding chassis made for this task alone (may be empty).
    cThirdPartyApplyStaticRoutesAsync(const boost::shared_ptr<iTriggerChassis>& a_Chassis, uint32_t a_ChassisNumber,
                                      const std::string& a_ClientLabel);
    ~cThirdPartyApplyStaticRoutesAsync() override;

    // Runs on the task's own thread; never throws.
    void Run() override;

    void RequestStop() noexcept { m_StopRequested.store(true); }
    bool IsFinished() const noexcept { return m_Finished.load(); }
    const boost::shared_ptr<iTriggerChassis>& GetChassis() const noexcept { return m_TaskChassis; }

private:
    // One attempt: open the vendor chassis, apply, close. True on success.
    bool TryApply();

    boost::shared_ptr<iTriggerChassis> m_TaskChassis;
    uint32_t m_ChassisNumber;      // given to the vendor library when opening
    std::string m_ClientLabel;     // label of the entry's first stored reservation
    std::atomic<bool> m_StopRequested;
    std::atomic<bool> m_Finished;
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_CTHIRDPARTYAPPLYSTATICROUTESASYNC_H
