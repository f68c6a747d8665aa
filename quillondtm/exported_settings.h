// The settings as DTM variables in the ExportedVariables section of a parameter document: QuillonDTM's
// own writer and reader. The section hangs under the document's last DtmDevice; a variable's value
// is the string of its fdt:Display, the first child of its first child.
#pragma once

#include <optional>
#include <string>

class CDTMParameterDocumentImpl;

namespace quillon {

// Sets the variable's value, adding the variable (and the section) when missing. Raises
// ComError{E_POINTER} when a path it needs is incomplete.
void AddExportedVariable(CDTMParameterDocumentImpl& document, const std::u16string& name,
                         const std::u16string& value);

// The variable's value; nullopt when the document has no section or no such variable. Raises
// ComError{E_POINTER} for a variable without its fdt:Value/fdt:Display pair.
std::optional<std::u16string> ReadExportedVariable(const CDTMParameterDocumentImpl& document,
                                                   const std::u16string& name);

}  // namespace quillon
