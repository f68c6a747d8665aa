// The ExportedVariables section a device DTM adds to the FDT parameter document:
// ExportedVariables/fdt:DtmVariables[@name='ExportedVariables']/fdt:DtmVariable[@name]/
// fdt:Value[@readAccess='1' @writeAccess='1']/fdt:Display[@string].
#pragma once

#include <optional>
#include <string>

#include "xml/dom.h"

inline constexpr char16_t kParameterSchemaNamespace[] = u"x-schema:DTMParameterSchema.xml";
inline constexpr char16_t kDataTypesSchemaNamespace[] = u"x-schema:FDTDataTypesSchema.xml";

// Writes one variable: creates the section under the last DtmDevice on first use, replaces the
// value of a variable already there, or appends a new one. Raises ComError{E_POINTER} when the
// section must be created and the document has no DtmDevice. `name` is one of the DTM's own
// variable names, never outside input.
void AddExportedVariable(xml::Document& document, const std::u16string& name, const std::u16string& value);

// The value of one variable, or nullopt when the document lacks the section, the variable, its
// fdt:Value/fdt:Display or the string attribute. The first variable of that name counts.
std::optional<std::u16string> ReadExportedVariable(const xml::Document& document, const std::u16string& name);
