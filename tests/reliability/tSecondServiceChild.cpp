// A one-request process for the check of one service per controller disk:
// initialises the service on the disk the environment names, stores one
// persistent reservation (bus and line from the arguments) and finalises.
// With a third argument, a file name F, a served process first creates
// F.up and keeps the service until F exists. Exit code: 0 stored, 3 the
// service was refused (-52003), 1 another initialisation failure, 2 the
// request failed, 4 F never appeared. Test support.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "qorpxitrm.h"

namespace {

// Long enough for any test machine; the test creates the file at once.
const int kReleaseWaitMs = 60000;

bool waitForRelease(const std::string& a_File)
{
    std::ofstream(a_File + ".up").put('1');
    for (int l_Waited = 0; l_Waited < kReleaseWaitMs; l_Waited += 5) {
        std::error_code l_Error;
        if (std::filesystem::exists(a_File, l_Error)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

} // namespace

int main(int a_Count, char** a_pArguments)
{
    const int32_t l_Bus = a_Count > 1 ? std::atoi(a_pArguments[1]) : 1;
    const int32_t l_Line = a_Count > 2 ? std::atoi(a_pArguments[2]) : 6;
    const int32_t l_Initialised = QORPXI_ChassisTrig_InitializeService();
    if (l_Initialised != 0) {
        return l_Initialised == kQorPxiTrm_ErrorNotInitialized ? 3 : 1;
    }
    if (a_Count > 3 && !waitForRelease(a_pArguments[3])) {
        QORPXI_ChassisTrig_FinalizeService();
        return 4;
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
