/*
 * Parses a DP-V1 document back into one of the Message alternatives. After the root is checked, an
 * error element is looked for at any depth, and only then are the root's direct children matched
 * by local name. The matching type's Fields function then drives a FieldReader, which fills a
 * default-constructed message and throws on missing or malformed values.
 */
#include "fdt/dpv1/dpv1_xml_extractor.h"

#include <optional>

#include "com/text.h"
#include "fdt/qualified_name.h"
#include "xml/dom.h"

namespace fdt::dpv1 {
namespace {

// The first element below `node` (depth first) with this local name; null when there is none.
xml::Node FindDescendant(const xml::Node& node, std::u16string_view localName) {
  for (const xml::Node& child : node.ChildElements()) {
    if (child.LocalName() == localName) return child;
    if (xml::Node found = FindDescendant(child, localName)) return found;
  }
  return {};
}

// Keeps only a reference to the element, so a reader must not outlive the node it was made from;
// Read uses it as a temporary.
class FieldReader {
 public:
  explicit FieldReader(const xml::Node& element) : element_(element) {}

  void operator()(std::u16string_view name, std::uint8_t& value, Presence presence) {
    const auto text = Attribute(name, presence);
    // Set before the early return, so a missing optional number always reads as 0. The range check
    // below makes the narrowing cast lossless: "255" passes, "256" throws.
    value = 0;
    if (!text) return;
    const auto number = com::ParseDecimalStrict(*text, 0, 255);
    if (!number) {
      THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"Attribute '" + std::u16string(name) + u"' of " +
                                                element_.Name() + u" is not a number from 0 to 255: '" +
                                                *text + u"'");
    }
    value = static_cast<std::uint8_t>(*number);
  }
  void operator()(std::u16string_view name, std::u16string& value, Presence presence) {
    if (presence != Presence::Data) {
      // A missing optional text replaces the field's default too: an absent errorCode becomes
      // empty rather than kNoError, and ReportsError treats both as success.
      value = Attribute(name, presence).value_or(std::u16string());
      return;
    }
    auto data = Data(name);
    if (!data) Missing(name);
    value = std::move(*data);
  }
  void operator()(std::u16string_view name, std::optional<std::u16string>& value, Presence) {
    // Absence is no error here: a read response without a data child, or whose child lacks the
    // attribute, gets an empty optional.
    value = Data(name);
  }

 private:
  std::optional<std::u16string> Attribute(std::u16string_view name, Presence presence) const {
    auto value = element_.GetAttribute(std::u16string(name));
    if (!value && presence == Presence::Required) Missing(name);
    return value;
  }
  // The attribute of the first CommunicationData child.
  std::optional<std::u16string> Data(std::u16string_view name) const {
    for (const xml::Node& child : element_.ChildElements()) {
      // Returns even when this child lacks the attribute; later data children are not consulted.
      if (child.LocalName() == u"CommunicationData") return child.GetAttribute(std::u16string(name));
    }
    return std::nullopt;
  }
  [[noreturn]] void Missing(std::u16string_view name) const {
    THROW_BASE_EXCEPTION(ERR_MISSING_ATTRIBUTE,
                         u"Missing attribute '" + std::u16string(name) + u"' of " + element_.Name());
  }

  const xml::Node& element_;
};

template <class T>
T Read(const xml::Node& element) {
  T message;
  T::Fields(message, FieldReader(element));
  return message;
}

// The message whose element name `element` has, trying the alternatives of Message in turn.
template <std::size_t I = 0>
std::optional<Message> ReadAny(const xml::Node& element) {
  if constexpr (I == std::variant_size_v<Message>) {
    return std::nullopt;
  } else {
    using T = std::variant_alternative_t<I, Message>;
    // The prefix is stripped from kElement because the element is compared by local name, so
    // documents with other prefixes match as well.
    if (element.LocalName() == LocalNameOf(T::kElement)) return Message{Read<T>(element)};
    return ReadAny<I + 1>(element);
  }
}

}  // namespace

Message CDPV1XMLExtractor::Extract(const std::u16string& document) {
  xml::Document dom;
  xml::ParseError error;
  if (!dom.LoadXml(document, &error)) {
    THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"DP-V1 document is not well-formed: " + error.description);
  }
  const xml::Node root = dom.DocumentElement();
  if (root.LocalName() != u"FDT") {
    THROW_BASE_EXCEPTION(ERR_INVALID_XML,
                         u"DP-V1 document has the root '" + root.Name() + u"' instead of FDT");
  }
  // Must run before the loop below: a ReadResponse with an error nested inside would otherwise be
  // read as an ordinary answer.
  if (xml::Node failure = FindDescendant(root, LocalNameOf(CommunicationError::kElement))) {
    return Read<CommunicationError>(failure);
  }
  // Unknown children are skipped, and the first known one decides the result.
  for (const xml::Node& child : root.ChildElements()) {
    if (auto message = ReadAny(child)) return std::move(*message);
  }
  THROW_BASE_EXCEPTION(ERR_INVALID_XML, u"DP-V1 document holds no known message");
}

}  // namespace fdt::dpv1
