#include "settings/window_layout_settings.h"

#include <charconv>
#include <string>

#include "text/text_ops.h"

namespace floravin {
namespace {

constexpr std::string_view kMaximisedSuffix = "_最大化";
// Larger than any screen: a value past it is no geometry this program wrote.
constexpr int kLargest = 100000;

// The comma-separated whole numbers of text; nothing when any piece is not one.
std::optional<std::vector<int>> Numbers(std::string_view text) {
  std::vector<int> numbers;
  for (const std::string& piece : Split(text, ",")) {
    int value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (error != std::errc() || end != piece.data() + piece.size() || value < -kLargest ||
        value > kLargest) {
      return std::nullopt;
    }
    numbers.push_back(value);
  }
  return numbers;
}

std::string Joined(const std::vector<int>& numbers) {
  std::string text;
  for (const int n : numbers) text += (text.empty() ? "" : ",") + std::to_string(n);
  return text;
}

}  // namespace

std::optional<SavedWindowGeometry> ReadWindowGeometry(const SettingsFile& file,
                                                      std::string_view window) {
  const auto text = file.Find(kWindowLayoutSection, window);
  if (!text) return std::nullopt;
  const auto numbers = Numbers(*text);
  if (!numbers || numbers->size() != 4 || (*numbers)[2] <= 0 || (*numbers)[3] <= 0)
    return std::nullopt;
  SavedWindowGeometry geometry{(*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]};
  geometry.maximised =
      file.Find(kWindowLayoutSection, std::string(window) + std::string(kMaximisedSuffix)) == "真";
  return geometry;
}

void WriteWindowGeometry(SettingsFile& file, std::string_view window,
                         const SavedWindowGeometry& geometry) {
  file.Write(kWindowLayoutSection, window,
             Joined({geometry.left, geometry.top, geometry.width, geometry.height}));
  file.Write(kWindowLayoutSection, std::string(window) + std::string(kMaximisedSuffix),
             geometry.maximised ? "真" : "假");
}

std::vector<int> ReadColumnWidths(const SettingsFile& file, std::string_view list) {
  const auto text = file.Find(kWindowLayoutSection, list);
  if (!text) return {};
  const auto numbers = Numbers(*text);
  if (!numbers) return {};
  for (const int width : *numbers)
    if (width <= 0) return {};
  return *numbers;
}

void WriteColumnWidths(SettingsFile& file, std::string_view list, const std::vector<int>& widths) {
  file.Write(kWindowLayoutSection, list, Joined(widths));
}

}  // namespace floravin
