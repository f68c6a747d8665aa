/*
 * Keeps named string values in an XML parameter document, with writer and reader finding an entry
 * through the same XPath. The writer creates the section when it is absent; otherwise it looks the
 * variable up by name and replaces its value or appends an entry. The reader goes down the same
 * levels and gives up at the first one missing. Nothing is cached between calls: all state lives
 * in the document passed in.
 */
#include "devicedtm/family/exported_variables.h"

#include <stdexcept>

#include "com/errors.h"

namespace {

constexpr char16_t kVariablesPath[] = u"//FDT/DtmDevice/ExportedVariables/fdt:DtmVariables";

std::u16string VariablePath(const std::u16string& name) {
  // The name becomes part of an XPath; only the DTMs' own names are passed, but a quote would change
  // the expression's meaning, so it is refused outright.
  if (name.find(u'\'') != std::u16string::npos) throw std::invalid_argument("variable name with a quote");
  // The quotes delimit an XPath literal: the name Tag ends the path with
  // fdt:DtmVariable[@name='Tag'].
  return std::u16string(kVariablesPath) + u"/fdt:DtmVariable[@name='" + name + u"']";
}

// Does not look for an existing entry, so the caller must already know that the name is absent.
void AppendVariable(xml::Node variables, const std::u16string& name, const std::u16string& value) {
  xml::Node variable = variables.AppendElement(u"fdt:DtmVariable", kDataTypesSchemaNamespace);
  variable.SetAttribute(u"name", name);
  xml::Node access = variable.AppendElement(u"fdt:Value", kDataTypesSchemaNamespace);
  access.SetAttribute(u"readAccess", u"1");
  access.SetAttribute(u"writeAccess", u"1");
  access.AppendElement(u"fdt:Display", kDataTypesSchemaNamespace).SetAttribute(u"string", value);
}

}  // namespace

void AddExportedVariable(xml::Document& document, const std::u16string& name, const std::u16string& value) {
  if (!document.SelectSingleNode(u"//ExportedVariables")) {
    const std::vector<xml::Node> devices = document.SelectNodes(u"//DtmDevice");
    // Tested first because back() on an empty vector is undefined.
    if (devices.empty())
      throw ComError{E_POINTER, u"No DtmDevice element for the exported variables", {}, {}};
    xml::Node device = devices.back();
    xml::Node section = device.AppendElement(u"ExportedVariables", kParameterSchemaNamespace);
    xml::Node variables = section.AppendElement(u"fdt:DtmVariables", kDataTypesSchemaNamespace);
    variables.SetAttribute(u"name", u"ExportedVariables");
    AppendVariable(variables, name, value);
    return;
  }
  if (xml::Node variable = document.SelectSingleNode(VariablePath(name))) {
    if (xml::Node display = variable.SelectSingleNode(u"fdt:Value/fdt:Display"))
      display.SetAttribute(u"string", value);
    return;
  }
  xml::Node variables = document.SelectSingleNode(kVariablesPath);
  // Reached when a section exists without this container or outside FDT/DtmDevice, since the test
  // at the top matches ExportedVariables at any depth.
  if (!variables)
    throw ComError{E_POINTER, u"No fdt:DtmVariables element for the exported variables", {}, {}};
  AppendVariable(variables, name, value);
}

std::optional<std::u16string> ReadExportedVariable(const xml::Document& document,
                                                   const std::u16string& name) {
  if (!document.SelectSingleNode(u"//ExportedVariables")) return std::nullopt;
  const xml::Node variable = document.SelectSingleNode(VariablePath(name));
  if (!variable) return std::nullopt;
  const xml::Node display = variable.SelectSingleNode(u"fdt:Value/fdt:Display");
  if (!display) return std::nullopt;
  return display.GetAttribute(u"string");
}
