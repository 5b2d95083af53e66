#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Builds the JSON-shaped answers of the game's CGI calls: members in the order added,
// numbers as plain digits, strings escaped for JSON. Texts go in as UTF-8; Gbk() gives the
// bytes that go on the wire.
//
//   Answer().Number("result", 0).Text("resultstr", "操作成功").Gbk()
//     -> GBK bytes of {"result":0,"resultstr":"操作成功"}
namespace floravin::server {

class JsonArray;

class Answer {
 public:
  Answer& Number(std::string_view name, std::int64_t value);
  // A number given as its digits, written exactly as they are (e.g. "1.50"); digits that do
  // not form a JSON number are written as a string instead.
  Answer& NumberText(std::string_view name, std::string_view digits);
  Answer& Text(std::string_view name, std::string_view utf8);
  Answer& Object(std::string_view name, const Answer& value);
  Answer& Array(std::string_view name, const JsonArray& value);
  // A member whose value is already JSON text.
  Answer& Raw(std::string_view name, std::string json);

  bool Empty() const { return members_.empty(); }
  // The answer as UTF-8 JSON text.
  std::string Json() const;
  // The answer as GBK bytes, as the game server sends it.
  std::string Gbk() const;

  // The common answers: a refusal carries "result" -1 and the reason in "resultstr"; a
  // success carries "result" 0 and "resultstr" "操作成功", to which callers add members.
  static Answer Refusal(std::string_view reasonUtf8);
  static Answer Success();

 private:
  std::vector<std::pair<std::string, std::string>> members_;  // name, JSON value
};

class JsonArray {
 public:
  JsonArray& Number(std::int64_t value);
  JsonArray& Text(std::string_view utf8);
  JsonArray& Object(const Answer& value);
  JsonArray& Raw(std::string json);
  std::string Json() const;

 private:
  std::vector<std::string> items_;
};

// text as a JSON string literal, quotes included; control characters, quotes and
// backslashes escaped, everything else kept as it is.
std::string JsonString(std::string_view utf8);
// True when text is a JSON number ("-12", "1.50", "3e5").
bool IsJsonNumber(std::string_view text);

}  // namespace floravin::server
