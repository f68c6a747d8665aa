// A device core's writer and reader of one exported variable, as every device DTM's hooks use them
// on the parameter document's DOM. Kept here to show that the document carries them both ways.
#pragma once

#include <optional>
#include <string>

#include "dtmbase/documents/parameter_document.h"

namespace documents_test {

// The name goes into a single-quoted XPath literal as it is, so it must not contain an apostrophe.
inline std::u16string VariablePath(const std::u16string& name) {
  return u"//FDT/DtmDevice/ExportedVariables/fdt:DtmVariables/fdt:DtmVariable[@name='" + name + u"']";
}

// Appends without looking for an existing variable of that name; the caller has to rule out
// duplicates. The value ends up in the string attribute of fdt:Display.
inline void AppendVariable(xml::Node variables, const std::u16string& name, const std::u16string& value) {
  const std::u16string fdt = CDTMParameterDocumentImpl::kFdtNamespace;
  xml::Node variable = variables.AppendElement(u"fdt:DtmVariable", fdt);
  variable.SetAttribute(u"name", name);
  xml::Node v = variable.AppendElement(u"fdt:Value", fdt);
  v.SetAttribute(u"readAccess", u"1");
  v.SetAttribute(u"writeAccess", u"1");
  v.AppendElement(u"fdt:Display", fdt).SetAttribute(u"string", value);
}

inline void AddExportedVariable(CDTMParameterDocumentImpl& document, const std::u16string& name,
                                const std::u16string& value) {
  xml::Document& dom = document.GetDOM();
  if (!dom.SelectSingleNode(u"//ExportedVariables")) {
    // The document must already hold a DtmDevice, since the last one found receives the new
    // section.
    xml::Node device = dom.SelectNodes(u"//DtmDevice").back();
    xml::Node section = device.AppendElement(u"ExportedVariables", CDTMParameterDocumentImpl::kNamespace);
    xml::Node variables =
        section.AppendElement(u"fdt:DtmVariables", CDTMParameterDocumentImpl::kFdtNamespace);
    variables.SetAttribute(u"name", u"ExportedVariables");
    AppendVariable(variables, name, value);
    return;
  }
  // A known variable is overwritten in place, which keeps names unique. If it has no Display
  // element, it stays unchanged and nothing is appended.
  if (xml::Node variable = dom.SelectSingleNode(VariablePath(name))) {
    if (xml::Node display = variable.SelectSingleNode(u"fdt:Value/fdt:Display"))
      display.SetAttribute(u"string", value);
    return;
  }
  AppendVariable(dom.SelectSingleNode(u"//FDT/DtmDevice/ExportedVariables/fdt:DtmVariables"), name, value);
}

// Gives nullopt when the section, the variable or its Display is absent, but an empty string when
// Display merely lacks the string attribute.
inline std::optional<std::u16string> ReadExportedVariable(const CDTMParameterDocumentImpl& document,
                                                          const std::u16string& name) {
  const xml::Document& dom = document.GetDOM();
  if (!dom.SelectSingleNode(u"//ExportedVariables")) return std::nullopt;
  // An unknown name yields an empty node, and the chained query relies on that node answering with
  // an empty one in turn.
  xml::Node display = dom.SelectSingleNode(VariablePath(name)).SelectSingleNode(u"fdt:Value/fdt:Display");
  if (!display) return std::nullopt;
  return display.GetAttribute(u"string").value_or(u"");
}

}  // namespace documents_test
