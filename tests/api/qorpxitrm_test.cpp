// Tests of the built library through its exported calls, before the service
// is initialised: the results of every call and the label screening of the
// standard open.
#include "qorpxitrm.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Calls the exports with plausible arguments before any start, so the missing initialisation is
// the only reason left for a refusal.
TEST(qorpxitrmExports, EveryCallBeforeInitialisation)
{
    // The outputs start with recognisable values; comparing them at the end shows that a refused
    // call leaves the caller's variables alone.
    uint32_t l_Handle = 5;
    int32_t l_Buses[1] = {0};
    int32_t l_Lines[1] = {0};
    int32_t l_Index = -1;
    int32_t l_State = -1;
    int32_t l_Bus = -1;
    int32_t l_Line = -1;
    char l_Label[256] = "unchanged";
    EXPECT_EQ(PXISA_ChassisTrig_OpenChassis(1, "client", &l_Handle), kQorPxiTrm_ErrorNotInitialized);
    // Closing returns no code, so the test can only show that it comes back, for a handle of 1 as
    // well as 0.
    PXISA_ChassisTrig_CloseChassis(1);
    PXISA_ChassisTrig_CloseChassis(0);
    EXPECT_EQ(PXISA_ChassisTrig_SetReservation(1, 0, 0, 1), kQorPxiTrm_ErrorNotInitialized);
    EXPECT_EQ(PXISA_ChassisTrig_SetReservationMultiple(1, 1, l_Buses, l_Lines, &l_Index),
              kQorPxiTrm_ErrorNotInitialized);
    EXPECT_EQ(PXISA_ChassisTrig_SetRoute(1, 0, 0, 1, 0), kQorPxiTrm_ErrorNotInitialized);
    EXPECT_EQ(PXISA_ChassisTrig_ClearRoute(1, 1, 0), kQorPxiTrm_ErrorNotInitialized);
    EXPECT_EQ(PXISA_ChassisTrig_GetLineInformation(1, 0, 0, &l_State, &l_Bus, &l_Line, l_Label),
              kQorPxiTrm_ErrorNotInitialized);
    EXPECT_EQ(PXISA_ChassisTrig_ClearAllRoutesAndReservations(1), kQorPxiTrm_ErrorNotInitialized);
    EXPECT_EQ(QORPXI_ChassisTrig_OpenChassis("PXIeChassis(1)", "client", &l_Handle, 1),
              kQorPxiTrm_ErrorNotInitialized);
    EXPECT_EQ(QORPXI_ChassisTrig_SetRoute(1, 0, 0, 1, 0, 1), kQorPxiTrm_ErrorNotInitialized);
    EXPECT_EQ(QORPXI_ChassisTrig_ClearRoute(1, 0, 0, 1, 0), kQorPxiTrm_ErrorNotInitialized);
    // Unlike the trigger calls, starting reports success here although nothing has been
    // initialised.
    EXPECT_EQ(QORPXI_ChassisTrig_StartService(), 0);
    QORPXI_ChassisTrig_StopService();
    QORPXI_ChassisTrig_FinalizeService();
    QORPXI_ChassisTrig_FinalizeService();
    EXPECT_EQ(l_Handle, 5u);
    EXPECT_EQ(l_Index, -1);
    EXPECT_EQ(l_State, -1);
    EXPECT_STREQ(l_Label, "unchanged");
    // Finalising twice left the service usable in its uninitialised state.
    EXPECT_EQ(PXISA_ChassisTrig_SetRoute(1, 0, 0, 1, 0), kQorPxiTrm_ErrorNotInitialized);
}

TEST(qorpxitrmExports, LabelScreeningOfTheStandardOpen)
{
    struct tCase {
        const char* m_Name;
        std::string m_Label;
        int32_t m_Result;
    };
    // The two codes tell how far a call got: kQorPxiTrm_ErrorNotInitialized means the label passed
    // the screening, kPXISA_ErrorInvalidParameter that it was stopped there. A length of 255
    // passes and 256 does not. Two blanks pass while one is refused, so the rule is not a general
    // ban on blank labels.
    const tCase l_Cases[] = {
        {"255 characters", std::string(255, 'x'), kQorPxiTrm_ErrorNotInitialized},
        {"256 characters", std::string(256, 'x'), kPXISA_ErrorInvalidParameter},
        {"one blank", " ", kPXISA_ErrorInvalidParameter},
        {"two blanks", "  ", kQorPxiTrm_ErrorNotInitialized},
        {"double quote", "a\"b", kPXISA_ErrorInvalidParameter},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        uint32_t l_Handle = 0;
        // The label is screened before the service state is looked at; otherwise all five cases
        // would end with the same code.
        EXPECT_EQ(PXISA_ChassisTrig_OpenChassis(3, l_Case.m_Label.c_str(), &l_Handle), l_Case.m_Result);
        // The extension open does not screen: it reaches the uninitialised check.
        EXPECT_EQ(QORPXI_ChassisTrig_OpenChassis("PXIChassis(3)", l_Case.m_Label.c_str(), &l_Handle, 0),
                  kQorPxiTrm_ErrorNotInitialized);
    }
    uint32_t l_Handle = 0;
    // A null label is refused by the screening too, ahead of the initialisation check.
    EXPECT_EQ(PXISA_ChassisTrig_OpenChassis(3, nullptr, &l_Handle), kPXISA_ErrorInvalidParameter);
}

} // namespace
