/*
 * Stores and looks up single named texts in the DOM of a parameter document. Writer and reader
 * both test for the section first, then find the variable by name through one shared path and
 * reach its text through the same helper. The writer changes an existing variable in place, so
 * exporting again adds no second one of that name; the reader reports absence as nullopt and
 * damage as an exception.
 */
#include "quillondtm/exported_settings.h"

#include "com/errors.h"
#include "dtmbase/documents/parameter_document.h"
#include "xml/dom.h"

namespace quillon {

namespace {

constexpr char16_t kVariablesPath[] = u"//FDT/DtmDevice/ExportedVariables/fdt:DtmVariables";

[[noreturn]] void ThrowPointer(const std::u16string& what) {
  throw ComError{E_POINTER, what, {}, u"QuillonDTM"};
}

// The name goes through XPathLiteral, so a quote inside it stays part of the compared text instead
// of ending the expression.
xml::Node FindVariable(const xml::Document& document, const std::u16string& name) {
  return document.SelectSingleNode(std::u16string(kVariablesPath) + u"/fdt:DtmVariable[@name=" +
                                   xml::XPathLiteral(name) + u"]");
}

// Goes by position, not by element name: whichever elements come first at the two levels count as
// value and display.
xml::Node DisplayOf(const xml::Node& variable) {
  const xml::Node value = variable.FirstChildElement();
  const xml::Node display = value.FirstChildElement();
  if (display.IsNull()) ThrowPointer(u"Exported variable without fdt:Value/fdt:Display");
  return display;
}

void AppendVariable(xml::Node parent, const std::u16string& name, const std::u16string& value) {
  xml::Node variable = parent.AppendElement(u"fdt:DtmVariable", CDTMParameterDocumentImpl::kFdtNamespace);
  variable.SetAttribute(u"name", name);
  xml::Node valueElement = variable.AppendElement(u"fdt:Value", CDTMParameterDocumentImpl::kFdtNamespace);
  valueElement.SetAttribute(u"readAccess", u"1");
  valueElement.SetAttribute(u"writeAccess", u"1");
  xml::Node display = valueElement.AppendElement(u"fdt:Display", CDTMParameterDocumentImpl::kFdtNamespace);
  display.SetAttribute(u"string", value);
}

}  // namespace

void AddExportedVariable(CDTMParameterDocumentImpl& document, const std::u16string& name,
                         const std::u16string& value) {
  xml::Document& dom = document.GetDOM();
  if (!dom.SelectNodes(u"//ExportedVariables").empty()) {
    if (const xml::Node variable = FindVariable(dom, name)) {
      DisplayOf(variable).SetAttribute(u"string", value);
      return;
    }
    // A section that lacks its list is refused rather than completed; the list is built only
    // together with a new section.
    const xml::Node variables = dom.SelectSingleNode(kVariablesPath);
    if (variables.IsNull()) ThrowPointer(u"ExportedVariables without fdt:DtmVariables");
    AppendVariable(variables, name, value);
    return;
  }
  const std::vector<xml::Node> devices = dom.SelectNodes(u"//DtmDevice");
  if (devices.empty()) ThrowPointer(u"Parameter document without DtmDevice");
  xml::Node device = devices.back();
  xml::Node section = device.AppendElement(u"ExportedVariables", CDTMParameterDocumentImpl::kNamespace);
  xml::Node variables = section.AppendElement(u"fdt:DtmVariables", CDTMParameterDocumentImpl::kFdtNamespace);
  variables.SetAttribute(u"name", u"ExportedVariables");
  AppendVariable(variables, name, value);
}

std::optional<std::u16string> ReadExportedVariable(const CDTMParameterDocumentImpl& document,
                                                   const std::u16string& name) {
  const xml::Document& dom = document.GetDOM();
  if (dom.SelectNodes(u"//ExportedVariables").empty()) return std::nullopt;
  const xml::Node variable = FindVariable(dom, name);
  if (variable.IsNull()) return std::nullopt;
  // A display without the string attribute reads as an empty text, not as nullopt, so the import
  // treats the variable as given.
  return DisplayOf(variable).GetAttribute(u"string").value_or(u"");
}

}  // namespace quillon
