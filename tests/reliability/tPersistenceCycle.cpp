// The cycle of persistent requests of the crash-safety test. Test support.
#include "reliability/tPersistenceCycle.h"

#include "qorpxitrm.h"

namespace nQorTest {

// Turns an index into one persistent request, and a count into the settings those requests leave;
// both functions split the same 32-step cycle, so a round changed in one must change in the other.
const char* const kPersistenceKey = "PXIeChassis(QC18-000123, Qor, QorChassis-18)";
const char* const kPersistenceLabel = "P";

int32_t makePersistenceRequest(uint32_t a_Handle, long a_Index)
{
    const int32_t l_Line = static_cast<int32_t>(a_Index % 8);
    switch ((a_Index / 8) % 4) {
    case 0:
        return PXISA_ChassisTrig_SetReservation(a_Handle, 2, l_Line, 1);
    case 1:
        return PXISA_ChassisTrig_SetRoute(a_Handle, 1, l_Line, 2, l_Line);
    case 2:
        return PXISA_ChassisTrig_ClearRoute(a_Handle, 2, l_Line);
    default:
        return PXISA_ChassisTrig_SetReservation(a_Handle, 2, l_Line, 0);
    }
}

void storedAfter(long a_Count, uint32_t& a_rReserved, uint32_t& a_rRouted)
{
    // A full cycle releases every line it reserved, so only the remainder matters.
    const long l_InCycle = a_Count % 32;
    const uint32_t l_Done = static_cast<uint32_t>(l_InCycle % 8); // lines done in the round under way
    const uint32_t l_First = (1u << l_Done) - 1u;                 // lines 0 .. l_Done-1
    switch (l_InCycle / 8) {
    case 0:
        a_rReserved = l_First;
        a_rRouted = 0;
        break;
    case 1:
        a_rReserved = 0xFFu;
        a_rRouted = l_First;
        break;
    case 2:
        a_rReserved = 0xFFu;
        // At count 20 the mask is 0x0F, so routes 4 to 7 remain (0xF0).
        a_rRouted = 0xFFu & ~l_First;
        break;
    default:
        a_rReserved = 0xFFu & ~l_First;
        a_rRouted = 0;
        break;
    }
}

} // namespace nQorTest
