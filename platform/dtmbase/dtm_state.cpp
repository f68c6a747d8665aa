/*
 * Turns a state number into its name by table lookup.
 */
#include "dtmbase/dtm_state.h"

#include <array>

std::u16string DtmStateName(int state) {
  // The order must follow DtmState's values, since the number is the index: 4 gives "Running".
  static constexpr std::array<const char16_t*, 12> kNames = {
      u"Up",           u"NewCreated", u"NewEnabled",  u"ExistingCreated", u"Running",          u"Configured",
      u"GoingOffline", u"Online",     u"GoingOnline", u"Destroyed",       u"CommunicationSet", u"Zombie"};
  if (state < 0 || state >= static_cast<int>(kNames.size())) return u"?Unknown State?";
  return kNames[static_cast<std::size_t>(state)];
}
