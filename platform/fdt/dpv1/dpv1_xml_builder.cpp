/*
 * Serialises one DP-V1 message into an XML document. The message's own Fields function drives a
 * FieldWriter, whose overloads choose by field type and presence between an attribute on the
 * message element, one on a data child, or nothing.
 */
#include "fdt/dpv1/dpv1_xml_builder.h"

#include <type_traits>

#include "com/text.h"
#include "xml/dom.h"

namespace fdt::dpv1 {
namespace {

inline constexpr std::u16string_view kDataElement = u"fdt:CommunicationData";

class FieldWriter {
 public:
  explicit FieldWriter(xml::Node element) : element_(element) {}

  // Numbers are always written: an api of 0 is still a stated api.
  void operator()(std::u16string_view name, std::uint8_t value, Presence) {
    element_.SetAttribute(std::u16string(name), com::FormatDecimal(value));
  }
  void operator()(std::u16string_view name, const std::u16string& value, Presence presence) {
    // Tested before the empty check, so a write request with no bytes still gets its data child,
    // which the extractor requires.
    if (presence == Presence::Data) return WriteData(name, value);
    if (presence == Presence::Optional && value.empty()) return;
    element_.SetAttribute(std::u16string(name), value);
  }
  void operator()(std::u16string_view name, const std::optional<std::u16string>& value, Presence) {
    // An absent value writes no child at all, while a present but empty one writes an empty
    // attribute.
    if (value) WriteData(name, *value);
  }

 private:
  void WriteData(std::u16string_view name, const std::u16string& value) {
    element_.AppendElement(std::u16string(kDataElement)).SetAttribute(std::u16string(name), value);
  }
  xml::Node element_;
};

}  // namespace

std::u16string CDPV1XMLBuilder::Build(const Message& message) {
  xml::Document document;
  xml::Node root = document.CreateRoot(u"FDT", std::u16string(kNamespace));
  // Declares the prefix that names such as fdt:systemTag and fdt:CommunicationData rely on.
  root.SetAttribute(u"xmlns:fdt", std::u16string(kDataTypesNamespace));
  std::visit(
      [&root](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        T::Fields(m, FieldWriter(root.AppendElement(std::u16string(T::kElement))));
      },
      message);
  return document.Xml();
}

}  // namespace fdt::dpv1
