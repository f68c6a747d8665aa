/*
 * Turns a request's code and XML text into a UIRequest. The numbered values are required, and a
 * missing one throws; the id, generation and writer are optional and taken from the root ViewData
 * alone, while the values are looked up anywhere in the document.
 */
#include "devicedtm/family/ui_request_parser.h"

#include <climits>
#include <set>
#include <string_view>

#include "com/errors.h"
#include "com/text.h"
#include "devicedtm/family/request_codes.h"
#include "dtmbase/request_id.h"
#include "xml/dom.h"

namespace {

constexpr std::u16string_view kAttributePrefix = u"Attribute";

// N of an attribute named AttributeN as the values are named (no sign, no leading zero), else 0.
std::size_t AttributeNumber(std::u16string_view name) {
  if (!name.starts_with(kAttributePrefix)) return 0;
  const std::u16string_view digits = name.substr(kAttributePrefix.size());
  const auto number = com::ParseDecimalStrict(digits, 1, INT32_MAX);
  // Writing the number back and comparing catches other spellings: Attribute07 parses as 7, but
  // "7" is not "07", so the result is 0.
  if (!number || com::FormatDecimal(*number) != digits) return 0;
  return static_cast<std::size_t>(*number);
}

// The first attribute of each name counts, as for the values read.
std::size_t LastGivenValue(const xml::Document& document) {
  std::set<std::size_t> seen;
  std::size_t last = 0;
  for (const xml::Node& attribute : document.SelectNodes(u"//@*")) {
    const std::size_t number = AttributeNumber(attribute.Name());
    // The number is marked as seen before its text is looked at, so a later duplicate cannot count
    // even when the first one held kNoValueGiven.
    if (number == 0 || !seen.insert(number).second) continue;
    if (attribute.Text() != kNoValueGiven && number > last) last = number;
  }
  return last;
}

}  // namespace

UIRequest ParseUIRequest(const std::u16string& code, const std::u16string& request, std::size_t valueCount) {
  xml::Document document;
  document.LoadXml(request);  // a text that does not load leaves an empty document, refused below
  UIRequest parsed;
  parsed.m_values.reserve(valueCount);
  // The value of Attribute k lands at index k - 1, and the first gap ends the parse, so no partly
  // filled request is returned.
  for (std::size_t k = 1; k <= valueCount; ++k) {
    const std::u16string name = u"Attribute" + com::FormatDecimal(static_cast<std::int64_t>(k));
    const xml::Node attribute = document.SelectSingleNode(u"//@" + name);
    if (!attribute) throw ComError{E_POINTER, u"The request has no " + name, {}, {}};
    parsed.m_values.push_back(attribute.Text());
  }
  parsed.m_nLastGiven = LastGivenValue(document);
  if (const xml::Node id = document.SelectSingleNode(u"/ViewData/@" + std::u16string(kRequestIdAttribute)))
    parsed.m_strRequestId = id.Text();
  // A generation that does not parse as a number from 1 up becomes 0 instead of failing the
  // request.
  if (const xml::Node generation =
          document.SelectSingleNode(u"/ViewData/@" + std::u16string(family::kGenerationAttribute)))
    parsed.m_nGeneration =
        static_cast<std::uint64_t>(com::ParseDecimalStrict(generation.Text(), 1, INT64_MAX).value_or(0));
  if (const xml::Node writer =
          document.SelectSingleNode(u"/ViewData/@" + std::u16string(family::kWriterAttribute)))
    parsed.m_strWriter = writer.Text();
  parsed.m_strCode = code;
  parsed.m_nCode = com::ParseDecimalLenient(code);
  return parsed;
}
