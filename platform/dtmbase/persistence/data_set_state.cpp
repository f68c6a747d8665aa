/*
 * Turns a stored state number into its word by array index, so the words must follow
 * DataSetState's order.
 */
#include "dtmbase/persistence/data_set_state.h"

#include <array>

std::u16string DataSetStateWord(std::uint32_t state) {
  static constexpr std::array<const char16_t*, 4> kWords{u"default", u"validModified", u"invalidModified",
                                                         u"allDataLoaded"};
  return state < kWords.size() ? kWords[state] : u"unknown";
}
