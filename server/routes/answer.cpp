/*
 * Members and items are turned into JSON text the moment they are added, and Json() only joins the
 * stored pieces with commas inside braces or brackets. The typed adders all end in Raw(), which
 * stores its text unchecked, so whoever calls Raw() directly must pass valid JSON. A nested Answer
 * or JsonArray is copied in as text, so it has to be complete before it is added. Gbk() converts
 * the whole joined text at the end.
 */
#include "server/routes/answer.h"

#include <cstdio>

#include "text/gbk.h"

namespace floravin::server {

std::string JsonString(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 2);
  out += '"';
  for (char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

bool IsJsonNumber(std::string_view t) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i > start;
  };
  if (i < t.size() && t[i] == '-') ++i;
  // A leading zero stands alone: for "007" only the first 0 is taken and the end check then fails,
  // while "0.5" goes on to its fraction.
  if (i < t.size() && t[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
  }
  // Leftover characters make the text no number, so "12 " and "1.5x" are refused.
  return i == t.size();
}

Answer& Answer::Number(std::string_view name, std::int64_t value) {
  return Raw(name, std::to_string(value));
}

Answer& Answer::NumberText(std::string_view name, std::string_view digits) {
  return Raw(name, IsJsonNumber(digits) ? std::string(digits) : JsonString(digits));
}

Answer& Answer::Text(std::string_view name, std::string_view utf8) {
  return Raw(name, JsonString(utf8));
}

Answer& Answer::Object(std::string_view name, const Answer& value) {
  return Raw(name, value.Json());
}

Answer& Answer::Array(std::string_view name, const JsonArray& value) {
  return Raw(name, value.Json());
}

Answer& Answer::Raw(std::string_view name, std::string json) {
  // Names are not compared, so adding one twice writes both members.
  members_.emplace_back(std::string(name), std::move(json));
  return *this;
}

std::string Answer::Json() const {
  std::string out = "{";
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (i > 0) out += ',';
    out += JsonString(members_[i].first);
    out += ':';
    out += members_[i].second;
  }
  out += '}';
  return out;
}

std::string Answer::Gbk() const { return Utf8ToGbk(Json()); }

Answer Answer::Refusal(std::string_view reasonUtf8) {
  Answer answer;
  answer.Number("result", -1).Text("resultstr", reasonUtf8);
  return answer;
}

Answer Answer::Success() {
  Answer answer;
  answer.Number("result", 0).Text("resultstr", "操作成功");
  return answer;
}

JsonArray& JsonArray::Number(std::int64_t value) { return Raw(std::to_string(value)); }

JsonArray& JsonArray::Text(std::string_view utf8) { return Raw(JsonString(utf8)); }

JsonArray& JsonArray::Object(const Answer& value) { return Raw(value.Json()); }

JsonArray& JsonArray::Raw(std::string json) {
  items_.push_back(std::move(json));
  return *this;
}

std::string JsonArray::Json() const {
  std::string out = "[";
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i > 0) out += ',';
    out += items_[i];
  }
  out += ']';
  return out;
}

}  // namespace floravin::server
