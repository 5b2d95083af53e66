#include "handlers/garden_viewer_page.h"

#include "net/http_client.h"
#include "text/text_ops.h"

namespace floravin {

GardenPage GardenViewerStartPage(const ServiceAddresses& addresses) {
  GardenPage page;
  page.address = addresses.page;
  // UrlHost knows the http:// form only; the host part reads the same under https://.
  std::string address = addresses.page;
  if (StartsWithIgnoreCase(address, "https://")) address = "http://" + address.substr(8);
  page.cookies = CookiesForHost(UrlHost(address));
  return page;
}

std::string GardenPageFailedMessage(std::string_view address) {
  return "我的花园: 网页 " + std::string(address) + " 无法打开";
}

}  // namespace floravin
