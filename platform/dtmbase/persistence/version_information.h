// fdt:VersionInformation, as the information document and the device type both carry it.
#pragma once

#include <string>

#include "xml/dom.h"

// The fdt:VersionInformation child of `parent`, created as its first child when missing; its
// attributes name, version, vendor and date are set (missing ones created in that order).
void SetVersionInformation(xml::Node parent, const std::u16string& name, const std::u16string& vendor,
                           const std::u16string& version, const std::u16string& date);
