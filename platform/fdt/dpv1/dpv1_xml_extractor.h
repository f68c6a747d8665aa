// Reads the FDT PROFIBUS DP-V1 communication documents.
#pragma once

#include <string>
#include <variant>

#include "com/errors.h"
#include "fdt/dpv1/messages.h"

namespace fdt::dpv1 {

class CDPV1XMLExtractor {
 public:
  // The message a document carries. A CommunicationError anywhere in the document wins, since a
  // channel may put it in place of, or inside, the answer it could not give. Throws CBaseException:
  //   ERR_INVALID_XML (526)       not well-formed, root not FDT, no known message, or a number that
  //                               is not a decimal from 0 to 255;
  //   ERR_MISSING_ATTRIBUTE (545) a required attribute or the byteArray of a write request missing.
  static Message Extract(const std::u16string& document);

  // As Extract, and ERR_INVALID_XML when the document carries another message.
  template <class T>
  static T ExtractAs(const std::u16string& document) {
    Message message = Extract(document);
    if (auto* wanted = std::get_if<T>(&message)) return std::move(*wanted);
    THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"Document is not a " + std::u16string(T::kElement));
  }
};

}  // namespace fdt::dpv1
