// The base library's error texts and exception.
#include "com/errors.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Maps the base library's error codes to fixed texts and builds its exception from them. The
// constructor resolves the text once from the code, and LocationText joins the stored source
// position when asked.
struct ErrorTextRow {
  std::uint16_t code;
  const char16_t* text;
};

// The search is linear, so the rows may stand in any order. The size must follow the rows: too
// small does not compile, too large adds a row with code 0 and a null text.
constexpr std::array<ErrorTextRow, 11> kErrorTexts{{
    {ERR_STREAM, u"Stream error"},
    {ERR_STATE_MACHINE, u"Operation rejected by the state machine"},
    {ERR_INVALID_XML, u"Invalid XML format"},
    {ERR_NOT_INITIALIZED, u"Class is not initialized"},
    {ERR_BUSY, u"Busy"},
    {ERR_MISSING_ATTRIBUTE, u"Missing attribute in XML"},
    {ERR_INVALID_XPATH, u"Invalid XPath"},
    {ERR_FDT_COMMUNICATION, u"FDT communication error"},
    {ERR_DPV1_ERROR_CODE, u"DPV1 error code"},
    {ERR_NO_RESPONSE, u"No response available"},
    {ERR_DEVICE_TYPE_NOT_SUPPORTED, u"Device type not supported"},
}};

}  // namespace

std::u16string BaseErrorText(std::uint16_t code) {
  const auto* row = std::find_if(kErrorTexts.begin(), kErrorTexts.end(),
                                 [code](const ErrorTextRow& r) { return r.code == code; });
  // An unlisted code gets a text too, so an exception can be built from any 16-bit value.
  return row != kErrorTexts.end() ? row->text : u"Unknown error";
}

CBaseException::CBaseException(std::uint16_t code, std::u16string description, SourceLocation where)
    : code_(code),
      message_(BaseErrorText(code)),
      description_(std::move(description)),
      where_(std::move(where)) {}

std::string CBaseException::LocationText() const {
  return where_.file + "(" + std::to_string(where_.line) + ") " + where_.function;
}
