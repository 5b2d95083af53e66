#pragma once

#include <filesystem>
#include <string_view>

#include "base/input_router.h"
#include "base/run_context.h"
#include "window/window_state.h"

// What the crop strategy page does: the table is worked out again when the page is chosen,
// the sort choice or the own-garden interval changes, or 刷新 is pressed; 导出CSV writes it
// to a file in the data folder.
namespace floravin {

inline constexpr std::string_view kCropCsvFileName = "种植策略.csv";

// Where ExportCropStrategy writes: beside the settings file.
std::filesystem::path CropCsvPath(const RunContext& session);
// Writes the table as CSV (with a UTF-8 byte order mark, for spreadsheet programs) to
// CropCsvPath, replacing the file whole; logs "种植策略已导出: " + path, or
// "种植策略导出失败: " + path.
bool ExportCropStrategy(RunContext& session);

void RegisterCropStrategyHandlers(InputRouter& router);

}  // namespace floravin
