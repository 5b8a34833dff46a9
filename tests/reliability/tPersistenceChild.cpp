// The program the crash-safety test kills: initialises the service on the
// simulated system of its parent (QOR_RT_ROOT, QOR_SIM_SYSTEM), opens the
// own chassis through a persistent handle and makes the persistent requests
// of tPersistenceCycle from a given index on, writing "begin <i>" before and
// "end <i> <code>" after each one to a journal (flushed each time), until it
// is killed. Arguments: journal file, first index, number of requests.
#include <cstdio>
#include <cstdlib>

#include "qorpxitrm.h"
#include "reliability/tPersistenceCycle.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s journal first-index count\n", argv[0]);
        return 2;
    }
    std::FILE* l_pJournal = std::fopen(argv[1], "a");
    if (l_pJournal == nullptr) {
        return 2;
    }
    const long l_First = std::atol(argv[2]);
    const long l_Count = std::atol(argv[3]);
    const int32_t l_Initialized = QORPXI_ChassisTrig_InitializeService();
    uint32_t l_Handle = 0;
    const int32_t l_Opened = l_Initialized != 0
                                 ? l_Initialized
                                 : QORPXI_ChassisTrig_OpenChassis(nQorTest::kPersistenceKey, nQorTest::kPersistenceLabel,
                                                                  &l_Handle, 1);
    if (l_Opened != 0) {
        std::fprintf(l_pJournal, "failed %d\n", static_cast<int>(l_Opened));
        std::fclose(l_pJournal);
        return 3;
    }
    std::fprintf(l_pJournal, "ready\n");
    std::fflush(l_pJournal);
    for (long l_Index = l_First; l_Index < l_First + l_Count; ++l_Index) {
        std::fprintf(l_pJournal, "begin %ld\n", l_Index);
        std::fflush(l_pJournal);
        const int32_t l_Code = nQorTest::makePersistenceRequest(l_Handle, l_Index);
        std::fprintf(l_pJournal, "end %ld %d\n", l_Index, static_cast<int>(l_Code));
        std::fflush(l_pJournal);
        if (l_Code != 0) {
            std::fclose(l_pJournal);
            return 4;
        }
    }
    QORPXI_ChassisTrig_FinalizeService();
    std::fclose(l_pJournal);
    return 0;
}
