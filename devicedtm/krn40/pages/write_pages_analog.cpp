// Tag, analog input and analog output write pages. AI n sits in slot n, AO 1 and 2 in slots 4 and 5;
// the block selector is the request attribute after the page's values.
#include "devicedtm/krn40/pages/write_pages.h"
#include "devicedtm/krn40/pages/write_values.h"

namespace krn40::pages {
namespace {

constexpr Selector AIBlock(int attribute) {
  return {attribute, 1, 3};
}
constexpr Selector AOBlock(int attribute) {
  return {attribute, 4, 5};
}

}  // namespace

std::vector<WritePage> AnalogInputWritePages() {
  return {
      {1, "WriteTag", {}, true, InAttributeOrder({{1, 118}})},
      {2, "WriteAIBasicSettings", AIBlock(5), false, InAttributeOrder({{S, 21}, {S, 30}, {S, 32}, {S, 28}})},
      // Each side's alarm limit goes before its warning limit.
      {3, "WriteAILimits", AIBlock(6), false,
       InAttributeOrder({{S, 37}, {S, 39}, {S, 43}, {S, 41}, {S, 35}})},
      {4, "WriteAIFailSafe", AIBlock(3), false, InAttributeOrder({{S, 33}, {S, 34}})},
      {5, "WriteAISimulate", AIBlock(2), false, InAttributeOrder({{S, 50}})},
      // Mode before output, and the selector reaches the AO and DO blocks of slots 4 to 8 as well.
      {6, "WriteAIModeBlock", {3, 1, 8}, false, {{{S, 21}, 2, {}}, {{S, 26}, 1, {}}}},
  };
}

std::vector<WritePage> AnalogOutputWritePages() {
  return {
      {8, "WriteAOScale", AOBlock(3), true, InAttributeOrder({{S, 27}, {S, 54}})},
      {9, "WriteAOModeBlock", AOBlock(3), true, InAttributeOrder({{S, 21}, {S, 53}})},
      {10, "WriteAOSetpointOperator", AOBlock(3), true, InAttributeOrder({{S, 21}, {S, 25}})},
      {11, "WriteAORemoteStation", AOBlock(2), true, InAttributeOrder({{S, 21}})},
      {12, "WriteAOFailSafe", AOBlock(4), true, InAttributeOrder({{S, 40}, {S, 41}, {S, 39}})},
      // The one AO page that writes "None" as it comes.
      {13, "WriteAOSimulate", AOBlock(2), false, InAttributeOrder({{S, 51}})},
  };
}

}  // namespace krn40::pages
