// Files on the controller disk that no reader may trust -- a FIFO, a link to
// /dev/zero, a folder, a file above its reader's limit -- at each name the
// library reads: the storage file, a chassis description, the
// identification file and a router driver. Through the exported calls, no
// call waits or reads without bound, each refusal gives the code a file
// that cannot be read gives there, and nothing on the disk changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "qorpxitrm.h"
#include "support/tHostileFiles.h"
#include "support/tSimulatedSystem.h"

namespace {

const char* const kOwnKey = "PXIeChassis(QC18-000123, Qor, QorChassis-18)";
const char* const kStorage = "qor-rt/system/pxi/pxitriggers.json";
const char* const kDescription = "qor-rt/system/pxi/chassis/qorchassis-18.ini";
const char* const kIdentification = "qor-rt/system/pxi/pxiident.ini";
const char* const kCompanion = "qor-rt/system/pxi/qorpxicfa.loc";
const char* const kDriver = "qor-rt/system/pxi/drivers/qorsimrouter.dll";

// Above every reader's limit (the storage file's 8 MiB, an INI file's
// 1 MiB, a library's 64 MiB); sparse, so it costs no disk.
const uint64_t kHugeSize = 65ull * 1024 * 1024;

class HostileDisk : public ::testing::TestWithParam<nQorTest::tHostileKind> {
protected:
    void SetUp() override { m_System.root().makeFolder("qor-rt/system/pxi"); }
    void TearDown() override { QORPXI_ChassisTrig_FinalizeService(); }

    void place(const char* a_Relative)
    {
        nQorTest::makeHostile(m_System.root(), a_Relative, GetParam(), kHugeSize);
    }
    bool unchanged(const char* a_Relative) const
    {
        return nQorTest::isStillHostile(m_System.root(), a_Relative, GetParam());
    }

    nQorTest::tSimulatedSystem m_System{"qor-3segment.json"};
};

// The storage fault (-52008) stays in the start's record: the service is
// not initialised, which is the code the start itself returns.
TEST_P(HostileDisk, StorageFileFailsTheStart)
{
    place(kStorage);
    nQorTest::tFifoGuard l_Guard(m_System.root().pathOf(kStorage), GetParam());
    EXPECT_EQ(kQorPxiTrm_ErrorNotInitialized, QORPXI_ChassisTrig_InitializeService());
    EXPECT_FALSE(l_Guard.fired()) << "the start waited for a writer";
    uint32_t l_Handle = 0;
    EXPECT_EQ(kQorPxiTrm_ErrorNotInitialized, PXISA_ChassisTrig_OpenChassis(1, "A", &l_Handle));
    // A second try changes nothing either: the file is never replaced.
    EXPECT_EQ(kQorPxiTrm_ErrorNotInitialized, QORPXI_ChassisTrig_InitializeService());
    EXPECT_TRUE(unchanged(kStorage));
}

TEST_P(HostileDisk, ChassisDescriptionIsSkippedAsUnreadable)
{
    place(kDescription);
    nQorTest::tFifoGuard l_Guard(m_System.root().pathOf(kDescription), GetParam());
    ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    // Without its description the chassis has no router driver: it opens,
    // and a route between its segments is refused as one it cannot make.
    uint32_t l_Handle = 0;
    ASSERT_EQ(0, PXISA_ChassisTrig_OpenChassis(1, "A", &l_Handle));
    ASSERT_EQ(0, PXISA_ChassisTrig_SetReservation(l_Handle, 2, 1, 1));
    EXPECT_EQ(kPXISA_ErrorUnsupported, PXISA_ChassisTrig_SetRoute(l_Handle, 1, 1, 2, 1));
    EXPECT_FALSE(l_Guard.fired()) << "the lookup waited for a writer";
    EXPECT_TRUE(unchanged(kDescription));
}

TEST_P(HostileDisk, IdentificationFileIsLeftAsItIs)
{
    place(kIdentification);
    m_System.root().writeFile(kCompanion, "companion");
    nQorTest::tFifoGuard l_Guard(m_System.root().pathOf(kIdentification), GetParam());
    EXPECT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    EXPECT_FALSE(l_Guard.fired()) << "the conversion waited for a writer";
    // A file that cannot be opened is not converted, and nothing is deleted.
    EXPECT_TRUE(unchanged(kIdentification));
    EXPECT_EQ("companion", m_System.root().readFile(kCompanion));
    EXPECT_FALSE(m_System.root().exists(kStorage));
}

// The driver is refused without being loaded; the chassis' calls then
// find no entry point.
TEST_P(HostileDisk, RouterDriverIsRefusedAsOneThatCannotBeLoaded)
{
    place(kDriver);
    nQorTest::tFifoGuard l_Guard(m_System.root().pathOf(kDriver), GetParam());
    ASSERT_EQ(0, QORPXI_ChassisTrig_InitializeService());
    uint32_t l_Handle = 0;
    EXPECT_EQ(kQorPxiTrm_ErrorRouterEntryPointMissing, QORPXI_ChassisTrig_OpenChassis(kOwnKey, "A", &l_Handle, 0));
    EXPECT_EQ(0u, l_Handle);
    EXPECT_FALSE(l_Guard.fired()) << "the load waited for a writer";
    EXPECT_TRUE(unchanged(kDriver));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, HostileDisk, ::testing::ValuesIn(nQorTest::hostileKinds()),
                         [](const ::testing::TestParamInfo<nQorTest::tHostileKind>& a_Info) {
                             switch (a_Info.param) {
                             case nQorTest::kHostileFifo: return std::string("Fifo");
                             case nQorTest::kHostileZeroLink: return std::string("ZeroLink");
                             case nQorTest::kHostileFolder: return std::string("Folder");
                             case nQorTest::kHostileHugeFile: return std::string("HugeFile");
                             }
                             return std::string("Unknown");
                         });

} // namespace
