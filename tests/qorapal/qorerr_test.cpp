// Tests of the exception, the conversions between the status types, the
// translator, the throw of a status's error and the catching helpers.
#include "qorapal/qorerr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "qorapal/tCatch.h"
#include "support/tStatusAssert.h"

namespace {

// A fixed location, so that the JSON text made from it can be compared word for word.
const tErrorSite kSite{"src/site.cpp", 42, "qorpxitrm", "kConstant"};

// Does the same as the default function but has another address. The exception tells by the
// function pointer whether it may take over a status's buffer, and this one makes it refuse.
bool otherReallocate(tJsonStatus* a_pStatus, uint32_t a_NewCapacity)
{
    return qorDefaultJsonReallocate(a_pStatus, a_NewCapacity);
}

std::string repeated(const char* a_pUnit, size_t a_Count)
{
    std::string l_Text;
    for (size_t l_Index = 0; l_Index < a_Count; ++l_Index) {
        l_Text += a_pUnit;
    }
    return l_Text;
}

TEST(toJsonStatus, WritesFileLineAndComponent)
{
    tStatus l_Record;
    l_Record.set(kPXISA_ErrorLineReservedByOther, "qorpxitrm", "src/x.cpp", 12);
    tJsonStatus l_Status;
    EXPECT_TRUE(toJsonStatus(l_Record, l_Status));
    EXPECT_STATUS_CODE(l_Status, kPXISA_ErrorLineReservedByOther);
    // The detail written from a record has no "error_constant" member, unlike the one setWithSite
    // writes, because a record holds no constant name.
    EXPECT_STREQ(l_Status.detail(), "{\"file\":\"src/x.cpp\",\"line\":12,\"component\":\"qorpxitrm\"}");
    EXPECT_GE(l_Status.capacity, 258u);
}

TEST(toJsonStatus, CasesWithoutLocation)
{
    {
        // Code 0: nothing happens.
        tStatus l_Record;
        tJsonStatus l_Status;
        EXPECT_TRUE(toJsonStatus(l_Record, l_Status));
        EXPECT_EQ(l_Status.code, 0);
        // Success allocates nothing, so the buffer pointer stays null.
        EXPECT_EQ(l_Status.json, nullptr);
    }
    {
        // The status already holds an error: it stays.
        tStatus l_Record;
        l_Record.set(kPXISA_ErrorLineReservedByOther, "qorpxitrm", "src/x.cpp", 12);
        tJsonStatus l_Status;
        l_Status.setWithSite(-1, kSite);
        const std::string l_Before = l_Status.detail();
        EXPECT_TRUE(toJsonStatus(l_Record, l_Status));
        EXPECT_EQ(l_Status.code, -1);
        EXPECT_EQ(std::string(l_Status.detail()), l_Before);
    }
    {
        // Empty file, component only.
        tStatus l_Record;
        l_Record.set(5, "comp", "", 12);
        tJsonStatus l_Status;
        EXPECT_TRUE(toJsonStatus(l_Record, l_Status));
        EXPECT_EQ(l_Status.code, 5);
        EXPECT_STREQ(l_Status.detail(), "{\"component\":\"comp\"}");
    }
    {
        // A short record gives its code only.
        tStatus l_Record;
        l_Record.set(kPXISA_ErrorLineReservedByOther, "qorpxitrm", "src/x.cpp", 12);
        // A size of 8 is less than the 164 bytes of a full record, so the location is not read
        // from it, although it was filled in just above. The detail becomes an empty object.
        l_Record.structSize = 8;
        tJsonStatus l_Status;
        EXPECT_TRUE(toJsonStatus(l_Record, l_Status));
        EXPECT_EQ(l_Status.code, kPXISA_ErrorLineReservedByOther);
        EXPECT_STREQ(l_Status.detail(), "{}");
    }
}

TEST(fromJsonStatus, RoundTripKeepsTheLocation)
{
    // This name has 4 + 140 + 4 = 148 characters, more than the 100 that a record keeps of a file
    // name.
    const std::string l_LongFile = "src/" + repeated("abcdefghij", 14) + ".cpp";
    struct tCase {
        int32_t m_Code;
        const char* m_Component;
        std::string m_File;
        uint32_t m_Line;
    };
    // The second row needs escaping in both directions for its backslashes, quotes and tab, and
    // its line number is too large for a signed 32-bit integer.
    const tCase l_Cases[] = {
        {kPXISA_ErrorLineReservedByOther, "qorpxitrm", "src/x.cpp", 12},
        {4, "abc", "C:\\dir\\\"quoted\"\tfile.cpp", 4000000000u},
        {kQorPxiTrm_ErrorUnexpected, "qorpxitrm", l_LongFile, 1},
        {-1, "", "only/file.cpp", 0},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_File);
        tStatus l_Record;
        l_Record.set(l_Case.m_Code, l_Case.m_Component, l_Case.m_File.c_str(), l_Case.m_Line);
        tJsonStatus l_Status;
        ASSERT_TRUE(toJsonStatus(l_Record, l_Status));
        tStatus l_Back;
        fromJsonStatus(l_Status, l_Back);
        EXPECT_STATUS_CODE(l_Back, l_Case.m_Code);
        // The comparison is with the stored record and not with the table, because a long file
        // name is already shortened there.
        EXPECT_STREQ(l_Back.component, l_Record.component);
        EXPECT_STREQ(l_Back.file, l_Record.file);
        EXPECT_EQ(l_Back.line, l_Record.line);
    }
}

TEST(fromJsonStatus, ReadsTheDetail)
{
    // Of these 120 characters the last 100 are kept, hence the expected substr(20): the end of a
    // path says more than its beginning.
    const std::string l_File120 = repeated("0123456789", 12);
    struct tCase {
        std::string m_Detail;
        const char* m_Component;
        std::string m_File;
        uint32_t m_Line;
    };
    // A line counts only if it is a JSON number at the top level; a string, true or a nested
    // object gives 0. The fraction is cut off and negative values wrap into 32 unsigned bits, so
    // -12.7 becomes -12 and then 4294967284. A leading zero means octal: 012 is 8 + 2 = 10. Of two
    // equal names the first wins, and names are compared after unescaping. A component keeps its
    // last 9 characters. A file name is cut to 100 while still escaped, so an escaped backslash
    // counts as two.
    const tCase l_Cases[] = {
        {"{\"file\":\"a.cpp\",\"line\":\"12\",\"component\":\"qorpxitrm\"}", "qorpxitrm", "a.cpp", 0},
        {"{\"line\":12}", "", "", 12},
        {"{\"line\":4294967295}", "", "", 4294967295u},
        {"{\"line\":-1}", "", "", 4294967295u},
        {"{\"line\":012}", "", "", 10},
        {"{\"line\":-12.7}", "", "", 4294967284u},
        {"{\"line\":12.9}", "", "", 12},
        {"{\"line\":1.5e2}", "", "", 150},
        {"{\"line\":7E+1}", "", "", 70},
        {"{\"line\":true}", "", "", 0},
        {"{\"line\":1,\"line\":2}", "", "", 1},
        {"{\"l\\u0069ne\":9}", "", "", 9},
        {"{\"x\":{\"line\":5},\"file\":[\"f\"]}", "", "", 0},
        {" \r\n{ \"line\" : 33 } \t", "", "", 33},
        {"{\"component\":\"averylongcomponentname\"}", "onentname", "", 0},
        {"{\"component\":\"a\\tb\"}", "a\tb", "", 0},
        {"{\"file\":\"C:\\\\dir\\\\f.cpp\",\"line\":3}", "", "C:\\dir\\f.cpp", 3},
        {"{\"file\":\"x\\u0041\\/b\"}", "", "xA/b", 0},
        // Backslashes that lead the stored form are dropped.
        {"{\"file\":\"\\\\dir\\\\f.cpp\"}", "", "dir\\f.cpp", 0},
        {"{\"file\":\"" + l_File120 + "\"}", "", l_File120.substr(20), 0},
        // Cut after 2 stored characters: an escaped backslash then leads and is dropped.
        {"{\"file\":\"ab\\\\" + repeated("x", 98) + "\"}", "", repeated("x", 98), 0},
        // Cut inside the text: the escaped backslash survives.
        {"{\"file\":\"abc\\\\" + repeated("x", 97) + "\"}", "", "c\\" + repeated("x", 97), 0},
        // Texts that do not parse give no members.
        {"{\"line\":5", "", "", 0},
        {"{\"line\":5} x", "", "", 0},
        {"{\"line\":05,}", "", "", 0},
        {"{\"file\":\"a\x01\",\"line\":5}", "", "", 0},
        {"{\"file\":\"a\\x\",\"line\":5}", "", "", 0},
        {"[{\"line\":5}]", "", "", 0},
        {"", "", "", 0},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Detail);
        tJsonStatus l_Status;
        l_Status.setCode(kPXISA_ErrorLineAlreadyReserved);
        // The detail goes straight into the buffer, past the function that normally writes it, so
        // that malformed texts can be tried as well.
        ASSERT_TRUE(qorDefaultJsonReallocate(&l_Status, static_cast<uint32_t>(l_Case.m_Detail.size() + 2)));
        std::memset(l_Status.json, 0, 2);
        std::memcpy(l_Status.json, l_Case.m_Detail.data(), l_Case.m_Detail.size());
        tStatus l_Record;
        // The record starts with a warning and a location of its own. The error replaces all of
        // it: members the detail lacks come out empty or 0, not as "warn.cpp" and 99.
        l_Record.set(3, "warn", "warn.cpp", 99);
        fromJsonStatus(l_Status, l_Record);
        // The code arrives even when the detail cannot be parsed; only the location is lost.
        EXPECT_STATUS_CODE(l_Record, kPXISA_ErrorLineAlreadyReserved);
        EXPECT_STREQ(l_Record.component, l_Case.m_Component);
        EXPECT_EQ(std::string(l_Record.file), l_Case.m_File);
        EXPECT_EQ(l_Record.line, l_Case.m_Line);
    }
}

TEST(fromJsonStatus, ChangesNothingForSuccessOrARecordInError)
{
    tJsonStatus l_Success;
    tStatus l_Record;
    fromJsonStatus(l_Success, l_Record);
    EXPECT_STATUS_OK(l_Record);

    tJsonStatus l_Error;
    l_Error.setWithSite(kPXISA_ErrorUnsupported, kSite);
    // The first error wins: a record that already holds one keeps both its code and its location
    // when another is converted into it.
    l_Record.set(-1, "first", "first.cpp", 1);
    fromJsonStatus(l_Error, l_Record);
    EXPECT_STATUS_CODE(l_Record, -1);
    EXPECT_STREQ(l_Record.file, "first.cpp");

    // Without a buffer: the code with an empty location.
    tJsonStatus l_Bare;
    l_Bare.setCode(-9);
    tStatus l_Fresh;
    fromJsonStatus(l_Bare, l_Fresh);
    EXPECT_STATUS_CODE(l_Fresh, -9);
    EXPECT_STREQ(l_Fresh.file, "");
    EXPECT_EQ(l_Fresh.line, 0u);
}

TEST(qorerrException, DefaultHasNoDetail)
{
    qorerr::Exception l_Exception;
    EXPECT_EQ(l_Exception.code(), 0);
    // Without a detail both getters return an empty text and not null, so a handler can print them
    // without a check.
    EXPECT_STREQ(l_Exception.getDetail(), "");
    EXPECT_STREQ(l_Exception.what(), "");
}

TEST(qorerrException, ThrowWithSiteCarriesTheDetail)
{
    try {
        qorerr::throwWithSite(kQorPxiTrm_ErrorJsonType, kSite);
        // Reached only if the call above returns; then it ends the test as failed.
        FAIL() << "nothing thrown";
    } catch (const std::exception& l_Exception) {
        // Catching by the standard base class shows that what() gives the JSON detail to handlers
        // that know nothing of this library. The cast below then confirms the real type.
        EXPECT_STREQ(l_Exception.what(), "{\"error_constant\":\"kConstant\",\"file\":\"src/site.cpp\",\"line\":42,"
                                         "\"component\":\"qorpxitrm\"}");
        const qorerr::Exception* l_pOwn = dynamic_cast<const qorerr::Exception*>(&l_Exception);
        ASSERT_NE(l_pOwn, nullptr);
        EXPECT_EQ(l_pOwn->code(), kQorPxiTrm_ErrorJsonType);
        EXPECT_STREQ(l_pOwn->getDetail(), l_Exception.what());
    }
    try {
        QOR_THROW_CODE(kPXISA_ErrorInvalidParameter);
    } catch (const qorerr::ExceptionBase& l_Exception) {
        EXPECT_EQ(l_Exception.code(), kPXISA_ErrorInvalidParameter);
        // Searches the detail for the file name alone, so the test does not depend on the line at
        // which the macro stands.
        EXPECT_NE(std::strstr(l_Exception.getDetail(), __FILE__), nullptr);
    }
}

TEST(qorerrException, AdoptsTheBufferOfAStatusWithTheSameReallocate)
{
    tJsonStatus l_Source;
    l_Source.setWithSite(kPXISA_ErrorLineReservedByOther, kSite);
    // Pointer and capacity are noted beforehand because the constructor takes them out of the
    // source.
    char* l_pBuffer = l_Source.json;
    const uint32_t l_Capacity = l_Source.capacity;
    qorerr::Exception l_Exception(l_Source);
    EXPECT_EQ(l_Exception.code(), kPXISA_ErrorLineReservedByOther);
    EXPECT_EQ(l_Exception.status().json, l_pBuffer);
    EXPECT_EQ(l_Exception.status().capacity, l_Capacity);
    // The source must give up its pointer, or two objects would own one buffer and both would free
    // it.
    EXPECT_EQ(l_Source.json, nullptr);
    EXPECT_EQ(l_Source.capacity, 0u);
    // The code stays in the source.
    EXPECT_EQ(l_Source.code, kPXISA_ErrorLineReservedByOther);

    qorerr::Exception l_Copy(l_Exception);
    // A copy gets a buffer of its own with the same text, so that each exception can release its
    // own.
    EXPECT_NE(l_Copy.status().json, l_pBuffer);
    EXPECT_STREQ(l_Copy.getDetail(), l_Exception.getDetail());
}

TEST(qorerrException, CopiesTheTextOfAStatusWithAnotherReallocate)
{
    tJsonStatus l_Source;
    // Set before the buffer exists, so that the buffer is allocated through this function and not
    // through the default one.
    l_Source.reallocate = otherReallocate;
    l_Source.setWithSite(kPXISA_ErrorLineReservedByOther, kSite);
    qorerr::Exception l_Exception(l_Source);
    EXPECT_EQ(l_Exception.code(), kPXISA_ErrorLineReservedByOther);
    // The exception works with the default function and must not take over a buffer that belongs
    // to another one. It copies the text, and the source keeps its buffer.
    EXPECT_NE(l_Exception.status().json, l_Source.json);
    ASSERT_NE(l_Source.json, nullptr);
    EXPECT_STREQ(l_Exception.getDetail(), l_Source.json);
    EXPECT_EQ(l_Exception.status().reallocate, &qorDefaultJsonReallocate);
}

// A method that was handed a tStatus and runs tJsonStatus code inside it.
void reportThroughTranslator(tStatus& a_Status, int32_t a_Code)
{
    // The translator lends out a tJsonStatus for the inner code and carries its result into
    // a_Status when it goes out of scope. Until then a_Status does not show what the inner code
    // reported.
    tStatusTranslator l_Translator(a_Status);
    tJsonStatus& l_Json = l_Translator;
    l_Json.setWithSite(a_Code, tErrorSite{"src/inner.cpp", 17, "qorpxitrm", "kInner"});
}

TEST(tStatusTranslator, CarriesTheCodeAndLocationBack)
{
    tStatus l_Record;
    reportThroughTranslator(l_Record, kQorPxiTrm_ErrorInvalidParameter);
    EXPECT_STATUS_CODE(l_Record, kQorPxiTrm_ErrorInvalidParameter);
    EXPECT_STREQ(l_Record.file, "src/inner.cpp");
    EXPECT_EQ(l_Record.line, 17u);
    EXPECT_STREQ(l_Record.component, "qorpxitrm");

    // The outer status already holds an error, so the inner one is dropped along with its
    // location.
    tStatus l_Error;
    l_Error.set(-1, "first", "first.cpp", 1);
    reportThroughTranslator(l_Error, kQorPxiTrm_ErrorInvalidParameter);
    EXPECT_STATUS_CODE(l_Error, -1);
    EXPECT_STREQ(l_Error.file, "first.cpp");

    tStatus l_Warning;
    l_Warning.set(6, "warn", "warn.cpp", 2);
    // A second warning does not replace the first: 6 stays and 7 is lost. The error reported next
    // does replace it, code and location together.
    reportThroughTranslator(l_Warning, 7);
    EXPECT_STATUS_CODE(l_Warning, 6);
    EXPECT_STREQ(l_Warning.file, "warn.cpp");
    reportThroughTranslator(l_Warning, kPXISA_ErrorLineNotReserved);
    EXPECT_STATUS_CODE(l_Warning, kPXISA_ErrorLineNotReserved);
    EXPECT_STREQ(l_Warning.file, "src/inner.cpp");
}

TEST(qorerrThrowIfError, ThrowsTheErrorOfAStatus)
{
    try {
        tStatus l_Status;
        // The constructor fills in the size; the conversion goes by it to tell a full record from
        // a short one.
        EXPECT_EQ(l_Status.structSize, 164u);
        l_Status.set(kQorPxiTrm_ErrorOSFault, "qorpxitrm", "src/thrower.cpp", 5);
        qorerr::throwIfError(l_Status);
    } catch (const qorerr::Exception& l_Exception) {
        EXPECT_EQ(l_Exception.code(), kQorPxiTrm_ErrorOSFault);
        EXPECT_STREQ(l_Exception.getDetail(), "{\"file\":\"src/thrower.cpp\",\"line\":5,\"component\":\"qorpxitrm\"}");
        // The handler is the passing way out. If nothing is thrown, control reaches the failure at
        // the end.
        return;
    }
    FAIL() << "nothing thrown";
}

TEST(qorerrThrowIfError, SuccessAndWarningsOfAStatusDoNotThrow)
{
    // Negative codes are errors and positive ones are warnings, so neither 0 nor 4 may throw.
    EXPECT_NO_THROW({
        tStatus l_Status;
        qorerr::throwIfError(l_Status);
    });
    EXPECT_NO_THROW({
        tStatus l_Status;
        l_Status.set(4, "w", "w.cpp", 1);
        qorerr::throwIfError(l_Status);
    });
}

TEST(qorerrThrowIfError, ThrowsTheErrorOfAJsonStatusWithItsBuffer)
{
    try {
        tJsonStatus l_Status;
        l_Status.setWithSite(kQorPxiTrm_ErrorInvalidParameter, kSite);
        qorerr::throwIfError(l_Status);
    } catch (const qorerr::Exception& l_Exception) {
        EXPECT_EQ(l_Exception.code(), kQorPxiTrm_ErrorInvalidParameter);
        // The member "error_constant" survives here, because the JSON text is handed over as it is
        // and does not pass through a tStatus record.
        EXPECT_STREQ(l_Exception.getDetail(), "{\"error_constant\":\"kConstant\",\"file\":\"src/site.cpp\",\"line\":42,"
                                              "\"component\":\"qorpxitrm\"}");
        return;
    }
    FAIL() << "nothing thrown";
}

TEST(qorerrThrowIfError, JsonStatusKeepsItsCodeAndHandsOnItsBuffer)
{
    tJsonStatus l_Status;
    l_Status.setWithSite(kQorPxiTrm_ErrorJsonType, kSite);
    ASSERT_NE(l_Status.json, nullptr);
    EXPECT_THROW(qorerr::throwIfError(l_Status), qorerr::Exception);
    // After the throw the status can still be asked for its code, but its detail has moved into
    // the exception.
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorJsonType);
    EXPECT_EQ(l_Status.json, nullptr);
    EXPECT_EQ(l_Status.capacity, 0u);
}

TEST(qorerrThrowIfError, WarningsOfAJsonStatusDoNotThrowAndTheBufferIsFreed)
{
    EXPECT_NO_THROW({
        tJsonStatus l_Status;
        l_Status.setWithSite(3, kSite); // the leak checker sees a buffer left behind
        qorerr::throwIfError(l_Status);
    });
}

// Statuses that hold an error end their scope while another exception
// propagates: nothing throws from their destructors (a second exception
// would terminate the process).
struct tStatusesDuringUnwinding {
    // Runs while the exception from the test's try block is propagating. The two inner scopes end
    // before the flag is set, so the flag proves that both statuses were destroyed without a
    // throw.
    ~tStatusesDuringUnwinding()
    {
        {
            tStatus l_Status;
            l_Status.set(-1, "qorpxitrm", "a.cpp", 1);
        }
        {
            tJsonStatus l_Status;
            l_Status.setWithSite(kPXISA_ErrorUnsupported, kSite);
        }
        m_Reached = true;
    }
    // Static, because the object itself is already gone when the test looks at the result.
    static bool m_Reached;
};
bool tStatusesDuringUnwinding::m_Reached = false;

TEST(qorerrThrowIfError, StatusesHoldingAnErrorEndTheirScopeWhileAnotherExceptionPropagates)
{
    // Cleared first, so that a true left by an earlier run in the same process cannot make the
    // test pass.
    tStatusesDuringUnwinding::m_Reached = false;
    try {
        // Has to be declared before the throw and inside the try block, or unwinding would not
        // destroy it.
        tStatusesDuringUnwinding l_Statuses;
        throw std::runtime_error("first");
    } catch (const std::runtime_error& l_Exception) {
        EXPECT_STREQ(l_Exception.what(), "first");
    }
    EXPECT_TRUE(tStatusesDuringUnwinding::m_Reached);
}

TEST(catchInto, TurnsExceptionsIntoCodes)
{
    struct tCase {
        const char* m_Name;
        int32_t m_Before;
        int m_Throw; // 0 nothing, 1 qorerr::Exception -52006, 2 std::bad_alloc
        bool m_Finished;
        int32_t m_Code;
    };
    // An exception of the library brings its own code, while std::bad_alloc has none and becomes
    // the general unexpected error. Either one replaces a warning, but an error already in the
    // status stays.
    const tCase l_Cases[] = {
        {"nothing thrown", 0, 0, true, 0},
        {"exception", 0, 1, false, kQorPxiTrm_ErrorJsonItemNotFound},
        {"bad_alloc", 0, 2, false, kQorPxiTrm_ErrorUnexpected},
        {"warning then exception", 5, 1, false, kQorPxiTrm_ErrorJsonItemNotFound},
        {"error then exception", -1, 1, false, -1},
        {"error then bad_alloc", -1, 2, false, -1},
    };
    for (const tCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Name);
        tStatus l_Status;
        l_Status.set(l_Case.m_Before, "before", "before.cpp", 1);
        // The expected line is that of the macro call, so the call must stay directly below this
        // statement; a line put between them breaks the test.
        const uint32_t l_Line = __LINE__ + 1;
        // The result says whether the body ran to its end, independently of the status: with an
        // earlier error and an exception it is false, although the status does not change.
        const bool l_Finished = QOR_CATCH_INTO(l_Status, [&] {
            if (l_Case.m_Throw == 1) {
                QOR_THROW_CODE(jsonErrorsObjectItemNotFound);
            }
            if (l_Case.m_Throw == 2) {
                throw std::bad_alloc();
            }
        });
        EXPECT_EQ(l_Finished, l_Case.m_Finished);
        EXPECT_STATUS_CODE(l_Status, l_Case.m_Code);
        // The location is checked in the rows where the catch wrote the status, and it is the
        // place of the catching macro, not of the throw inside the body.
        if ((l_Case.m_Before == 0 && l_Case.m_Throw != 0) || l_Case.m_Before > 0) {
            EXPECT_STREQ(l_Status.file, __FILE__);
            EXPECT_EQ(l_Status.line, l_Line);
            EXPECT_STREQ(l_Status.component, "qorpxitrm");
        }
    }
    tStatus l_Status;
    // This form takes the code to report from the caller, so the code of the thrown exception does
    // not reach the status.
    QOR_CATCH_INTO_AS(l_Status, kQorPxiTrm_ErrorInternal, [] { QOR_THROW(kQorPxiTrm_ErrorJsonItemNotFound, "x"); });
    EXPECT_STATUS_CODE(l_Status, kQorPxiTrm_ErrorInternal);
}

} // namespace
