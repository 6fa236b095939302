/*
 * Checks the JSON reader together with the writer: text is parsed and written back in one fixed
 * form, malformed text must be refused with a byte offset, and the limits on depth and size must
 * hold. The writer is also tried on strings that are not valid UTF-8, because its output must
 * remain readable by the same parser.
 */
#include "tools/valdock_client/json_reader.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace mv {
namespace {

// For text that must be valid. A refusal fails the test but does not stop it, and the caller then
// goes on with whatever the value holds.
JsonValue Parse(const std::string& text) {
  JsonValue value;
  std::string error;
  EXPECT_TRUE(ParseJson(text, &value, &error)) << text << ": " << error;
  return value;
}

TEST(JsonReader, ReadsEveryKindAndWritesItBackInOneLine) {
  // Numbers keep their kind when written: 1e3 becomes 1000.0 and not 1000, which would read back
  // as an integer. 9223372036854775808 is one more than a signed 64-bit integer holds, so it turns
  // into a floating-point number.
  struct Row {
    const char* input;
    const char* written;
  } rows[] = {
      {R"( {"a" : [1, -2, 3.5, "x", true, false, null, {}, []]} )",
       R"({"a": [1, -2, 3.5, "x", true, false, null, {}, []]})"},
      {"2.0", "2.0"},
      {"-0.0", "-0.0"},
      {"1e3", "1000.0"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"9223372036854775808", "9223372036854775808.0"},
      {R"("tab\t nl\n quote\" slash\/ ctl\u0001 é\u00e9 \ud83d\ude00")",
       "\"tab\\t nl\\n quote\\\" slash/ ctl\\u0001 \xC3\xA9\xC3\xA9 \xF0\x9F\x98\x80\""},
  };
  for (const Row& row : rows) EXPECT_EQ(row.written, Parse(row.input).Write()) << row.input;

  EXPECT_TRUE(Parse("7").IsInteger());
  EXPECT_FALSE(Parse("7.0").IsInteger());
  EXPECT_FALSE(Parse("7e0").IsInteger());
  const JsonValue object = Parse(R"({"b": 1, "a": 2})");
  ASSERT_NE(nullptr, object.Find("a"));
  EXPECT_EQ(2, object.Find("a")->AsInteger());
  EXPECT_EQ("b", object.AsObject().front().first);  // keys keep their order
}

TEST(JsonReader, RefusesMalformedTextWithTheOffsetAndLeavesTheOutputAlone) {
  // The last row passes its length explicitly, so the zero byte after the 1 belongs to the text
  // and must be refused rather than end it.
  const std::string rows[] = {
      "", "   ", "{", "[1,]", R"({"a":1,})", "[1 2]", "01", "1.", "-", ".5", "+1", "1e",
      "1e999", "-1e999", "tru", "nul", "1 2", R"("abc)", R"("\x")", R"("\u12")",
      R"("\ud800")", R"("\ud800\u0041")", R"("\udc00")", "\"a\x01\"", "\"\xC3\x28\"",
      "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\xFF", R"({"a":1,"a":2})",
      R"({1: 2})", R"({"a" 1})", "[", "]", "'x'", std::string("1\0", 2),
  };
  for (const std::string& row : rows) {
    // Preset to a recognisable value, so that a reader which stores a partial result before it
    // fails is noticed.
    JsonValue value = JsonValue::String("untouched");
    std::string error;
    EXPECT_FALSE(ParseJson(row, &value, &error)) << row;
    EXPECT_EQ(0u, error.rfind("at byte ", 0)) << row << ": " << error;
    EXPECT_EQ(JsonValue::String("untouched"), value) << row;
  }
}

TEST(JsonReader, NestingAndSizeAreBounded) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  JsonValue value;
  std::string error;
  EXPECT_TRUE(ParseJson(nested(kMaxJsonDepth), &value, &error)) << error;
  EXPECT_FALSE(ParseJson(nested(kMaxJsonDepth + 1), &value, &error));
  EXPECT_NE(std::string::npos, error.find("nested too deeply"));
  // Far deeper input is refused without exhausting the stack.
  EXPECT_FALSE(ParseJson(std::string(1 << 20, '{'), &value, &error));

  // The two quotes bring the text to two bytes over the limit.
  std::string huge = "\"" + std::string(kMaxJsonTextBytes, 'x') + "\"";
  EXPECT_FALSE(ParseJson(huge, &value, &error));
  EXPECT_NE(std::string::npos, error.find("longer than"));
}

TEST(JsonWriter, WritesOnlyValidJsonWhateverTheBytes) {
  // Text that came from elsewhere may hold bytes that are no UTF-8.
  const JsonValue value = JsonValue::String("a\xFF" "b\xC3" "\x01\x7F");
  // Each stray byte is replaced by U+FFFD, the bytes EF BF BD; the control character 1 is escaped,
  // while 7F is written as it is.
  EXPECT_EQ("\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\\u0001\x7F\"", value.Write());
  EXPECT_EQ("null", JsonValue::Number(std::numeric_limits<double>::infinity()).Write());
  JsonValue back;
  std::string error;
  EXPECT_TRUE(ParseJson(value.Write(), &back, &error)) << error;
}

}  // namespace
}  // namespace mv
