#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace floravin {

// Runs work and returns what it threw, as text ("未知错误" for anything that is no
// std::exception), or nothing when it returned normally.
template <class Work>
std::optional<std::string> FailureOf(Work&& work) {
  try {
    std::forward<Work>(work)();
    return std::nullopt;
  } catch (const std::exception& e) {
    return std::string(e.what());
  } catch (...) {
    return std::string("未知错误");
  }
}

}  // namespace floravin
