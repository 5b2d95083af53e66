#include "text/response_document.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "text/unicode_escape.h"
#include "text/utf8.h"

namespace floravin {
namespace {

using rapidjson::SizeType;

// Collects the top-level members of an object as text while the reader walks the answer.
// Scalars are turned into text directly; a nested object or array is written back as
// compact JSON, numbers verbatim.
class MemberCollector : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, MemberCollector> {
 public:
  std::vector<ResponseDocument::Member> TakeMembers() { return std::move(members_); }

  bool Null() {
    return Scalar("null", [this] { return writer_.Null(); });
  }
  bool Bool(bool value) {
    return Scalar(value ? "true" : "false", [this, value] { return writer_.Bool(value); });
  }
  bool RawNumber(const char* text, SizeType length, bool) {
    return Scalar(std::string_view(text, length), [this, text, length] {
      return writer_.RawValue(text, length, rapidjson::kNumberType);
    });
  }
  bool String(const char* text, SizeType length, bool) {
    if (depth_ == 1) {
      std::string quoted;
      quoted.reserve(length + 2);
      quoted.push_back('"');
      quoted.append(text, length);
      quoted.push_back('"');
      return AddMember(std::move(quoted));
    }
    return depth_ > 1 && writer_.String(text, length);
  }
  bool Key(const char* text, SizeType length, bool) {
    if (depth_ == 1) {
      key_.assign(text, length);
      return true;
    }
    return writer_.Key(text, length);
  }
  bool StartObject() {
    if (depth_ == 0) {
      depth_ = 1;
      return true;
    }
    return StartNested([this] { return writer_.StartObject(); });
  }
  bool EndObject(SizeType) {
    if (depth_ == 1) {
      depth_ = 0;
      return true;
    }
    return EndNested([this] { return writer_.EndObject(); });
  }
  // The top level must be an object, so an array can only be a member's value.
  bool StartArray() {
    return depth_ > 0 && StartNested([this] { return writer_.StartArray(); });
  }
  bool EndArray(SizeType) {
    return EndNested([this] { return writer_.EndArray(); });
  }

 private:
  template <typename WriteNested>
  bool Scalar(std::string_view text, WriteNested writeNested) {
    if (depth_ == 1) return AddMember(std::string(text));
    return depth_ > 1 && writeNested();
  }

  template <typename Write>
  bool StartNested(Write write) {
    if (depth_ == 1) {
      nested_.Clear();
      writer_.Reset(nested_);
    }
    ++depth_;
    return write();
  }

  template <typename Write>
  bool EndNested(Write write) {
    --depth_;
    if (!write()) return false;
    if (depth_ == 1) return AddMember(std::string(nested_.GetString(), nested_.GetSize()));
    return true;
  }

  bool AddMember(std::string text) {
    members_.push_back({std::move(key_), std::move(text)});
    key_.clear();
    return true;
  }

  int depth_ = 0;  // 0 outside the answer's object, 1 directly inside it, more when nested
  std::string key_;
  std::vector<ResponseDocument::Member> members_;
  rapidjson::StringBuffer nested_;
  rapidjson::Writer<rapidjson::StringBuffer> writer_{nested_};
};

// Parses text that is well-formed UTF-8.
ResponseDocument ParseValidText(std::string_view text) {
  // Iterative parsing keeps a deeply nested answer from exhausting the stack.
  constexpr unsigned kFlags =
      rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag;
  rapidjson::MemoryStream stream(text.data(), text.size());
  MemberCollector collector;
  rapidjson::Reader reader;
  if (!reader.Parse<kFlags>(stream, collector)) return {};
  return ResponseDocument(collector.TakeMembers());
}

}  // namespace

// The escaped text is plain ASCII, so it needs no check for broken UTF-8.
ResponseDocument ParseResponse(std::string_view text) { return ParseValidText(EscapeResponse(text)); }

ResponseDocument ParseResponseRaw(std::string_view text) {
  if (IsValidUtf8(text)) return ParseValidText(text);
  return ParseValidText(MakeValidUtf8(text));
}

std::string ResponseField(const ResponseDocument& document, std::string_view name) {
  for (const ResponseDocument::Member& member : document.Members()) {
    if (member.name == name) return member.text;
  }
  return {};
}

std::vector<std::string> ResponseFieldNames(const ResponseDocument& document) {
  std::vector<std::string> names;
  names.reserve(document.Members().size());
  for (const ResponseDocument::Member& member : document.Members()) names.push_back(member.name);
  return names;
}

}  // namespace floravin
