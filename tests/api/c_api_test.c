/* The public header compiled as C: every one of the fifteen calls is made
 * before the service is initialised and must give the documented result. */
#include "qorpxitrm.h"

#include <stdio.h>
#include <string.h>

/* Calls the exported functions from C while no service is initialised and compares each returned
   code with the expected one. The output variables get marker values before the first call and are
   compared after the last one, so a write by any call in between shows up. expectCode prints a
   mismatch and counts it in g_Failures, and main turns that count into the exit code. */
static int g_Failures = 0;

/* A mismatch is counted but does not stop the run, so one run lists them all. */
static void expectCode(const char* a_pName, int32_t a_Actual, int32_t a_Expected)
{
    if (a_Actual != a_Expected) {
        printf("%s returned %d, expected %d\n", a_pName, (int)a_Actual, (int)a_Expected);
        ++g_Failures;
    }
}

int main(void)
{
    uint32_t l_Handle = 77;
    int32_t l_Buses[2] = {0, 1};
    int32_t l_Lines[2] = {0, 1};
    int32_t l_FailedIndex = -5;
    int32_t l_State = -5;
    int32_t l_SourceBus = -5;
    int32_t l_SourceLine = -5;
    char l_Label[256];
    /* The buffer is filled to its last byte and has no terminator; the final check reads only its
       first character, which even an empty label would change. */
    memset(l_Label, 'x', sizeof(l_Label));

    expectCode("PXISA_ChassisTrig_OpenChassis", PXISA_ChassisTrig_OpenChassis(1, "client", &l_Handle),
               kQorPxiTrm_ErrorNotInitialized);
    /* The label is judged before the service state: " " gives the parameter error although no
       manager exists either. */
    expectCode("PXISA_ChassisTrig_OpenChassis with \" \"", PXISA_ChassisTrig_OpenChassis(1, " ", &l_Handle),
               kPXISA_ErrorInvalidParameter);
    /* Returns nothing, so the check is only that it comes back for a handle that was never given
       out. */
    PXISA_ChassisTrig_CloseChassis(1);
    expectCode("PXISA_ChassisTrig_SetReservation", PXISA_ChassisTrig_SetReservation(1, 0, 0, 1),
               kQorPxiTrm_ErrorNotInitialized);
    expectCode("PXISA_ChassisTrig_SetReservationMultiple",
               PXISA_ChassisTrig_SetReservationMultiple(1, 2, l_Buses, l_Lines, &l_FailedIndex),
               kQorPxiTrm_ErrorNotInitialized);
    expectCode("PXISA_ChassisTrig_SetRoute", PXISA_ChassisTrig_SetRoute(1, 0, 0, 1, 0), kQorPxiTrm_ErrorNotInitialized);
    expectCode("PXISA_ChassisTrig_ClearRoute", PXISA_ChassisTrig_ClearRoute(1, 1, 0), kQorPxiTrm_ErrorNotInitialized);
    expectCode("PXISA_ChassisTrig_GetLineInformation",
               PXISA_ChassisTrig_GetLineInformation(1, 0, 0, &l_State, &l_SourceBus, &l_SourceLine, l_Label),
               kQorPxiTrm_ErrorNotInitialized);
    expectCode("PXISA_ChassisTrig_ClearAllRoutesAndReservations", PXISA_ChassisTrig_ClearAllRoutesAndReservations(1),
               kQorPxiTrm_ErrorNotInitialized);
    expectCode("QORPXI_ChassisTrig_OpenChassis", QORPXI_ChassisTrig_OpenChassis("PXIChassis(1)", "c", &l_Handle, 1),
               kQorPxiTrm_ErrorNotInitialized);
    expectCode("QORPXI_ChassisTrig_SetRoute", QORPXI_ChassisTrig_SetRoute(1, 0, 0, 1, 0, 1),
               kQorPxiTrm_ErrorNotInitialized);
    expectCode("QORPXI_ChassisTrig_ClearRoute", QORPXI_ChassisTrig_ClearRoute(1, 0, 0, 1, 0),
               kQorPxiTrm_ErrorNotInitialized);
    /* Unlike the calls above, this one succeeds without an initialised service. */
    expectCode("QORPXI_ChassisTrig_StartService", QORPXI_ChassisTrig_StartService(), kQorPxiTrm_Success);
    QORPXI_ChassisTrig_StopService();
    /* Finalising must be harmless with nothing to destroy, and again when repeated. */
    QORPXI_ChassisTrig_FinalizeService();
    QORPXI_ChassisTrig_FinalizeService();

    /* Nothing was written through the output arguments. */
    expectCode("handle left alone", (int32_t)l_Handle, 77);
    expectCode("failed index left alone", l_FailedIndex, -5);
    expectCode("state left alone", l_State, -5);
    expectCode("source bus left alone", l_SourceBus, -5);
    expectCode("source line left alone", l_SourceLine, -5);
    expectCode("label left alone", l_Label[0], 'x');

    /* InitializeService is exported with the C prototype; calling it needs
     * the simulated hardware, so only its address is taken here. */
    {
        /* The typed pointer makes the compiler compare the prototype and the linker resolve the
           export. */
        int32_t (QORPXITRM_CALL *l_pInitialize)(void) = QORPXI_ChassisTrig_InitializeService;
        if (l_pInitialize == NULL) {
            printf("QORPXI_ChassisTrig_InitializeService has no address\n");
            ++g_Failures;
        }
    }
    if (g_Failures == 0) {
        printf("all calls gave their results\n");
    }
    return g_Failures == 0 ? 0 : 1;
}
