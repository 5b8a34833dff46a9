// The explanation table itself: the built-in table reads, each rule's code
// is a constant of the header and its facts and fields are described; a
// rule's text is given only for its own code; facts, negated facts and the
// order of the rules choose the rule.
#include "tools/pxitrig/tExplanationTable.h"

#include <gtest/gtest.h>

#include <string>

#include "qorpxitrm.h"

namespace {

using namespace nPxiTrig_1_0;

// The rules overlap on purpose, so that their order matters: for "open" with a true and b false,
// both "a-only" and "any" hold. The text of "a-only" also uses {y}, which is neither described
// under "fields" nor given a value by the test.
const char kSmallTable[] = R"({
  "facts": {"a": "", "b": ""},
  "fields": {"x": ""},
  "rules": [
    {"rule": "both", "requests": ["route"], "code": "kPXISA_ErrorUnsupported", "when": ["a", "b"], "text": "both {x}"},
    {"rule": "a-only", "requests": ["route", "open"], "code": "kPXISA_ErrorInvalidParameter", "when": ["a", "!b"], "text": "a {x} {y}"},
    {"rule": "any", "requests": ["open"], "code": "kPXISA_ErrorLineDriven", "when": [], "text": "any"}
  ]})";

TEST(cExplanationTable, TheBuiltInTableReadsAndDescribesEveryFactAndField)
{
    const cExplanationTable& l_Table = cExplanationTable::builtIn();
    ASSERT_FALSE(l_Table.rules().empty());
    for (const tRule& l_Rule : l_Table.rules()) {
        SCOPED_TRACE(l_Rule.m_Id);
        EXPECT_FALSE(l_Rule.m_Requests.empty());
        for (const std::string& l_Fact : l_Rule.m_When) {
            // A leading ! only negates a fact, so "!b" is looked up as "b".
            const std::string l_Name = l_Fact[0] == '!' ? l_Fact.substr(1) : l_Fact;
            EXPECT_EQ(1u, l_Table.facts().count(l_Name)) << "fact " << l_Name << " is not described";
        }
        // Visits each placeholder of the text by its opening brace. In "both {x}" the braces stand
        // at 5 and 7, so the name starts at 6 and has 7 - 5 - 1 = 1 character, "x".
        for (size_t l_Open = l_Rule.m_Text.find('{'); l_Open != std::string::npos;
             l_Open = l_Rule.m_Text.find('{', l_Open + 1)) {
            const std::string l_Field = l_Rule.m_Text.substr(l_Open + 1, l_Rule.m_Text.find('}', l_Open) - l_Open - 1);
            EXPECT_EQ(1u, l_Table.fields().count(l_Field)) << "field " << l_Field << " is not described";
        }
        // Compares addresses, not ids: with two rules of one id, the lookup could return only one
        // of them, and the check would fail for the other.
        EXPECT_EQ(l_Table.find(l_Rule.m_Id), &l_Rule) << "two rules of one id";
    }
}

TEST(cExplanationTable, ChoosesTheFirstRuleWhoseFactsHoldAndGivesItsTextOnlyForItsCode)
{
    cExplanationTable l_Table;
    std::string l_Error;
    ASSERT_TRUE(l_Table.parse(kSmallTable, l_Error)) << l_Error;
    // Only x gets a value, so {y} must stay in the text as written.
    tFields l_Fields;
    l_Fields["x"] = "X";
    struct tChoice {
        const char* m_pRequest;
        bool m_A;
        bool m_B;
        int32_t m_Code;
        const char* m_pRule; // "" for none
        const char* m_pText; // "" when not given
    };
    // The code plays no part in choosing the rule; it only decides whether the text is given. In
    // the sixth row "a-only" comes before "any" and wins, although the code is that of "any", so
    // the rule is named and the text stays empty. "reserve" appears in no rule and gets none,
    // whatever the facts.
    const tChoice l_Choices[] = {
        {"route", true, true, kPXISA_ErrorUnsupported, "both", "both X"},
        {"route", true, true, kPXISA_ErrorInvalidParameter, "both", ""},
        {"route", true, false, kPXISA_ErrorInvalidParameter, "a-only", "a X {y}"},
        {"route", false, true, kPXISA_ErrorInvalidParameter, "", ""},
        {"open", true, true, kPXISA_ErrorLineDriven, "any", "any"},
        {"open", true, false, kPXISA_ErrorLineDriven, "a-only", ""},
        {"reserve", true, false, kPXISA_ErrorInvalidParameter, "", ""},
    };
    for (const tChoice& l_Choice : l_Choices) {
        SCOPED_TRACE(std::string(l_Choice.m_pRequest) + " a=" + std::to_string(l_Choice.m_A) +
                     " b=" + std::to_string(l_Choice.m_B) + " code " + std::to_string(l_Choice.m_Code));
        tFacts l_Facts;
        l_Facts.set("a", l_Choice.m_A);
        l_Facts.set("b", l_Choice.m_B);
        const tExplanation l_Explanation = l_Table.explain(l_Choice.m_pRequest, l_Facts, l_Fields, l_Choice.m_Code);
        // The rule pointer is null when no rule holds, which the table writes as an empty id.
        EXPECT_EQ(std::string(l_Choice.m_pRule),
                  l_Explanation.m_pRule != nullptr ? l_Explanation.m_pRule->m_Id : std::string());
        EXPECT_EQ(std::string(l_Choice.m_pText), l_Explanation.m_Text);
        EXPECT_EQ(l_Explanation.m_Given, !std::string(l_Choice.m_pText).empty());
    }
}

TEST(cExplanationTable, RefusesATableWhoseRuleNamesNoCodeOfTheHeader)
{
    // In turn: no JSON, no "rules" member, an unknown code name, and a rule without "when". That
    // last member is required even when there are no conditions; the small table above writes it
    // as an empty array.
    const char* const l_Bad[] = {
        "not json",
        R"({"facts": {}, "fields": {}})",
        R"({"facts": {}, "fields": {}, "rules": [{"rule": "r", "requests": [], "code": "kNoSuchCode", "when": [], "text": ""}]})",
        R"({"facts": {}, "fields": {}, "rules": [{"rule": "r", "requests": [], "code": "kPXISA_ErrorUnsupported", "text": ""}]})",
    };
    for (const char* l_pText : l_Bad) {
        SCOPED_TRACE(l_pText);
        cExplanationTable l_Table;
        std::string l_Error;
        EXPECT_FALSE(l_Table.parse(l_pText, l_Error));
        EXPECT_FALSE(l_Error.empty());
        // A refused table must leave no rules behind, so that a caller cannot explain anything
        // from a half-read one.
        EXPECT_TRUE(l_Table.rules().empty());
    }
}

TEST(cExplanationTable, TheTaskTimesComeFromTheHeader)
{
    const tFields l_Fields = cExplanationTable::commonFields();
    // The expected text is built from the header's constants, not written out, so changing a time
    // there does not break this test as long as the common fields follow it.
    EXPECT_EQ(cExplanationTable::duration(kQorPxiTrm_StoredSettingsTaskFirstAttemptMs), l_Fields.at("firstAttempt"));
    EXPECT_EQ(cExplanationTable::duration(kQorPxiTrm_StoredSettingsTaskGivesUpMs), l_Fields.at("givesUp"));
    struct tDuration {
        uint32_t m_Ms;
        const char* m_pText;
    };
    // Whole minutes are given in minutes, but 90000 ms is one and a half and stays "90 s". A part
    // of a second is not dropped: 1500 ms becomes "2 s".
    const tDuration l_Durations[] = {{30000, "30 s"}, {180000, "3 min"}, {1500, "2 s"}, {90000, "90 s"}};
    for (const tDuration& l_Duration : l_Durations) {
        EXPECT_EQ(l_Duration.m_pText, cExplanationTable::duration(l_Duration.m_Ms));
    }
}

} // namespace
