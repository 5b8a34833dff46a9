// A one-request process for the check of one service per controller disk:
// initialises the service on the disk the environment names, stores one
// persistent reservation (bus and line from the arguments) and finalises.
// Exit code: 0 stored, 3 the service was refused (-52003), 1 another
// initialisation failure, 2 the request failed. Test support.
#include <cstdint>
#include <cstdlib>

#include "qorpxitrm.h"

int main(int a_Count, char** a_pArguments)
{
    const int32_t l_Bus = a_Count > 1 ? std::atoi(a_pArguments[1]) : 1;
    const int32_t l_Line = a_Count > 2 ? std::atoi(a_pArguments[2]) : 6;
    const int32_t l_Initialised = QORPXI_ChassisTrig_InitializeService();
    if (l_Initialised != 0) {
        return l_Initialised == kQorPxiTrm_ErrorNotInitialized ? 3 : 1;
    }
    uint32_t l_Handle = 0;
    int32_t l_Code = QORPXI_ChassisTrig_OpenChassis("PXIeChassis(QC18-000123, Qor, QorChassis-18)", "second",
                                                    &l_Handle, 1);
    if (l_Code == 0) {
        l_Code = PXISA_ChassisTrig_SetReservation(l_Handle, l_Bus, l_Line, 1);
    }
    QORPXI_ChassisTrig_FinalizeService();
    return l_Code == 0 ? 0 : 2;
}
