/*
 * Shifts one-based value numbers onto the vector; 0 falls outside too.
 */
#include "devicedtm/family/command_request.h"

const std::u16string& UIRequest::Value(std::size_t k) const {
  static const std::u16string kEmpty;
  return k >= 1 && k <= m_values.size() ? m_values[k - 1] : kEmpty;
}
