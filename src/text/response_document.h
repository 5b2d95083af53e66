#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Reading a JSON answer as text, member by member. Every parse returns a document of its
// own, so an answer being read can never be replaced by a parse on another thread.
namespace floravin {

// The top-level members of one parsed answer, in the answer's order, each held as the text
// that ResponseField gives. A document from text that is not a JSON object is empty.
class ResponseDocument {
 public:
  struct Member {
    std::string name;
    std::string text;
  };

  ResponseDocument() = default;
  explicit ResponseDocument(std::vector<Member> members) : members_(std::move(members)) {}

  bool Empty() const { return members_.empty(); }
  const std::vector<Member>& Members() const { return members_; }

 private:
  std::vector<Member> members_;
};

// Parses the escaped form of an answer: ParseResponseRaw(EscapeResponse(text)). This is how
// game answers are read.
ResponseDocument ParseResponse(std::string_view text);

// Parses text as JSON as it stands. Broken UTF-8 bytes are read as U+FFFD. Invalid JSON, an
// empty text or a top level that is not an object gives an empty document.
ResponseDocument ParseResponseRaw(std::string_view text);

// The text of a top-level member:
//  - a number: exactly as written ("1.50" stays "1.50", long integers keep every digit);
//  - a string: its decoded content in double quotes, with nothing inside escaped;
//  - true, false, null: those words;
//  - an object or array: compact JSON text, numbers as written, strings escaped as JSON
//    requires, non-ASCII characters as they are;
//  - an absent member: empty text.
// With a repeated name, the first member of that name counts.
std::string ResponseField(const ResponseDocument& document, std::string_view name);
// The names of all top-level members in the answer's order (a repeated name is listed each
// time).
std::vector<std::string> ResponseFieldNames(const ResponseDocument& document);

}  // namespace floravin
