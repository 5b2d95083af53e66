#include "settings/server_settings.h"

namespace floravin {

StoredServiceAddresses ReadServiceAddresses(const SettingsFile& file) {
  StoredServiceAddresses result;
  const IniDocument doc = file.Load();
  const auto read = [&](std::string_view key) -> std::optional<std::string> {
    const auto value = doc.Find(kServerSection, key);
    if (!value || value->empty()) return std::nullopt;
    auto address = NormalisedServiceAddress(*value);
    if (!address) {
      result.problems.push_back("配置信息: [" + std::string(kServerSection) + "] " +
                                std::string(key) +
                                " 不是 http:// 或 https:// 地址, 已忽略: " + *value);
    }
    return address;
  };
  const auto game = read(kGameAddressKey);
  const auto login = read(kLoginAddressKey);
  const auto avatar = read(kAvatarAddressKey);
  const auto page = read(kPageAddressKey);
  if (!game) {
    if (login || avatar || page) {
      result.problems.push_back("配置信息: [" + std::string(kServerSection) + "] 没有有效的 " +
                                std::string(kGameAddressKey) + ", 其他服务器地址已忽略");
    }
    return result;
  }
  result.addresses =
      ServiceAddresses{login.value_or(*game), *game, avatar.value_or(*game), page.value_or(*game)};
  return result;
}

bool WriteServiceAddresses(SettingsFile& file, const ServiceAddresses& addresses) {
  // Game first: it is the one the others fall back to.
  return file.Write(kServerSection, kGameAddressKey, addresses.game) &&
         file.Write(kServerSection, kLoginAddressKey, addresses.login) &&
         file.Write(kServerSection, kAvatarAddressKey, addresses.avatar) &&
         file.Write(kServerSection, kPageAddressKey, addresses.page);
}

}  // namespace floravin
