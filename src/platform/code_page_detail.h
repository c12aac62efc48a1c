#pragma once

// What the code page's two implementations share.

#include <string_view>

namespace kelvane::code_page_detail {

// True when a byte 0x80 stands where a character of `gbk` begins: both systems' code page
// 936 read it as the euro sign, which GBK does not have.
bool HasEuroByte(std::string_view gbk);

}  // namespace kelvane::code_page_detail
