/*
 * Pins down how a server's answer is read: a parse turns the text into a document, and members are
 * then asked for by name and come back as text. Strings come back in quotes, numbers as they were
 * written, objects and arrays without their blanks, and an unknown name as empty text. Text that
 * is not one complete JSON object gives an empty document. The two parses differ in what they make
 * of a backslash before n.
 */
#include "text/response_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "text/response_text.h"

namespace floravin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// An answer with every kind of member, written with blanks the way a server might.
constexpr const char* kAnswer = R"({
  "price": 1.50,
  "big": 12345678901234567890,
  "negative": -3,
  "exponent": 1E+05,
  "result": "操作成功",
  "quoted": "say \"hi\"",
  "empty": "",
  "yes": true,
  "no": false,
  "nothing": null,
  "soil1": { "rosestate" : 5, "name" : "红玫瑰", "time": "2009-9-5 8:03:07",
             "list": [1.50, "a\"b", null, {}] },
  "none": [],
  "bare": {}
})";

TEST(ResponseField, GivesEveryKindOfMemberAsText) {
  const ResponseDocument document = ParseResponse(kAnswer);
  // Going through a double would lose the last zero and give 1.5.
  EXPECT_EQ(ResponseField(document, "price"), "1.50");
  // This is above the largest signed 64-bit number, 9223372036854775807, and has more digits than
  // a double can hold, so it survives only as text.
  EXPECT_EQ(ResponseField(document, "big"), "12345678901234567890");
  EXPECT_EQ(ResponseField(document, "negative"), "-3");
  EXPECT_EQ(ResponseField(document, "exponent"), "1E+05");
  EXPECT_EQ(ResponseField(document, "result"), "\"操作成功\"");
  EXPECT_EQ(ResponseField(document, "quoted"), "\"say \"hi\"\"")
      << "an escaped quote comes back as a plain quote";
  // An empty string still has its two quotes, which tells it apart from an absent member.
  EXPECT_EQ(ResponseField(document, "empty"), "\"\"");
  EXPECT_EQ(ResponseField(document, "yes"), "true");
  EXPECT_EQ(ResponseField(document, "no"), "false");
  EXPECT_EQ(ResponseField(document, "nothing"), "null");
  // Inside an object or array a string keeps its escapes, unlike a string asked for directly.
  // Blanks between the parts go, but the one inside the time stays.
  EXPECT_EQ(ResponseField(document, "soil1"),
            R"({"rosestate":5,"name":"红玫瑰","time":"2009-9-5 8:03:07",)"
            R"("list":[1.50,"a\"b",null,{}]})");
  EXPECT_EQ(ResponseField(document, "none"), "[]");
  EXPECT_EQ(ResponseField(document, "bare"), "{}");
  EXPECT_EQ(ResponseField(document, "absent"), "");
  EXPECT_EQ(ResponseField(document, "Price"), "") << "names are case-sensitive";
}

TEST(ResponseField, RawParseReadsTheTextAsItStands) {
  const ResponseDocument document =
      ParseResponseRaw(R"({"currentstep":2,"currentawardname":"玫瑰\n种子","e":"\u4e2d"})");
  EXPECT_EQ(ResponseField(document, "currentstep"), "2");
  EXPECT_EQ(ResponseField(document, "currentawardname"), "\"玫瑰\n种子\"");
  EXPECT_EQ(ResponseField(document, "e"), "\"中\"");
  // The escaped parse turns the same \n into the letter n.
  EXPECT_EQ(ResponseField(ParseResponse(R"({"a":"x\ny"})"), "a"), "\"xny\"");
}

TEST(ResponseField, EscapesDecodeToTheCharactersTheyStandFor) {
  // The pair d83d de00 stands for one character: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
  const ResponseDocument document =
      ParseResponse(R"({"lower":"\u64cd\u4f5c","pair":"\ud83d\ude00","emoji":"😀","slash":"a\/b"})");
  EXPECT_EQ(ResponseField(document, "lower"), "\"操作\"");
  EXPECT_EQ(ResponseField(document, "pair"), "\"😀\"");
  EXPECT_EQ(ResponseField(document, "emoji"), "\"😀\"") << "non-BMP text escaped as a pair";
  EXPECT_EQ(ResponseField(document, "slash"), "\"a/b\"");
}

TEST(ResponseField, GbkAnswerWithBackslashTrailByteSurvives) {
  // {"name":"淺","resultstr":"操作成功"} in GBK; 淺 is 9C 5C.
  const std::string bytes =
      "{\"name\":\"\x9C\x5C\",\"resultstr\":\"\xB2\xD9\xD7\xF7\xB3\xC9\xB9\xA6\"}";
  // The bytes must become UTF-8 before they are parsed: read as they are, the 5C would be a
  // backslash that escapes the closing quote of the name.
  const ResponseDocument document = ParseResponse(ResponseText(bytes));
  EXPECT_EQ(ResponseField(document, "name"), "\"淺\"");
  EXPECT_EQ(ResponseField(document, "resultstr"), "\"操作成功\"");
}

TEST(ResponseFieldNames, ListsTopLevelNamesInTheAnswersOrder) {
  // The order is neither sorted nor does it take in names from nested objects: z comes before a,
  // and inner is left out.
  EXPECT_THAT(ResponseFieldNames(ParseResponse(R"({"z":1,"a":{"inner":2},"m":"x"})")),
              ElementsAre("z", "a", "m"));
  EXPECT_THAT(ResponseFieldNames(ParseResponse(R"({"名字":1})")), ElementsAre("名字"));
}

TEST(ResponseFieldNames, RepeatedNameIsListedTwiceAndReadsTheFirstValue) {
  const ResponseDocument document = ParseResponse(R"({"a":1,"b":2,"a":3})");
  EXPECT_THAT(ResponseFieldNames(document), ElementsAre("a", "b", "a"));
  EXPECT_EQ(ResponseField(document, "a"), "1");
}

struct UnreadableCase {
  const char* what;
  std::string text;
};

// GoogleTest finds this by the argument's type and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.what; }

class UnreadableAnswer : public testing::TestWithParam<UnreadableCase> {};

// Nothing read before the error may remain: for the unclosed answer, a gives empty text and not 1.
TEST_P(UnreadableAnswer, GivesAnEmptyDocument) {
  const std::string& text = GetParam().text;
  for (const ResponseDocument& document : {ParseResponse(text), ParseResponseRaw(text)}) {
    EXPECT_TRUE(document.Empty());
    EXPECT_THAT(ResponseFieldNames(document), IsEmpty());
    EXPECT_EQ(ResponseField(document, "a"), "");
  }
}

// The what texts also become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableAnswer,
    testing::Values(UnreadableCase{"empty", ""}, UnreadableCase{"blanks", "   "},
                    UnreadableCase{"open_brace", "{"}, UnreadableCase{"unclosed", R"({"a":1)"},
                    UnreadableCase{"trailing_comma", R"({"a":1,})"},
                    UnreadableCase{"missing_value", R"({"a":})"}, UnreadableCase{"array", "[1,2]"},
                    UnreadableCase{"string", R"("a")"}, UnreadableCase{"number", "42"},
                    UnreadableCase{"null", "null"},
                    UnreadableCase{"text_after_object", R"({"a":1} trailing)"},
                    UnreadableCase{"lone_surrogate", R"({"a":"\ud800"})"},
                    UnreadableCase{"html_page", "<html>系统内部繁忙</html>"},
                    UnreadableCase{"deeply_nested_array", std::string(100000, '[')}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return info.param.what; });

TEST(ParseResponse, DeeplyNestedMemberIsKeptWithoutExhaustingTheStack) {
  const int depth = 100000;
  // The member b comes after the brackets, so reading it shows that the parse got past all 100000
  // levels and went on.
  const std::string answer =
      "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + ",\"b\":1}";
  const ResponseDocument document = ParseResponseRaw(answer);
  // One opening and one closing bracket for each level, 200000 characters in all.
  EXPECT_EQ(ResponseField(document, "a").size(), 2u * depth);
  EXPECT_EQ(ResponseField(document, "b"), "1");
}

TEST(ParseResponseRaw, BrokenUtf8IsReadAsReplacementCharacters) {
  // FF can never occur in UTF-8. It costs one character, and the rest of the answer is still read.
  EXPECT_EQ(ResponseField(ParseResponseRaw("{\"a\":\"x\xFFy\"}"), "a"), "\"x\uFFFDy\"");
}

TEST(ResponseDocument, DocumentsParsedOnTwoThreadsNeverInterfere) {
  auto reader = [](const std::string& value, int& mismatches) {
    const std::string answer = R"({"who":")" + value + R"(","n":)" + std::to_string(value.size()) +
                               R"(,"list":[")" + value + R"("]})";
    for (int i = 0; i < 2000; ++i) {
      const ResponseDocument document = ParseResponse(answer);
      // Yielding between the parse and the reads gives the other thread a chance to parse in
      // between, which would show up any state the documents share.
      std::this_thread::yield();
      // n is the length in bytes, so it is 3 for the one Chinese character and 6 for the other
      // value, and a mix-up shows in every member.
      if (ResponseField(document, "who") != "\"" + value + "\"" ||
          ResponseField(document, "n") != std::to_string(value.size()) ||
          ResponseField(document, "list") != "[\"" + value + "\"]") {
        ++mismatches;
      }
    }
  };
  int firstMismatches = 0;
  int secondMismatches = 0;
  // Each thread counts into an int of its own, which is read only after the join, so the counters
  // need no lock.
  std::thread first(reader, "甲", std::ref(firstMismatches));
  std::thread second(reader, "second", std::ref(secondMismatches));
  first.join();
  second.join();
  EXPECT_EQ(firstMismatches, 0);
  EXPECT_EQ(secondMismatches, 0);
}

}  // namespace
}  // namespace floravin
