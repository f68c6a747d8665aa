// What the frame's own XML files (the project, its simulated devices) check alike before their
// content: well-formed XML, their root element and their version.
#pragma once

#include <functional>
#include <string>

#include "xml/dom.h"

namespace frame {

// Loads `utf8` into `document` and answers its root element; calls `fail` (which throws) with what is
// wrong when the text is no well-formed XML, the root is not `rootName` or its version not `version`.
// `kind` names the file in the version's message ("unknown project version '2'").
xml::Node LoadStoredRoot(xml::Document& document, const std::string& utf8, const char16_t* rootName,
                         const char16_t* version, const std::string& kind,
                         const std::function<void(const std::string&)>& fail);

}  // namespace frame
