// Tests of the chassis identifiers: the operations each kind refuses, and
// equality within and across kinds.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "qorapal/qorerr.h"
#include "source/cQorChassisIdentifier.h"
#include "source/cThirdPartyChassisIdentifier.h"
#include "source/iChassisIdentifier.h"

using nQORPXITRM_4_0_1::cQorChassisIdentifier;
using nQORPXITRM_4_0_1::cThirdPartyChassisIdentifier;
using nQORPXITRM_4_0_1::iChassisIdentifier;

namespace {

// Sets five of the six base fields and leaves m_IsQorChassis as the constructor set it. It avoids
// the router setters, which a vendor identifier refuses, so it works for both kinds.
void fillBase(iChassisIdentifier& a_Identifier)
{
    a_Identifier.m_Manufacturer = "Qor";
    a_Identifier.m_Model = "PXIe-1088";
    a_Identifier.m_ChassisKind = 2;
    a_Identifier.m_SlotOneIsQor = true;
    a_Identifier.m_ChassisKey = "PXIeChassis(123)";
}

// Runs a_Call and expects the unsupported exception with its detail.
void expectUnsupported(const std::function<void()>& a_Call)
{
    // Only qorerr::Exception is caught. Any other type leaves the function and fails the test
    // through the framework.
    try {
        a_Call();
        ADD_FAILURE() << "no exception";
    } catch (const qorerr::Exception& l_Exception) {
        EXPECT_EQ(l_Exception.code(), kPXISA_ErrorUnsupported);
        // The detail is searched for single members and not compared whole, so other members may
        // change freely. It has to name the base class source file, so a refusal raised from a
        // derived class's own file would fail here.
        const std::string l_Detail = l_Exception.getDetail();
        EXPECT_NE(l_Detail.find("\"error_constant\":\"kPXISA_ErrorUnsupported\""), std::string::npos) << l_Detail;
        EXPECT_NE(l_Detail.find("\"file\":\"source/iChassisIdentifier.cpp\""), std::string::npos) << l_Detail;
        EXPECT_NE(l_Detail.find("\"component\":\"qorpxitrm\""), std::string::npos) << l_Detail;
    }
}

// A kind of identifier derived from the maker's, with the same fields.
class cDerivedQorIdentifier : public cQorChassisIdentifier {};

} // namespace

// The constructor decides m_IsQorChassis: true for one kind, false for the other. The router texts
// start empty and are readable at once, without a setter call first.
TEST(iChassisIdentifier, StartsAsTheMakersChassisWithKindZero)
{
    cQorChassisIdentifier l_Identifier;
    EXPECT_TRUE(l_Identifier.m_IsQorChassis);
    EXPECT_EQ(l_Identifier.m_ChassisKind, 0u);
    EXPECT_FALSE(l_Identifier.m_SlotOneIsQor);
    EXPECT_EQ(l_Identifier.GetTriggerRouterName(), "");
    EXPECT_EQ(l_Identifier.GetRouterChassisDescriptor(), "");

    cThirdPartyChassisIdentifier l_Other("Acme", "acmetrig.dll");
    EXPECT_FALSE(l_Other.m_IsQorChassis);
    EXPECT_EQ(l_Other.GetVendorName(), "Acme");
    EXPECT_EQ(l_Other.GetTriggerManagerLibrary(), "acmetrig.dll");
}

TEST(iChassisIdentifier, MakersIdentifierKeepsRouterTexts)
{
    cQorChassisIdentifier l_Identifier;
    l_Identifier.SetTriggerRouterName("qorsimrouter");
    l_Identifier.SetRouterChassisDescriptor("Qor##PXIe-1088##7");
    EXPECT_EQ(l_Identifier.GetTriggerRouterName(), "qorsimrouter");
    EXPECT_EQ(l_Identifier.GetRouterChassisDescriptor(), "Qor##PXIe-1088##7");
}

// Vendor name and library exist only for the other kind. Asking for them throws and does not
// return an empty text, so callers must check the kind first.
TEST(iChassisIdentifier, MakersIdentifierRefusesVendorOperations)
{
    cQorChassisIdentifier l_Identifier;
    expectUnsupported([&] { l_Identifier.GetVendorName(); });
    expectUnsupported([&] { l_Identifier.GetTriggerManagerLibrary(); });
}

TEST(iChassisIdentifier, VendorIdentifierRefusesRouterOperations)
{
    cThirdPartyChassisIdentifier l_Identifier("Acme", "acmetrig.dll");
    expectUnsupported([&] { l_Identifier.GetTriggerRouterName(); });
    expectUnsupported([&] { l_Identifier.GetRouterChassisDescriptor(); });
    // The setters throw as well, so a text meant for the other kind is not silently lost.
    expectUnsupported([&] { l_Identifier.SetTriggerRouterName("x"); });
    expectUnsupported([&] { l_Identifier.SetRouterChassisDescriptor("x"); });
}

TEST(iChassisIdentifier, EqualsComparesEveryBaseField)
{
    // Each change touches exactly one value. The first alters only the case of a letter, "Qor" to
    // "qor", so the comparison must be case-sensitive. The last two cover the router texts, which
    // count towards equality too.
    const std::function<void(iChassisIdentifier&)> l_Changes[] = {
        [](iChassisIdentifier& a_Id) { a_Id.m_Manufacturer = "qor"; },
        [](iChassisIdentifier& a_Id) { a_Id.m_Model = "PXIe-1089"; },
        [](iChassisIdentifier& a_Id) { a_Id.m_ChassisKind = 3; },
        [](iChassisIdentifier& a_Id) { a_Id.m_SlotOneIsQor = false; },
        [](iChassisIdentifier& a_Id) { a_Id.m_IsQorChassis = false; },
        [](iChassisIdentifier& a_Id) { a_Id.m_ChassisKey = "PXIeChassis(124)"; },
        [](iChassisIdentifier& a_Id) { a_Id.SetTriggerRouterName("other"); },
        [](iChassisIdentifier& a_Id) { a_Id.SetRouterChassisDescriptor("other"); },
    };
    cQorChassisIdentifier l_Left;
    fillBase(l_Left);
    l_Left.SetTriggerRouterName("qorsimrouter");
    l_Left.SetRouterChassisDescriptor("desc");
    int l_Index = 0;
    for (const std::function<void(iChassisIdentifier&)>& l_Change : l_Changes) {
        SCOPED_TRACE(l_Index++);
        // A new object per round, so that changes do not pile up and each inequality has a single
        // cause.
        cQorChassisIdentifier l_Right;
        fillBase(l_Right);
        l_Right.SetTriggerRouterName("qorsimrouter");
        l_Right.SetRouterChassisDescriptor("desc");
        // Equality before the change proves that the change alone makes the difference.
        EXPECT_TRUE(l_Left.Equals(l_Right));
        l_Change(l_Right);
        EXPECT_FALSE(l_Left.Equals(l_Right));
        // Checked in both directions, because equality must not depend on which object is asked.
        EXPECT_FALSE(l_Right.Equals(l_Left));
    }
}

TEST(iChassisIdentifier, VendorIdentifiersCompareTheirOwnTexts)
{
    cThirdPartyChassisIdentifier l_Left("Acme", "acmetrig.dll");
    cThirdPartyChassisIdentifier l_Same("Acme", "acmetrig.dll");
    cThirdPartyChassisIdentifier l_OtherVendor("Acme2", "acmetrig.dll");
    cThirdPartyChassisIdentifier l_OtherLibrary("Acme", "acmetrig2.dll");
    // All four get the same base values, so only the vendor name or the library can tell them
    // apart.
    for (iChassisIdentifier* l_pId : {static_cast<iChassisIdentifier*>(&l_Left), static_cast<iChassisIdentifier*>(&l_Same),
                                      static_cast<iChassisIdentifier*>(&l_OtherVendor),
                                      static_cast<iChassisIdentifier*>(&l_OtherLibrary)}) {
        l_pId->m_Manufacturer = "Acme Inc";
        l_pId->m_ChassisKey = "PXIChassis(9)";
    }
    EXPECT_TRUE(l_Left.Equals(l_Same));
    EXPECT_FALSE(l_Left.Equals(l_OtherVendor));
    EXPECT_FALSE(l_Left.Equals(l_OtherLibrary));
}

TEST(iChassisIdentifier, EqualsIsFalseAcrossClasses)
{
    cQorChassisIdentifier l_Maker;
    // The vendor texts are empty like the router texts of l_Maker, which leaves the class as the
    // distinguishing point.
    cThirdPartyChassisIdentifier l_Vendor("", "");
    fillBase(l_Maker);
    fillBase(l_Vendor);
    l_Vendor.m_IsQorChassis = true; // every base field equal
    EXPECT_FALSE(l_Maker.Equals(l_Vendor));
    EXPECT_FALSE(l_Vendor.Equals(l_Maker));

    // A class derived from the maker's identifier is another class too.
    cDerivedQorIdentifier l_Derived;
    fillBase(l_Derived);
    // The comparison needs the exact class. A cast to the maker's class would accept the derived
    // object and wrongly report equality.
    EXPECT_FALSE(l_Maker.Equals(l_Derived));
    // The derived class is not unequal to everything: compared with its own class and the same
    // values, it is equal.
    EXPECT_TRUE(l_Derived.Equals(l_Derived));
}
