// Where the promotion controls lead. Placeholders that point at nobody
// real: reserved example domains, an obviously made-up account number and
// shop id. A seller builds the program with their own values here.
#pragma once

namespace ravelko::links {

inline constexpr const char* ServiceChatLink = "tencent://message/?uin=10000&Site=&Menu=yes";
inline constexpr const char* TaobaoShopLinkA = "https://shop-a.example.com/";
inline constexpr const char* TaobaoShopLinkB = "https://shop-b.example.com/";
inline constexpr const char* PaipaiShopLink = "https://paipai.example.com/shop/10000";
inline constexpr const char* BannerSiteLink = "https://www.example.com/";
inline constexpr const char* HintSiteLink = "https://www.example.org/";

}  // namespace ravelko::links
