// Discrete channel and device-wide write pages. DO n sits in slot 5 + n, DI n in slot 13 + n; their
// pages name the channel by its slot number in the first request attribute.
#include "devicedtm/krn40/pages/write_pages.h"

namespace krn40::pages {
namespace {

constexpr Selector kDIChannel{1, 14, 29};
constexpr Selector kDOChannel{1, 6, 13};

// The target mode first; then the one value the requested mode makes writable (manual: the output,
// automatic: the set-point, remote cascade: the cascade input). The request's mode text decides,
// not the device's answer to the mode write.
WritePage DOModeBlock() {
  return {19,
          "WriteDOModeBlock",
          kDOChannel,
          false,
          {{{S, 21}, 2, {}}, {{S, 26}, 3, {2, u"10"}}, {{S, 25}, 4, {2, u"08"}}, {{S, 30}, 5, {2, u"02"}}}};
}

WritePage DOOutputs() {
  std::vector<Address> to;
  for (std::int32_t n = 1; n <= 8; ++n) to.push_back({5 + n, 26});
  return {46, "WriteDOOutputs", {}, false, InAttributeOrder(to)};
}

}  // namespace

std::vector<WritePage> DiscreteWritePages() {
  return {
      {17, "WriteDIChannel", kDIChannel, false,
       InAttributeOrder({{S, 21}, {S, 31}, {S, 36}, {S, 37}, {S, 26}}, 2)},
      {18, "WriteDOFailSafe", kDOChannel, false,
       InAttributeOrder({{S, 21}, {S, 34}, {S, 35}, {S, 36}, {S, 37}}, 2)},
      DOModeBlock(),
      {20, "WriteBackupRestore", {}, false, InAttributeOrder({{30, 50}})},
      {21, "WriteIdentNumberSelector", {}, false, InAttributeOrder({{1, 140}})},
      {22, "WriteFactoryReset", {}, false, InAttributeOrder({{1, 135}})},
      DOOutputs(),
  };
}

}  // namespace krn40::pages
