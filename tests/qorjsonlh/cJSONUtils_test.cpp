// Tests of the JSON helpers: the codes and error constants of every checked
// condition, case-insensitive lookup, the integer conversion's bounds, the
// owning handle and the array iterator.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>

#include <boost/numeric/conversion/cast.hpp>
#include <cjson/cJSON.h>

#include "qorjsonlh/cJSONUtils.h"
#include "qorjsonlh/tJsonTestSupport.h"
#include "qorpxitrm.h"

namespace {

using nQorTest::throwsJsonError;
using nQorTest::tCJsonAllocationFault;
using qorjsonlh::cJSONUtils;
using qorjsonlh::tArrayIterator;
using qorjsonlh::tJsonHandle;

TEST(cJSONUtils, ParseRefusesTextThatIsNotJson)
{
    // Covers empty and blank text, a cut-off object, a missing value, a missing colon and a
    // trailing comma. They share one code and one error constant, so a caller cannot tell them
    // apart by these.
    const char* const l_Texts[] = {"", " ", "{", "not json", "{\"a\":}", "{\"a\" 1}", "[1,]"};
    for (const char* l_pText : l_Texts) {
        SCOPED_TRACE(l_pText);
        EXPECT_TRUE(throwsJsonError([&] { cJSONUtils::parse(l_pText); }, kQorPxiTrm_ErrorInvalidParameter, "jsonErrorsInvalidJSON"));
    }
}

TEST(cJSONUtils, ParseSkipsByteOrderMark)
{
    // The three bytes EF BB BF are the UTF-8 byte order mark. The escape \xBF ends at the brace
    // because '{' is no hexadecimal digit; a digit or a letter from a to f there would be read as
    // part of it.
    tJsonHandle l_Document = cJSONUtils::parse("\xEF\xBB\xBF{\"a\":7}");
    ASSERT_TRUE(l_Document);
    EXPECT_EQ(7, cJSONUtils::getInteger(cJSONUtils::getMember(l_Document.get(), "a")));
}

TEST(cJSONUtils, PrintIsFormattedWithTabsAndLineFeeds)
{
    tJsonHandle l_Document = cJSONUtils::parse("{\"a\":1,\"b\":{\"c\":\"x\"},\"d\":[1,2]}");
    // Fixes the exact layout: a tab after each colon, one member per line, but an array of numbers
    // on a single line. A change of the print settings shows up here.
    EXPECT_EQ("{\n\t\"a\":\t1,\n\t\"b\":\t{\n\t\t\"c\":\t\"x\"\n\t},\n\t\"d\":\t[1, 2]\n}",
              cJSONUtils::print(l_Document.get()));
}

TEST(cJSONUtils, PrintOutOfMemoryThrowsBadAlloc)
{
    tJsonHandle l_Document = cJSONUtils::parse("{\"a\":1}");
    // Set up after the parse, so that it is the printing that runs out of memory. hit() then
    // confirms that the exception came with the fault and not for another reason.
    tCJsonAllocationFault l_Fault(1, true);
    EXPECT_THROW(cJSONUtils::print(l_Document.get()), std::bad_alloc);
    EXPECT_TRUE(tCJsonAllocationFault::hit());
}

TEST(cJSONUtils, AssertsRefuseOtherTypes)
{
    tJsonHandle l_Document = cJSONUtils::parse("{\"o\":{},\"a\":[],\"s\":\"x\",\"n\":1,\"t\":true,\"z\":null}");
    const cJSON* l_pRoot = l_Document.get();
    // The five members that are not the object; the list for arrays below swaps "a" for "o". cJSON
    // uses one struct for every type, so the compiler cannot catch such a mix-up and the check has
    // to happen at run time.
    const char* const l_NotObjects[] = {"a", "s", "n", "t", "z"};
    for (const char* l_pName : l_NotObjects) {
        SCOPED_TRACE(l_pName);
        const cJSON* l_pItem = cJSONUtils::getMember(l_pRoot, l_pName);
        EXPECT_TRUE(throwsJsonError([&] { cJSONUtils::assertObject(l_pItem); }, kQorPxiTrm_ErrorJsonType, "jsonErrorsNotAnObject"));
    }
    const char* const l_NotArrays[] = {"o", "s", "n", "t", "z"};
    for (const char* l_pName : l_NotArrays) {
        SCOPED_TRACE(l_pName);
        const cJSON* l_pItem = cJSONUtils::getMember(l_pRoot, l_pName);
        EXPECT_TRUE(throwsJsonError([&] { cJSONUtils::assertArray(l_pItem); }, kQorPxiTrm_ErrorJsonType, "jsonErrorsNotAnArray"));
    }
    EXPECT_NO_THROW(cJSONUtils::assertObject(cJSONUtils::getMember(l_pRoot, "o")));
    EXPECT_NO_THROW(cJSONUtils::assertArray(cJSONUtils::getMember(l_pRoot, "a")));
    // A null item counts as one of the wrong type and must not be dereferenced.
    EXPECT_TRUE(throwsJsonError([] { cJSONUtils::assertObject(nullptr); }, kQorPxiTrm_ErrorJsonType, "jsonErrorsNotAnObject"));
    EXPECT_TRUE(throwsJsonError([] { cJSONUtils::assertArray(nullptr); }, kQorPxiTrm_ErrorJsonType, "jsonErrorsNotAnArray"));
}

TEST(cJSONUtils, MemberLookupIgnoresLetterCaseAndTakesTheFirstMatch)
{
    tJsonHandle l_Document = cJSONUtils::parse("{\"Bus\":1,\"BUS\":2,\"Line\":3}");
    EXPECT_EQ(1, cJSONUtils::getInteger(cJSONUtils::getMember(l_Document.get(), "bus")));
    // "BUS" is spelled exactly like the second member, yet the first one, "Bus", is returned:
    // position decides, not the better match.
    EXPECT_EQ(1, cJSONUtils::getInteger(cJSONUtils::getMember(l_Document.get(), "BUS")));
    EXPECT_EQ(3, cJSONUtils::getInteger(cJSONUtils::findMember(l_Document.get(), "LINE")));
}

TEST(cJSONUtils, MissingMemberIsAnErrorForGetAndTheEndMarkerForFind)
{
    tJsonHandle l_Document = cJSONUtils::parse("{\"Bus\":1}");
    EXPECT_TRUE(throwsJsonError([&] { cJSONUtils::getMember(l_Document.get(), "Line"); }, kQorPxiTrm_ErrorJsonItemNotFound,
                                "jsonErrorsObjectItemNotFound"));
    // Absence is a normal answer here, so optional members are looked up with findMember() and
    // required ones with getMember().
    EXPECT_EQ(nullptr, cJSONUtils::findMember(l_Document.get(), "Line"));
}

TEST(cJSONUtils, MemberLookupRequiresAnObject)
{
    // The object with the member sits one level down, and the lookup does not descend to it. Even
    // findMember() throws here: null stands for a missing member, not for an item of the wrong
    // type.
    tJsonHandle l_Document = cJSONUtils::parse("[{\"Bus\":1}]");
    EXPECT_TRUE(throwsJsonError([&] { cJSONUtils::getMember(l_Document.get(), "Bus"); }, kQorPxiTrm_ErrorJsonType,
                                "jsonErrorsNotAnObject"));
    EXPECT_TRUE(throwsJsonError([&] { cJSONUtils::findMember(l_Document.get(), "Bus"); }, kQorPxiTrm_ErrorJsonType,
                                "jsonErrorsNotAnObject"));
}

TEST(cJSONUtils, GetStringCopiesStringsOnly)
{
    tJsonHandle l_Document = cJSONUtils::parse("{\"s\":\"Qor \\\"label\\\"\",\"n\":5,\"e\":\"\"}");
    // The escapes are resolved, so the result holds plain quotes. An empty string is a valid
    // value, and the number 5 is refused rather than turned into text.
    EXPECT_EQ("Qor \"label\"", cJSONUtils::getString(cJSONUtils::getMember(l_Document.get(), "s")));
    EXPECT_EQ("", cJSONUtils::getString(cJSONUtils::getMember(l_Document.get(), "e")));
    EXPECT_TRUE(throwsJsonError([&] { cJSONUtils::getString(cJSONUtils::getMember(l_Document.get(), "n")); },
                                kQorPxiTrm_ErrorJsonType, "jsonErrorsTypeMismatch"));
}

struct tIntegerCase {
    // The number as JSON text, so the case passes through the parser just as a value from a
    // document does.
    const char* m_Input;
    int32_t m_Expected;
};

TEST(cJSONUtils, GetIntegerTruncatesTowardZeroInsideTheRange)
{
    // The fraction is dropped toward zero, and a value counts as inside the range if what remains
    // fits: 2147483647.9 gives 2147483647, and -2147483648.9 gives INT32_MIN.
    const tIntegerCase l_Cases[] = {
        {"0", 0},
        {"5", 5},
        {"-3.7", -3},
        {"3.7", 3},
        {"-0.9", 0},
        {"2147483647", 2147483647},
        {"2147483647.9", 2147483647},
        {"-2147483648", INT32_MIN},
        {"-2147483648.9", INT32_MIN},
        {"1e3", 1000},
    };
    for (const tIntegerCase& l_Case : l_Cases) {
        SCOPED_TRACE(l_Case.m_Input);
        tJsonHandle l_Document = cJSONUtils::parse(std::string("{\"v\":") + l_Case.m_Input + "}");
        EXPECT_EQ(l_Case.m_Expected, cJSONUtils::getInteger(cJSONUtils::getMember(l_Document.get(), "v")));
    }
}

TEST(cJSONUtils, GetIntegerOutsideTheRangeThrowsTheNumericCastOverflow)
{
    // 2147483648 is the first whole number above the range and -2147483649 the first below it.
    // 1e999 is too large for a double and is parsed as infinity, which must also end as an
    // overflow. cJSON clamps its own valueint to the int range, so that field alone could not
    // reveal these cases.
    const char* const l_Positive[] = {"1e10", "2147483648", "2147483648.5", "1e999"};
    for (const char* l_pInput : l_Positive) {
        SCOPED_TRACE(l_pInput);
        tJsonHandle l_Document = cJSONUtils::parse(std::string("{\"v\":") + l_pInput + "}");
        const cJSON* l_pItem = cJSONUtils::getMember(l_Document.get(), "v");
        try {
            cJSONUtils::getInteger(l_pItem);
            // Reached only if the conversion returned. An exception of another type passes the
            // handler and fails the test as well.
            ADD_FAILURE() << "nothing thrown";
        } catch (const boost::numeric::positive_overflow& l_Overflow) {
            EXPECT_STREQ("bad numeric conversion: positive overflow", l_Overflow.what());
        }
    }
    const char* const l_Negative[] = {"-1e10", "-2147483649", "-2147483649.5"};
    for (const char* l_pInput : l_Negative) {
        SCOPED_TRACE(l_pInput);
        tJsonHandle l_Document = cJSONUtils::parse(std::string("{\"v\":") + l_pInput + "}");
        const cJSON* l_pItem = cJSONUtils::getMember(l_Document.get(), "v");
        try {
            cJSONUtils::getInteger(l_pItem);
            ADD_FAILURE() << "nothing thrown";
        } catch (const boost::numeric::negative_overflow& l_Overflow) {
            EXPECT_STREQ("bad numeric conversion: negative overflow", l_Overflow.what());
        }
    }
}

TEST(cJSONUtils, GetIntegerRefusesOtherTypes)
{
    // Nothing is converted on the way: "5" is not parsed, true is not taken as 1, and [1] is not
    // unwrapped.
    const char* const l_Inputs[] = {"\"5\"", "true", "null", "{}", "[1]"};
    for (const char* l_pInput : l_Inputs) {
        SCOPED_TRACE(l_pInput);
        tJsonHandle l_Document = cJSONUtils::parse(std::string("{\"v\":") + l_pInput + "}");
        const cJSON* l_pItem = cJSONUtils::getMember(l_Document.get(), "v");
        EXPECT_TRUE(throwsJsonError([&] { cJSONUtils::getInteger(l_pItem); }, kQorPxiTrm_ErrorJsonType, "jsonErrorsTypeMismatch"));
    }
}

TEST(cJSONUtils, BuildsObjectsInTheOrderMembersAreAdded)
{
    tJsonHandle l_Document = cJSONUtils::createObject();
    cJSONUtils::addString(l_Document.get(), "Name", "K1");
    cJSONUtils::addInteger(l_Document.get(), "Min", INT32_MIN);
    tJsonHandle l_Inner = cJSONUtils::createArray();
    // Taken before the array is handed over: addItem() empties the handle, and afterwards this
    // pointer is the way to reach the array. It is valid as long as l_Document keeps the tree.
    cJSON* l_pInner = l_Inner.get();
    cJSONUtils::addItem(l_Document.get(), "List", l_Inner);
    EXPECT_FALSE(l_Inner); // the parent owns the array now
    tJsonHandle l_Element = cJSONUtils::createObject();
    cJSONUtils::addInteger(l_Element.get(), "Bus", 2);
    // The array already hangs in the document, so an element appended now appears in the printed
    // text without adding the array again.
    cJSONUtils::appendItem(l_pInner, l_Element);
    EXPECT_FALSE(l_Element);
    EXPECT_EQ("{\n\t\"Name\":\t\"K1\",\n\t\"Min\":\t-2147483648,\n\t\"List\":\t[{\n\t\t\t\"Bus\":\t2\n\t\t}]\n}",
              cJSONUtils::print(l_Document.get()));
}

TEST(cJSONUtils, AppendCopyAppendsAnIndependentDeepCopy)
{
    tJsonHandle l_Array = cJSONUtils::createArray();
    tJsonHandle l_Item = cJSONUtils::parse("{\"Source\":{\"Bus\":1}}");
    cJSONUtils::appendCopy(l_Array.get(), l_Item.get());
    // Changes the source after the copy was made, and the next line deletes it. A copy that shared
    // nodes would read 9 or touch freed memory; a deep one still gives 1.
    cJSONUtils::getMember(cJSONUtils::getMember(l_Item.get(), "Source"), "Bus")->valuedouble = 9;
    l_Item.reset();
    const cJSON* l_pCopy = *cJSONUtils::arrayBegin(l_Array.get());
    EXPECT_EQ(1, cJSONUtils::getInteger(cJSONUtils::getMember(cJSONUtils::getMember(l_pCopy, "Source"), "Bus")));
}

// Every builder step under exhausted memory: std::bad_alloc, nothing leaks
// (the sanitizer build checks) and the target is unchanged.
TEST(cJSONUtils, BuildersThrowBadAllocAndReleaseWhatTheyCreated)
{
    tJsonHandle l_Object = cJSONUtils::createObject();
    tJsonHandle l_Array = cJSONUtils::createArray();
    tJsonHandle l_Source = cJSONUtils::parse("{\"a\":[1,2,{\"b\":\"c\"}]}");
    // Taken before a fault is set up, since printing allocates as well.
    const std::string l_Before = cJSONUtils::print(l_Object.get());
    // A string member takes three allocations (item, value, name), a number two.
    for (uint32_t l_FailAt = 1; l_FailAt <= 3; ++l_FailAt) {
        SCOPED_TRACE(l_FailAt);
        // Each pass moves the failure one allocation further. At 1 nothing exists yet; at 2 and 3
        // the earlier pieces do, and they have to be released.
        tCJsonAllocationFault l_Fault(l_FailAt);
        EXPECT_THROW(cJSONUtils::addString(l_Object.get(), "Name", "value"), std::bad_alloc);
    }
    for (uint32_t l_FailAt = 1; l_FailAt <= 2; ++l_FailAt) {
        SCOPED_TRACE(l_FailAt);
        tCJsonAllocationFault l_Fault(l_FailAt);
        EXPECT_THROW(cJSONUtils::addInteger(l_Object.get(), "Number", 3), std::bad_alloc);
    }
    {
        tCJsonAllocationFault l_Fault(1);
        EXPECT_THROW(cJSONUtils::createObject(), std::bad_alloc);
    }
    {
        tCJsonAllocationFault l_Fault(1);
        EXPECT_THROW(cJSONUtils::createArray(), std::bad_alloc);
    }
    {
        // Created before the fault, so the failing allocation is one made by addItem() itself.
        tJsonHandle l_Item = cJSONUtils::createObject();
        tCJsonAllocationFault l_Fault(1);
        EXPECT_THROW(cJSONUtils::addItem(l_Object.get(), "Item", l_Item), std::bad_alloc);
        // Ownership moves only on success. Were the handle emptied before the failure, nobody
        // would be left to delete the item.
        EXPECT_TRUE(l_Item); // still owned by the handle, released with it
    }
    // The source is nested, so the six failure points leave partial copies of different size,
    // which must be freed as a whole and never reach l_Array.
    for (uint32_t l_FailAt = 1; l_FailAt <= 6; ++l_FailAt) {
        SCOPED_TRACE(l_FailAt);
        tCJsonAllocationFault l_Fault(l_FailAt);
        EXPECT_THROW(cJSONUtils::appendCopy(l_Array.get(), l_Source.get()), std::bad_alloc);
    }
    // Object and array print as they did before: no failed step left a half-added member or
    // element behind.
    EXPECT_EQ(l_Before, cJSONUtils::print(l_Object.get()));
    EXPECT_EQ("[]", cJSONUtils::print(l_Array.get()));
}

TEST(cJSONUtils, IteratorWalksTheChildrenInOrder)
{
    tJsonHandle l_Document = cJSONUtils::parse("[10, 20, 30]");
    int32_t l_Values[3] = {0, 0, 0};
    int l_Count = 0;
    const tArrayIterator l_End = cJSONUtils::arrayEnd(l_Document.get());
    for (tArrayIterator l_It = cJSONUtils::arrayBegin(l_Document.get()); l_It != l_End; ++l_It) {
        // Stops an iterator that runs past the end before it can write outside l_Values.
        ASSERT_LT(l_Count, 3);
        l_Values[l_Count++] = cJSONUtils::getInteger(*l_It);
    }
    EXPECT_EQ(3, l_Count);
    EXPECT_EQ(10, l_Values[0]);
    EXPECT_EQ(20, l_Values[1]);
    EXPECT_EQ(30, l_Values[2]);
}

TEST(cJSONUtils, EndIteratorOfAnEmptyArrayCannotBeDereferenced)
{
    tJsonHandle l_Document = cJSONUtils::parse("[]");
    const tArrayIterator l_Begin = cJSONUtils::arrayBegin(l_Document.get());
    EXPECT_TRUE(l_Begin == cJSONUtils::arrayEnd(l_Document.get()));
    // In an empty array the begin iterator is already the end one. Dereferencing it throws an
    // error instead of handing out a null item.
    EXPECT_TRUE(throwsJsonError([&] { *l_Begin; }, kQorPxiTrm_ErrorJsonItemNotFound, "jsonErrorsArrayItemOutOfBounds"));
}

TEST(cJSONUtils, IteratorRequiresAnArray)
{
    tJsonHandle l_Document = cJSONUtils::parse("{\"a\":1}");
    EXPECT_TRUE(throwsJsonError([&] { cJSONUtils::arrayBegin(l_Document.get()); }, kQorPxiTrm_ErrorJsonType, "jsonErrorsNotAnArray"));
    // arrayEnd() checks the type too, so a loop over a non-array fails whichever of the two calls
    // is made first.
    EXPECT_TRUE(throwsJsonError([&] { cJSONUtils::arrayEnd(l_Document.get()); }, kQorPxiTrm_ErrorJsonType, "jsonErrorsNotAnArray"));
}

TEST(tJsonHandle, OwnsOneDocumentAndPassesItOn)
{
    tJsonHandle l_First = cJSONUtils::parse("{\"a\":1}");
    cJSON* l_pItem = l_First.get();
    // The move hands over the same tree, as the equal pointers show, and empties the source, so
    // two handles never delete one document.
    tJsonHandle l_Second(std::move(l_First));
    EXPECT_FALSE(l_First);
    EXPECT_EQ(l_pItem, l_Second.get());
    tJsonHandle l_Third;
    l_Third = std::move(l_Second);
    EXPECT_EQ(l_pItem, l_Third.get());
    l_Third = cJSONUtils::parse("[]"); // the first document is deleted here
    EXPECT_TRUE(cJSON_IsArray(l_Third.get()));
    // release() gives up the document without deleting it, so the test has to do that itself.
    // reset() on the handle left empty does nothing.
    cJSON* l_pReleased = l_Third.release();
    EXPECT_FALSE(l_Third);
    cJSON_Delete(l_pReleased);
    l_Third.reset();
    EXPECT_FALSE(l_Third);
}

} // namespace
