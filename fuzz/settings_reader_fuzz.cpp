// A settings file as found on disk (UTF-8 or GBK, any line ends): read, an option changed,
// written out, and read back holding the change.
#include <string>

#include "fuzz_input.h"
#include "settings/ini_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace floravin;
  IniDocument document = IniDocument::FromBytes(fuzz::AsText(data, size));
  (void)document.Value("软件设置", "帐号", "");
  (void)document.Find("服务器", "游戏地址");
  if (document.Set("软件设置", "扫描间隔", "5")) {
    const IniDocument again = IniDocument::FromBytes(document.ToBytes());
    fuzz::Require(again.Find("软件设置", "扫描间隔") == std::optional<std::string>("5"),
                  "a written option does not read back");
  }
  return 0;
}
