// Writes the FDT PROFIBUS DP-V1 communication documents.
#pragma once

#include <string>

#include "fdt/dpv1/messages.h"

namespace fdt::dpv1 {

class CDPV1XMLBuilder {
 public:
  // The document of one message: an FDT root in the DP-V1 namespace holding the message element.
  // Numbers are written in decimal; optional texts are left out when empty. Throws ComError when
  // the document object cannot be created.
  static std::u16string Build(const Message& message);
};

}  // namespace fdt::dpv1
