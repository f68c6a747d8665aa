// Exceptions that cross the layers: the DTM base library's exception and COM errors.
#pragma once

#include <cstdint>
#include <string>

#include "com/hresult.h"

// Error codes of the base library that this system raises or reacts to.
enum BaseErrorCode : std::uint16_t {
  ERR_STREAM = 522,                     // "Stream error"
  ERR_STATE_MACHINE = 525,              // "Operation rejected by the state machine"
  ERR_INVALID_XML = 526,                // "Invalid XML format"
  ERR_NOT_INITIALIZED = 528,            // "Class is not initialized"
  ERR_BUSY = 538,                       // "Busy"
  ERR_MISSING_ATTRIBUTE = 545,          // "Missing attribute in XML"
  ERR_INVALID_XPATH = 558,              // "Invalid XPath"
  ERR_FDT_COMMUNICATION = 563,          // "FDT communication error"
  ERR_DPV1_ERROR_CODE = 564,            // "DPV1 error code"
  ERR_NO_RESPONSE = 568,                // "No response available"
  ERR_DEVICE_TYPE_NOT_SUPPORTED = 575,  // "Device type not supported"
};

// The library's default text for a code; "Unknown error" for a code it does not know.
std::u16string BaseErrorText(std::uint16_t code);

struct SourceLocation {
  std::string file;
  int line = 0;
  std::string function;
};

// The base library's exception: where it was raised, its code, the library text of the code and an
// optional description. Deliberately not a std::exception: guards catch it first.
class CBaseException {
 public:
  CBaseException(std::uint16_t code, std::u16string description, SourceLocation where);
  std::uint16_t GetErrorCode() const { return code_; }
  const std::u16string& GetMessage() const { return message_; }
  const std::u16string& GetDescription() const { return description_; }
  const SourceLocation& GetLocation() const { return where_; }
  // "file(line) function" as log lines show it.
  std::string LocationText() const;

 private:
  std::uint16_t code_;
  std::u16string message_;
  std::u16string description_;
  SourceLocation where_;
};

// A failed COM call, as the DOM and document builders raise it.
struct ComError {
  HRESULT hr = E_FAIL;
  std::u16string description;
  std::u16string errorMessage;
  std::u16string source;
};

#define KRN_HERE (SourceLocation{__FILE__, __LINE__, __func__})
#define THROW_BASE_EXCEPTION(code, description) throw CBaseException((code), (description), KRN_HERE)
