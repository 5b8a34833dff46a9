/* A client of the qorpxitrm trigger manager, written against the public
 * header alone: one typical session on a chassis of the maker's own (open,
 * reserve, route, read the line, clear, close). It also initialises and
 * finalises the service, which on a controller the host service does.
 *
 *   consumer [CHASSIS [SOURCE_BUS DESTINATION_BUS [LINE]]]
 *
 * defaults: chassis 1, a route from bus 1 to bus 2 on line 0. Exit status 0
 * when every call answered as expected. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <qorpxitrm.h>

/* The constant of a code, from the header's code list. */
static const char* codeName(int32_t a_Code)
{
#define QORPXITRM_CONSUMER_NAME(name, value, text) \
    if (a_Code == (value)) {                        \
        return #name;                               \
    }
    QORPXITRM_CODES(QORPXITRM_CONSUMER_NAME)
#undef QORPXITRM_CONSUMER_NAME
    return "a code of an outside library";
}

static int g_Failures = 0;

/* Prints the call and its code; counts a code other than the expected one. */
static int32_t expect(const char* a_pCall, int32_t a_Code, int32_t a_Expected)
{
    printf("%-58s -> %d (%s)\n", a_pCall, (int)a_Code, codeName(a_Code));
    if (a_Code != a_Expected) {
        printf("    expected %d (%s)\n", (int)a_Expected, codeName(a_Expected));
        ++g_Failures;
    }
    return a_Code;
}

static long argument(int a_Count, char** a_ppValues, int a_Index, long a_Default)
{
    return a_Index < a_Count ? strtol(a_ppValues[a_Index], NULL, 0) : a_Default;
}

int main(int argc, char** argv)
{
    const uint32_t l_Chassis = (uint32_t)argument(argc, argv, 1, 1);
    const int32_t l_SourceBus = (int32_t)argument(argc, argv, 2, 1);
    const int32_t l_DestinationBus = (int32_t)argument(argc, argv, 3, 2);
    const int32_t l_Line = (int32_t)argument(argc, argv, 4, 0);
    uint32_t l_Handle = kQorPxiTrm_NoHandle;
    int32_t l_State = -1;
    int32_t l_FromBus = -1;
    int32_t l_FromLine = -1;
    char l_Label[kQorPxiTrm_ClientLabelBufferSize];
    char l_Call[128];

    /* Before the service is initialised every call answers -52003. */
    expect("PXISA_ChassisTrig_OpenChassis (not initialised)",
           PXISA_ChassisTrig_OpenChassis(l_Chassis, "consumer", &l_Handle), kQorPxiTrm_ErrorNotInitialized);

    if (expect("QORPXI_ChassisTrig_InitializeService", QORPXI_ChassisTrig_InitializeService(),
               kQorPxiTrm_Success) != kQorPxiTrm_Success) {
        return 1;
    }
    expect("QORPXI_ChassisTrig_StartService", QORPXI_ChassisTrig_StartService(), kQorPxiTrm_Success);

    snprintf(l_Call, sizeof l_Call, "PXISA_ChassisTrig_OpenChassis(%u, \"consumer\")", (unsigned)l_Chassis);
    if (expect(l_Call, PXISA_ChassisTrig_OpenChassis(l_Chassis, "consumer", &l_Handle), kQorPxiTrm_Success) ==
        kQorPxiTrm_Success) {
        printf("    handle %u\n", (unsigned)l_Handle);

        /* The client reserves the destination line, then drives it. */
        snprintf(l_Call, sizeof l_Call, "PXISA_ChassisTrig_SetReservation(bus %d, line %d, 1)", (int)l_DestinationBus,
                 (int)l_Line);
        expect(l_Call, PXISA_ChassisTrig_SetReservation(l_Handle, l_DestinationBus, l_Line, kQorPxiTrm_Reserve),
               kQorPxiTrm_Success);
        expect("PXISA_ChassisTrig_SetReservation (again)",
               PXISA_ChassisTrig_SetReservation(l_Handle, l_DestinationBus, l_Line, kQorPxiTrm_Reserve),
               kPXISA_ErrorLineAlreadyReserved);
        snprintf(l_Call, sizeof l_Call, "PXISA_ChassisTrig_SetRoute(%d.%d -> %d.%d)", (int)l_SourceBus, (int)l_Line,
                 (int)l_DestinationBus, (int)l_Line);
        expect(l_Call, PXISA_ChassisTrig_SetRoute(l_Handle, l_SourceBus, l_Line, l_DestinationBus, l_Line),
               kQorPxiTrm_Success);

        /* Who holds the line and what drives it. */
        l_Label[0] = '\0';
        expect("PXISA_ChassisTrig_GetLineInformation",
               PXISA_ChassisTrig_GetLineInformation(l_Handle, l_DestinationBus, l_Line, &l_State, &l_FromBus,
                                                    &l_FromLine, l_Label),
               kQorPxiTrm_Success);
        printf("    state %d, driven from %d.%d, held by \"%s\"\n", (int)l_State, (int)l_FromBus, (int)l_FromLine,
               l_Label);
        if (l_State != kQorPxiTrm_LineStateDriven || l_FromBus != l_SourceBus || l_FromLine != l_Line || strcmp(l_Label, "consumer") != 0) {
            printf("    expected state 2, driven from %d.%d, held by \"consumer\"\n", (int)l_SourceBus, (int)l_Line);
            ++g_Failures;
        }

        /* A line driven by a route cannot be released. */
        expect("PXISA_ChassisTrig_SetReservation (release, driven)",
               PXISA_ChassisTrig_SetReservation(l_Handle, l_DestinationBus, l_Line, kQorPxiTrm_Release),
               kPXISA_ErrorLineDriven);

        /* Everything this client holds on the chassis goes at once. */
        expect("PXISA_ChassisTrig_ClearAllRoutesAndReservations", PXISA_ChassisTrig_ClearAllRoutesAndReservations(l_Handle),
               kQorPxiTrm_Success);
        expect("PXISA_ChassisTrig_GetLineInformation (after clear)",
               PXISA_ChassisTrig_GetLineInformation(l_Handle, l_DestinationBus, l_Line, &l_State, NULL, NULL, l_Label),
               kQorPxiTrm_Success);
        printf("    state %d, held by \"%s\"\n", (int)l_State, l_Label);
        if (l_State != kQorPxiTrm_LineStateNotReserved || l_Label[0] != '\0') {
            printf("    expected state 0, held by \"\"\n");
            ++g_Failures;
        }

        PXISA_ChassisTrig_CloseChassis(l_Handle);
        printf("PXISA_ChassisTrig_CloseChassis\n");
        expect("PXISA_ChassisTrig_SetReservation (closed handle)",
               PXISA_ChassisTrig_SetReservation(l_Handle, l_DestinationBus, l_Line, kQorPxiTrm_Reserve),
               kPXISA_ErrorInvalidParameter);
    }

    QORPXI_ChassisTrig_StopService();
    QORPXI_ChassisTrig_FinalizeService();
    printf("QORPXI_ChassisTrig_FinalizeService\n");
    printf("%s: %d unexpected result(s)\n", g_Failures == 0 ? "consumer ok" : "consumer FAILED", g_Failures);
    return g_Failures == 0 ? 0 : 1;
}
