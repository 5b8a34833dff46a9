// The reservation and route state of one trigger line of the own chassis.
// Trigger chassis and routing back-ends.
#ifndef QORPXITRM_SOURCE_TLINESTATE_H
#define QORPXITRM_SOURCE_TLINESTATE_H

#include <cstdint>

#include "source/tClientLabel.h"

namespace nQORPXITRM_4_0_1 {

struct tLineState {
    tClientLabel m_Owner;       // the owner's shared label; empty: the line is free
    int32_t m_SourceBus;        // -1: not driven
    int32_t m_SourceLine;       // -1: not driven
    int32_t m_SecondSourceBus;  // route mode 1 only; -1: none
    int32_t m_SecondSourceLine; // route mode 1 only; -1: none
    int32_t m_RouteMode;        // mode of the route(s) into the line

    tLineState()
        : m_Owner(), m_SourceBus(-1), m_SourceLine(-1), m_SecondSourceBus(-1), m_SecondSourceLine(-1),
          m_RouteMode(0)
    {
    }

    // A route drives the line (its first source is set).
    bool IsDriven() const noexcept { return m_SourceBus != -1 || m_SourceLine != -1; }
    bool HasSecondSource() const noexcept { return m_SecondSourceBus != -1 || m_SecondSourceLine != -1; }
    bool IsFirstSource(int32_t a_Bus, int32_t a_Line) const noexcept
    {
        return m_SourceBus == a_Bus && m_SourceLine == a_Line;
    }
    bool IsSecondSource(int32_t a_Bus, int32_t a_Line) const noexcept
    {
        return m_SecondSourceBus == a_Bus && m_SecondSourceLine == a_Line;
    }
    // The label reserved the line. One label object is one text: the lines
    // of one client share its handle's label, so the texts are compared only
    // for different objects.
    bool IsOwnedBy(const tClientLabel& a_Label) const noexcept
    {
        return m_Owner && a_Label && (m_Owner == a_Label || *m_Owner == *a_Label);
    }
    // The second source, or nothing when there is none, becomes the only
    // source: what is left once the first route is gone.
    void PromoteSecondSource() noexcept
    {
        m_SourceBus = m_SecondSourceBus;
        m_SourceLine = m_SecondSourceLine;
        ForgetSecondSource();
    }
    void ForgetSecondSource() noexcept
    {
        m_SecondSourceBus = -1;
        m_SecondSourceLine = -1;
    }
};

} // namespace nQORPXITRM_4_0_1

#endif // QORPXITRM_SOURCE_TLINESTATE_H
