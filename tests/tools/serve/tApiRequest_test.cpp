// The request decoder of pxitrig serve: which resource a request names, and
// every way an action's body is refused before it can reach the library.
#include "tools/pxitrig/serve/tApiRequest.h"

#include <gtest/gtest.h>

#include <string>

namespace nPxiTrig_1_0 {
namespace {

// Every decodeAction call in these tests is checked against this shape, so bus numbers 1, 2 and 3
// exist and 0, 4 and 5 do not. Changing the list would turn the no-such-bus rows below into
// admitted ones, or refuse the rows that use bus 3.
tChassisShape demoChassis()
{
    tChassisShape l_Shape;
    l_Shape.m_Number = 1;
    l_Shape.m_Buses = {1, 2, 3};
    return l_Shape;
}

// One request line and its expected outcome. The resource and chassis are compared only when the
// status is 0; in the 405 and 404 rows they merely fill the initialiser.
struct tRouteCase {
    const char* m_Method;
    const char* m_Target;
    int m_Status; // 0: found
    tResource m_Resource;
    uint32_t m_Chassis;
};

TEST(ServeRouting, EachTargetNamesItsResourceOrIsRefused)
{
    // The rows pair each kind of target with good and bad methods. A query is cut off before
    // matching, so "/api/chassis/2?x=1" still yields chassis 2. A chassis that is no number, is
    // negative or, like 99999999999, exceeds the 32-bit maximum of 4294967295 makes the target
    // unknown (404) rather than malformed.
    const tRouteCase kCases[] = {
        {"GET", "/", 0, tResource::kPage, 0},
        {"GET", "/index.html", 0, tResource::kPage, 0},
        {"GET", "/app.js", 0, tResource::kAsset, 0},
        {"GET", "/style.css", 0, tResource::kAsset, 0},
        {"GET", "/api/", 0, tResource::kApiIndex, 0},
        {"GET", "/api/chassis", 0, tResource::kChassisList, 0},
        {"GET", "/api/chassis/2", 0, tResource::kChassisLines, 2},
        {"GET", "/api/chassis/2?x=1", 0, tResource::kChassisLines, 2},
        {"GET", "/api/chassis/1/stored", 0, tResource::kStored, 1},
        {"POST", "/api/chassis/1/reserve", 0, tResource::kAction, 1},
        {"POST", "/api/chassis/1/clear", 0, tResource::kAction, 1},
        {"POST", "/api/reboot", 0, tResource::kReboot, 0},
        // A change only by POST, a read only by GET.
        {"GET", "/api/chassis/1/reserve", 405, tResource::kAction, 1},
        {"GET", "/api/reboot", 405, tResource::kReboot, 0},
        {"POST", "/api/chassis/1", 405, tResource::kChassisLines, 1},
        {"DELETE", "/api/chassis", 405, tResource::kChassisList, 0},
        {"HEAD", "/", 405, tResource::kPage, 0},
        {"POST", "/", 405, tResource::kPage, 0},
        // Nothing else, and nothing from the disk.
        {"GET", "/../etc/passwd", 404, tResource::kPage, 0},
        {"GET", "/web/app.js", 404, tResource::kPage, 0},
        {"GET", "/api/chassis/one", 404, tResource::kPage, 0},
        {"GET", "/api/chassis/-1", 404, tResource::kPage, 0},
        {"GET", "/api/chassis/99999999999", 404, tResource::kPage, 0},
        {"POST", "/api/chassis/1/explode", 404, tResource::kPage, 0},
        {"GET", "", 404, tResource::kPage, 0},
    };
    for (const tRouteCase& l_Case : kCases) {
        SCOPED_TRACE(std::string(l_Case.m_Method) + " " + l_Case.m_Target);
        // Fresh objects for each row, so that a value left by an earlier request cannot satisfy
        // the checks of this one.
        tApiRoute l_Route;
        tApiFailure l_Failure;
        const bool l_Found = routeRequest(l_Case.m_Method, l_Case.m_Target, l_Route, l_Failure);
        // The return value alone separates a found route from a refusal; the branch below then
        // reads only the object that belongs to that outcome.
        EXPECT_EQ(l_Found, l_Case.m_Status == 0);
        if (l_Case.m_Status == 0) {
            EXPECT_EQ(l_Route.m_Resource, l_Case.m_Resource);
            EXPECT_EQ(l_Route.m_Chassis, l_Case.m_Chassis);
        } else {
            EXPECT_EQ(l_Failure.m_Status, l_Case.m_Status);
            EXPECT_FALSE(l_Failure.m_Reason.empty());
            // The allowed methods are filled in exactly when the status is 405, as HTTP asks for
            // an Allow header with that answer. For a 404 both sides are true, for a 405 both are
            // false.
            EXPECT_EQ(l_Failure.m_Allow.empty(), l_Case.m_Status != 405);
        }
    }
}

// One body for one kind of action. The kind matters because the accepted members depend on it:
// "lines" belongs to a reserve and is unknown to a clear, and "mode" is accepted for a route but
// not for an unroute.
struct tBodyCase {
    tActionKind m_Kind;
    std::string m_Body;
    const char* m_Reason; // a part of the reason, or the rule of pxitrig's table; null: admitted
};

TEST(ServeDecoding, MalformedOrOutOfRangeBodiesAreRefusedWithTheReason)
{
    // One character more than the longest admitted label; the table also holds a label of 255 that
    // must pass, so both sides of the limit are pinned.
    const std::string l_Long(256, 'x');
    // Some rows guard against silent conversions. Bus 4294967298 is 2^32 + 2 and would become the
    // valid bus 2 if cut to 32 bits. The last row gives its length, 17 bytes, because a
    // std::string built from the bare literal would end at the raw NUL and test a truncated body
    // instead.
    const tBodyCase kCases[] = {
        {tActionKind::kReserve, R"({"label":"a","lines":[{"bus":2,"line":0}]})", nullptr},
        {tActionKind::kReserve, R"({"lines":[{"bus":1,"line":7},{"bus":3,"line":0}],"persistent":true})", nullptr},
        {tActionKind::kRoute, R"({"label":"a","source":{"bus":1,"line":0},"destination":{"bus":2,"line":0},"mode":1})",
         nullptr},
        {tActionKind::kUnroute, R"({"destination":{"bus":2,"line":0}})", nullptr},
        {tActionKind::kClear, R"({"label":"a b \"c\" \u00e9"})", nullptr},
        {tActionKind::kClear, "{\"label\":\"" + std::string(255, 'x') + "\"}", nullptr},
        // Malformed JSON and other values than one object.
        {tActionKind::kClear, "", "not JSON"},
        {tActionKind::kClear, R"({"label":"a")", "not JSON"},
        {tActionKind::kClear, R"({"label":"a"} {})", "more than one JSON value"},
        {tActionKind::kClear, R"(["label"])", "JSON object"},
        {tActionKind::kClear, R"("label")", "JSON object"},
        // Unknown members, a member twice, wrong types.
        {tActionKind::kClear, R"({"label":"a","lines":[]})", "unknown member \"lines\""},
        {tActionKind::kReserve, R"({"label":"a","Label":"b","lines":[{"bus":2,"line":0}]})", "unknown member \"Label\""},
        {tActionKind::kClear, R"({"label":"a","label":"b"})", "given twice"},
        {tActionKind::kClear, R"({"label":5})", "label is a string"},
        {tActionKind::kClear, R"({"persistent":"yes"})", "persistent is true or false"},
        {tActionKind::kReserve, R"({"lines":{"bus":2,"line":0}})", "lines is an array"},
        {tActionKind::kReserve, R"({"lines":[]})", "1 to 64 lines, not 0"},
        {tActionKind::kReserve, R"({"lines":["2.0"]})", "lines[0] is an object"},
        {tActionKind::kReserve, R"({"lines":[{"bus":2}]})", "needs both"},
        {tActionKind::kReserve, R"({"lines":[{"bus":2,"line":0,"owner":"x"}]})", "unknown member \"owner\" in lines[0]"},
        {tActionKind::kReserve, R"({"lines":[{"bus":2,"line":0.5}]})", "whole number"},
        {tActionKind::kReserve, R"({"lines":[{"bus":"2","line":0}]})", "lines[0].bus is a number"},
        {tActionKind::kReserve, R"({"lines":[{"bus":4294967298,"line":0}]})", "whole number of 32 bits"},
        // Lines outside the chassis: the rules pxitrig explains them by.
        {tActionKind::kReserve, R"({"lines":[{"bus":2,"line":0},{"bus":4,"line":0}]})", "no-such-bus"},
        {tActionKind::kReserve, R"({"lines":[{"bus":2,"line":8}]})", "no-such-line"},
        {tActionKind::kRoute, R"({"source":{"bus":0,"line":0},"destination":{"bus":2,"line":0}})", "no-such-bus"},
        {tActionKind::kRoute, R"({"source":{"bus":1,"line":0},"destination":{"bus":2,"line":-1}})", "no-such-line"},
        // What an action needs.
        {tActionKind::kRoute, R"({"destination":{"bus":2,"line":0}})", "needs \"source\" and \"destination\""},
        {tActionKind::kUnroute, R"({"source":{"bus":1,"line":0}})", "needs \"destination\""},
        {tActionKind::kRoute, R"({"source":{"bus":1,"line":0},"destination":{"bus":2,"line":0},"mode":2})",
         "mode is 0 or 1, not 2"},
        {tActionKind::kUnroute, R"({"destination":{"bus":2,"line":0},"mode":0})", "unknown member \"mode\""},
        // Labels the library would not take as given.
        {tActionKind::kClear, "{\"label\":\"" + l_Long + "\"}", "label-too-long"},
        {tActionKind::kClear, R"({"label":"ab\u0000cd"})", "NUL"},
        {tActionKind::kClear, std::string("{\"label\":\"ab\0cd\"}", 17), "NUL"},
    };
    for (const tBodyCase& l_Case : kCases) {
        SCOPED_TRACE(l_Case.m_Body);
        tApiAction l_Action;
        tApiFailure l_Failure;
        // The kind is passed beside the body, since the JSON itself does not say which action it
        // is for.
        const bool l_Admitted = decodeAction(l_Case.m_Kind, l_Case.m_Body, demoChassis(), l_Action, l_Failure);
        if (l_Case.m_Reason == nullptr) {
            EXPECT_TRUE(l_Admitted) << l_Failure.m_Reason;
        } else {
            EXPECT_FALSE(l_Admitted);
            // All refusals of a body share status 400; what went wrong is told apart by the reason
            // and the rule.
            EXPECT_EQ(l_Failure.m_Status, 400);
            EXPECT_FALSE(l_Failure.m_Reason.empty());
            // An expectation without a blank or quote may be a rule's id, such as "no-such-bus",
            // and an exact match with the rule settles the row. "NUL" also has neither, but is
            // meant as part of the reason, so a mismatch here is not yet a failure and goes on to
            // the text search.
            if (std::string(l_Case.m_Reason).find_first_of(" \"") == std::string::npos && l_Failure.m_Rule == l_Case.m_Reason) {
                continue;
            }
            // Reached by text expectations and by ids that did not match the rule. A wrong rule
            // therefore fails here unless the reason happens to contain the expected id.
            EXPECT_NE(l_Failure.m_Reason.find(l_Case.m_Reason), std::string::npos) << l_Failure.m_Reason;
        }
    }
}

TEST(ServeDecoding, ALineOutsideTheChassisNamesTheRuleAndItsFields)
{
    tApiAction l_Action;
    tApiFailure l_Failure;
    // The source is valid and only the destination's bus 5 is outside the shape, so the reason has
    // to name the point at fault and not just the first one in the body.
    ASSERT_FALSE(decodeAction(tActionKind::kRoute, R"({"source":{"bus":1,"line":3},"destination":{"bus":5,"line":3}})",
                              demoChassis(), l_Action, l_Failure));
    EXPECT_EQ(l_Failure.m_Rule, "no-such-bus");
    // The fields are ready-made text for an explanation: the chassis number 1 arrives as "chassis
    // 1", the bus as "5".
    EXPECT_EQ(l_Failure.m_Fields["chassis"], "chassis 1");
    EXPECT_EQ(l_Failure.m_Fields["bus"], "5");
    EXPECT_NE(l_Failure.m_Reason.find("destination"), std::string::npos);
    // The same failure object is used again, so the checks below also show that a new refusal
    // replaces the earlier rule.
    ASSERT_FALSE(decodeAction(tActionKind::kClear, "{\"label\":\"" + std::string(300, 'l') + "\"}", demoChassis(),
                              l_Action, l_Failure));
    EXPECT_EQ(l_Failure.m_Rule, "label-too-long");
    EXPECT_EQ(l_Failure.m_Fields["labelLength"], "300");
}

TEST(ServeDecoding, AnEscapedBackslashBeforeU0000IsTextNotNul)
{
    tApiAction l_Action;
    tApiFailure l_Failure;
    ASSERT_TRUE(decodeAction(tActionKind::kClear, R"({"label":"a\\u0000"})", demoChassis(), l_Action, l_Failure))
        << l_Failure.m_Reason;
    // The decoded label has seven characters: a, one backslash and u0000.
    EXPECT_EQ(l_Action.m_Label, "a\\u0000");
}

TEST(ServeDecoding, AnAdmittedActionHoldsWhatTheBodySaid)
{
    tApiAction l_Action;
    tApiFailure l_Failure;
    // The two adjacent raw literals join into one body. It sets each optional member of a route,
    // so that every presence flag and value can be checked.
    ASSERT_TRUE(decodeAction(tActionKind::kRoute,
                             R"({"label":"team#2","persistent":true,"source":{"bus":3,"line":1},)"
                             R"("destination":{"bus":2,"line":1},"mode":1})",
                             demoChassis(), l_Action, l_Failure));
    EXPECT_TRUE(l_Action.m_HasLabel);
    EXPECT_EQ(l_Action.m_Label, "team#2");
    EXPECT_TRUE(l_Action.m_Persistent);
    EXPECT_TRUE(l_Action.m_HasSource);
    EXPECT_EQ(l_Action.m_Source, (tLinePoint{3, 1}));
    EXPECT_EQ(l_Action.m_Destination, (tLinePoint{2, 1}));
    EXPECT_TRUE(l_Action.m_HasMode);
    EXPECT_EQ(l_Action.m_Mode, 1);

    // The action still holds the route decoded above. The label and persistent checks that follow
    // therefore prove that decoding resets what the new body leaves out.
    ASSERT_TRUE(decodeAction(tActionKind::kReserve, R"({"lines":[{"bus":2,"line":0},{"bus":2,"line":1}]})",
                             demoChassis(), l_Action, l_Failure));
    EXPECT_FALSE(l_Action.m_HasLabel);
    EXPECT_FALSE(l_Action.m_Persistent);
    // This must stop the test on a wrong size, because the next line indexes the second element.
    ASSERT_EQ(l_Action.m_Lines.size(), 2u);
    EXPECT_EQ(l_Action.m_Lines[1], (tLinePoint{2, 1}));
}

TEST(ServeDecoding, EncodedActionsDecodeToTheSameAction)
{
    tApiAction l_Action;
    l_Action.m_Kind = tActionKind::kUnroute;
    l_Action.m_HasLabel = true;
    // Bytes above 0x7F and quotes are the characters that encoding can damage: the quotes need
    // escaping, and a lone 0xE9 is not valid UTF-8, yet the same bytes must come back.
    l_Action.m_Label = "\xe9t\xe9 \"x\"";
    l_Action.m_HasSource = true;
    l_Action.m_Source = {1, 4};
    l_Action.m_Destination = {3, 4};
    tApiAction l_Back;
    tApiFailure l_Failure;
    // Encoder and decoder are checked against each other, so a member renamed in only one of them
    // fails here.
    ASSERT_TRUE(decodeAction(l_Action.m_Kind, encodeAction(l_Action), demoChassis(), l_Back, l_Failure))
        << l_Failure.m_Reason;
    EXPECT_EQ(l_Back.m_Label, l_Action.m_Label);
    EXPECT_EQ(l_Back.m_Source, l_Action.m_Source);
    EXPECT_EQ(l_Back.m_Destination, l_Action.m_Destination);
}

TEST(ServeDecoding, RebootTakesAnEmptyObjectOrNoBody)
{
    tApiFailure l_Failure;
    // No body at all is accepted here, whereas decodeAction refuses an empty body as not JSON.
    EXPECT_TRUE(decodeReboot("", l_Failure));
    EXPECT_TRUE(decodeReboot("{}", l_Failure));
    EXPECT_FALSE(decodeReboot(R"({"now":true})", l_Failure));
    // Read before the next call, which uses the same failure object.
    EXPECT_NE(l_Failure.m_Reason.find("unknown member \"now\""), std::string::npos);
    EXPECT_FALSE(decodeReboot("[]", l_Failure));
}

} // namespace
} // namespace nPxiTrig_1_0
